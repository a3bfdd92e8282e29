// The garage view of "Main": the carousel's controls, the car's figures and lock, the
// upgrade view with one upgrade panel a car, and the paint pickers' places.
#include "game/scenes/MainSceneParts.h"

namespace game::mainscene {
namespace {

engine::Image& statRow(engine::GameObject& panel, const std::string& name, const std::string& label, const char* icon,
                       float y) {
  deco(panel, name + "Icon", TopLeft, {38, y}, {24, 24}, Colors::accent, icon).preserveAspect = true;
  auto& t = text(panel, name + "Label", label, TopLeft, {128, y}, {150, 30}, 19, Colors::dim, engine::TextAlign::Left);
  t.bestFit = true;
  t.minFontSize = 13;
  return bar(panel, name, TopLeft, {318, y}, {200, 14}, kTrack, Colors::accent, 0.0f);
}

// One stat row of a car's upgrade panel: icon, name, range text, bar, level pips
// and the buy button (named for the stat) that shows the price.
engine::Text& upgradeRow(engine::GameObject& panel, Ctl& ctl, Upgrader& up, UpgradeLevelInc& levels, int car, Stat stat,
                         float y) {
  const StatKeys& k = statKeys(stat);
  const std::string id = std::string(k.button) + std::to_string(car);
  const char* icons[kStats] = {"lightning", "nitro", "pedal", "wheel"};
  auto& row = image(panel, "UpgradeRow" + id, Top, {0, y}, {484, 96}, Colors::card, "rounded");
  auto& r = row.gameObject();
  deco(r, "UpgradeRowIcon" + id, Left, {40, 0}, {40, 40}, Colors::accent, icons[int(stat)]).preserveAspect = true;
  // Narrow enough that the longest name ("ACCELERATION") keeps clear of the figure beside it.
  auto& name = text(r, "UpgradeRowName" + id, std::string(k.label), TopLeft, {152, -24}, {134, 30}, 22, Colors::white,
                    engine::TextAlign::Left);
  // What the stat does on the road now, from the car model, beside the range text the table gives.
  auto& figure =
      text(r, "UpgradeRowFigure" + id, "", TopLeft, {280, -24}, {84, 24}, 15, Colors::accent, engine::TextAlign::Right);
  figure.bestFit = true;
  figure.minFontSize = 10;
  name.bold = true;
  name.bestFit = true;
  name.minFontSize = 14;
  auto& range =
      text(r, "UpgradeRowRange" + id, "", TopLeft, {160, -50}, {180, 24}, 19, Colors::gold, engine::TextAlign::Left);
  ctl.rangeTexts(stat).push_back(h(range));
  up.bars(stat).push_back(
      h(bar(r, "UpgradeRowBar" + id, TopLeft, {160, -76}, {180, 10}, kTrack, Colors::accent, 0.0f)));
  // Level i shows i of the four pips lit; the indicator shows exactly one level.
  UpgradeLevelInc::Objs* row5 = levels.levels(stat, car);
  for (int level = 0; level <= kPurchases; ++level) {
    auto& lv = node(r, "UpgradeLevel" + id + "_" + std::to_string(level), TopLeft, {284, -50}, {60, 16});
    for (int pip = 0; pip < kPurchases; ++pip)
      deco(lv, "Pip" + std::to_string(pip), Left, {9.0f + 14.0f * float(pip), 0}, {11, 11},
           pip < level ? Colors::gold : glm::vec4{1, 1, 1, 0.16f}, "circle");
    lv.setActive(false);
    row5->push_back(h(lv));
  }
  engine::Handle<Upgrader> hu = h(up);
  engine::Handle<UpgradeLevelInc> hl = h(levels);
  // The indicator's balance test runs first, on the wallet and price before the purchase.
  auto& buy = button(
      r, std::string(k.button), "0", Right, {-86, 0}, {148, 64}, Colors::green,
      [hu, hl, stat, car](engine::Button& b) {
        if (UpgradeLevelInc* l = hl.get()) {
          if (stat == Stat::Speed) l->SpeedClick(car);
          if (stat == Stat::Nitro) l->NitroClick(car);
          if (stat == Stat::Accel) l->AccelClick(car);
          if (stat == Stat::Steering) l->StrClick(car);
        }
        if (Upgrader* u = hu.get()) u->ButtonClick(b);
      },
      "rounded");
  deco(buy.gameObject(), "BuyCoin" + id, Left, {26, 0}, {28, 28}, Colors::gold, "coin").preserveAspect = true;
  if (engine::Text* l = labelOf(buy)) {
    l->fontSize = 26;
    l->bold = true;
    l->bestFit = true;
    l->minFontSize = 14;
    l->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.x = 16;
    l->gameObject().getComponent<engine::RectTransform>()->sizeDelta.x = 96;
    ctl.priceTexts(stat).push_back(h(*l));
  }
  return figure;
}

engine::GameObject& buildUpgradePanel(engine::GameObject& parent, Ctl& ctl, Upgrader& up, UpgradeLevelInc& levels,
                                      int car) {
  auto& p = fill(parent, "upgradePanel" + std::to_string(car));
  auto& title =
      text(p, "UpgradeTitle" + std::to_string(car), std::string("UPGRADE ") + garageCar(parent.runtime(), car).name,
           Top, {0, -40}, {440, 44}, 32, Colors::accent);
  title.bold = true;
  title.bestFit = true;
  title.minFontSize = 20;
  deco(p, "UpgradeTitleRule" + std::to_string(car), Top, {0, -70}, {440, 2}, {1, 1, 1, 0.1f});
  auto& figures = p.addComponent<CarFigures>();
  figures.car = car;
  for (int s = 0; s < kStats; ++s)
    figures.stat[std::size_t(s)] = h(upgradeRow(p, ctl, up, levels, car, Stat(s), -136.0f - 114.0f * float(s)));
  return p;
}

// Name plates (hidden while the upgrade view is open).
engine::GameObject& namePlates(engine::GameObject& bg, Ctl& ctl) {
  auto& plates = node(bg, "CarNamePlates", Top, {0, -150}, {700, 70});
  ctl.upgradeHide = h(plates);
  deco(plates, "CarNameGlow", Center, {0, 0}, {620, 130}, {0.02f, 0.03f, 0.07f, 0.6f}, "glow");
  deco(plates, "CarNameRuleLeft", Center, {-250, 0}, {90, 4}, Colors::accent, "pill");
  deco(plates, "CarNameRuleRight", Center, {250, 0}, {90, 4}, Colors::accent, "pill");
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& t = text(plates, "CarName" + std::to_string(i), garageCar(bg.runtime(), i).name, Center, {0, 0}, {380, 70},
                   52, Colors::white);
    t.bold = true;
    t.bestFit = true;
    t.minFontSize = 30;
    t.gameObject().setActive(false);
    ctl.CarsNames.push_back(h(t.gameObject()));
  }
  return plates;
}

// The performance panel of each car, with its figures from the car model.
engine::GameObject& statPanels(engine::GameObject& bg, Ctl& ctl) {
  auto& property = node(bg, "property", Left, {250, 30}, {440, 230});
  ctl.property = h(property);
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& panel = image(property, "Stats" + std::to_string(i), Center, {0, 0}, {440, 230}, {0.06f, 0.08f, 0.13f, 0.86f},
                        "rounded");
    text(panel.gameObject(), "StatsTitle" + std::to_string(i), "PERFORMANCE", Top, {0, -32}, {400, 36}, 24,
         Colors::accent)
        .bold = true;
    deco(panel.gameObject(), "StatsRule" + std::to_string(i), Top, {0, -54}, {400, 2}, {1, 1, 1, 0.1f});
    ctl.speedProperty.push_back(
        h(statRow(panel.gameObject(), "SpeedBar" + std::to_string(i), "SPEED", "lightning", -84)));
    ctl.nitroProperty.push_back(h(statRow(panel.gameObject(), "NitroBar" + std::to_string(i), "NITRO", "nitro", -120)));
    ctl.accelProperty.push_back(
        h(statRow(panel.gameObject(), "AccelBar" + std::to_string(i), "ACCELERATION", "pedal", -156)));
    ctl.strProperty.push_back(
        h(statRow(panel.gameObject(), "SteeringBar" + std::to_string(i), "HANDLING", "wheel", -192)));
    // The car's character, from the same model the road drives.
    auto& character =
        text(panel.gameObject(), "StatsCharacter" + std::to_string(i), "", Bottom, {0, 18}, {400, 22}, 15, Colors::dim);
    character.bestFit = true;
    character.minFontSize = 10;
    auto& figures = panel.gameObject().addComponent<CarFigures>();
    figures.car = i;
    figures.character = h(character);
    panel.gameObject().setActive(false);
    ctl.properties.push_back(h(panel.gameObject()));
  }
  property.setActive(false);
  return property;
}

void lockBadge(engine::GameObject& bg, Ctl& ctl) { ctl._lock = h(menukit::lockBadge(bg)); }

struct Browse {
  engine::GameObject *browse, *strip, *upgrade;
};

// Browsing, price and confirm (hidden while the upgrade view is open), and the UPGRADE button.
Browse browseControls(engine::GameObject& bg, Ctl& ctl, const GarageSettings& gs) {
  auto& browse = fill(bg, "disableonUpgrade");
  ctl.disableonUpgrade = h(browse);
  auto& viewport =
      image(browse, "CarStrip", BottomLeft, {510, 64}, {980, 104}, {0.02f, 0.03f, 0.07f, 0.55f}, "rounded");
  auto& strip = viewport.gameObject().addComponent<engine::ScrollStrip>();
  auto& content = node(viewport.gameObject(), "carNameContainer", Left, {751.801f, 0}, {1503.602f, 100});
  auto* contentRect = content.getComponent<engine::RectTransform>();
  strip.content = h(*contentRect);
  strip.minOffset = gs.stripX[GarageSettings::kCars - 1];
  strip.maxOffset = gs.stripX[0];
  ctl.carNameContainer = h(*contentRect);
  const float slot = 1503.602f / GarageSettings::kCars;
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    const float z = gs.carouselZ[std::size_t(i)], x = gs.stripX[std::size_t(i)];
    auto& b = button(content, "CarButton" + std::to_string(i), garageCar(content.runtime(), i).name, Left,
                     {slot * (float(i) + 0.5f), 4}, {slot - 12, 80}, Colors::card,
                     call<Ctl>(ctl,
                               [i, z, x](Ctl& c) {
                                 c.right(i);
                                 c.CarContainer_Mover(z);
                                 c.CointainerPos(x);
                               }),
                     "rounded");
    if (engine::Text* l = labelOf(b)) {
      l->fontSize = 26;
      l->minFontSize = 16;
    }
    auto& mark =
        image(b.gameObject(), "highlighter" + std::to_string(i), Bottom, {0, 7}, {slot - 44, 6}, Colors::gold, "pill");
    mark.raycastTarget = false;
    mark.gameObject().setActive(false);
    ctl.highlighter.push_back(h(mark.gameObject()));
  }

  auto& label = text(browse, "priceLabel", "PRICE", BottomRight, {-150, 222}, {220, 30}, 20, Colors::dim);
  label.bold = true;
  label.gameObject().setActive(false);
  ctl.priceLabel = h(label.gameObject());
  auto& price = text(browse, "priceText", "", BottomRight, {-150, 186}, {220, 46}, 40, Colors::gold);
  price.bold = true;
  price.gameObject().setActive(false);
  ctl.priceText = h(price);
  auto& starBox = node(browse, "CarStar", BottomRight, {-150, 196}, {220, 70});
  image(starBox, "CarStarIcon", Left, {40, 0}, {44, 44}, Colors::gold, "star").raycastTarget = false;
  auto& starPrice = text(starBox, "CarStarText", "", Left, {130, 8}, {130, 46}, 40, Colors::gold);
  starPrice.bold = true;
  text(starBox, "CarStarLabel", "STARS", Left, {130, -24}, {130, 24}, 18, Colors::dim).bold = true;
  // What the purchase needs: the stars in all and the coins it takes too.
  auto& need = text(starBox, "CarStarNeed", "", Left, {110, -50}, {240, 22}, 16, Colors::gold);
  need.bestFit = true;
  need.minFontSize = 10;
  ctl.CarStarNeed = h(need);
  starBox.setActive(false);
  ctl.CarStar = h(starBox);
  ctl.CarStarText = h(starPrice);

  // The confirm button's two faces are icons on a plate: go on with an owned car, buy another.
  ctl.nextSprite = "play";
  ctl.buySprite = "cart";
  deco(browse, "nextbtnGlow", BottomRight, {-150, 64}, {380, 200}, {0.3f, 1.0f, 0.45f, 0.3f}, "glow");
  auto& plate = image(browse, "nextbtnPlate", BottomRight, {-150, 64}, {240, 104}, Colors::green, "rounded");
  plate.raycastTarget = false;
  deco(plate.gameObject(), "nextbtnGloss", Top, {0, -27}, {230, 46}, {1, 1, 1, 0.13f}, "rounded");
  auto& next = button(browse, "nextbtn", "", BottomRight, {-150, 64}, {240, 90}, Colors::white,
                      call<Ctl>(ctl, [](Ctl& c) { c.BuyVehical(); }), ctl.nextSprite);
  next.targetGraphic.get()->preserveAspect = true;
  ctl.nextbtn = next.targetGraphic;

  auto& upBtn =
      button(bg, "Upgrade", "UPGRADE", Right, {-150, 30}, {240, 76}, Colors::accent, menukit::dispatch(ctl), "rounded");
  deco(upBtn.gameObject(), "UpgradeIcon", Left, {36, 0}, {32, 32}, Colors::white, "arrow_up").preserveAspect = true;
  if (engine::Text* l = labelOf(upBtn)) {
    l->fontSize = 30;
    l->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.x = 18;
    l->gameObject().getComponent<engine::RectTransform>()->sizeDelta.x = 170;
  }
  ctl.upgradeBtn = h(upBtn.gameObject());
  return {&browse, &viewport.gameObject(), &upBtn.gameObject()};
}

// Upgrade view: the shown car's upgrade panel on the right, its paint picker under the stat bars.
void upgradeView(engine::GameObject& bg, Ctl& ctl, Upgrader& up, UpgradeLevelInc& levels, ShowroomFraming& framing,
                 engine::GameObject& property) {
  auto& upParent = fill(bg, "upgradeParent");
  ctl.upgradeParent = h(upParent);
  auto& upPanel =
      image(upParent, "upgradeParentPanel", Right, {-290, 4}, {520, 560}, {0.06f, 0.08f, 0.13f, 0.92f}, "rounded");
  ctl.upgradeParentPanel = h(upPanel.gameObject());
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& p = buildUpgradePanel(upPanel.gameObject(), ctl, up, levels, i);
    p.setActive(false);
    ctl.upgradePanel.push_back(h(p));
    auto& picker = buildPaintPicker(upParent, ctl, i);
    picker.setActive(false);
    ctl.colorPickerList.push_back(h(picker));
  }
  upPanel.gameObject().setActive(false);
  // While painting or upgrading, the car is framed between the stat bars and paint picker
  // on the left and the upgrade panel on the right, at any window shape.
  framing.view = h(upParent);
  framing.leftPanels.push_back(h(property));
  for (auto& picker : ctl.colorPickerList) framing.leftPanels.push_back(picker);
  framing.rightPanels.push_back(h(upPanel.gameObject()));
  auto dispatch = menukit::dispatch(ctl);
  auto& closeX = button(upParent, "ExitUpgradePanel", "", Right, {-46, 270}, {60, 60}, Colors::red, dispatch, "close");
  closeX.gameObject().setActive(false);
  ctl.ExitUpgradePanel = h(closeX.gameObject());
  framing.rightPanels.push_back(h(closeX.gameObject()));
  auto& done =
      button(upParent, "UpgradeExit", "DONE", Right, {-290, -316}, {240, 64}, Colors::green, dispatch, "rounded");
  done.gameObject().setActive(false);
  ctl.ExitUpgradeMain = h(done.gameObject());
  framing.rightPanels.push_back(h(done.gameObject()));
  upParent.setActive(false);
}

}  // namespace

void buildGarageView(engine::GameObject& canvasObj, Ctl& ctl, const GarageSettings& gs, Upgrader& up,
                     UpgradeLevelInc& levels, ShowroomFraming& framing) {
  auto& bg = fill(canvasObj, "CarBg");
  ctl.CarBg = h(bg);
  scrim(bg, "GarageTopShade", true, 100, 0.62f);
  scrim(bg, "GarageBottomShade", false, 128, 0.7f);

  auto& back = iconButton(bg, "simpleExit", "back", TopLeft, {60, -50}, {68, 68}, Colors::blue,
                          call<Ctl>(ctl, [](Ctl& c) { c.Back(); }), false);
  ctl.simpleExit = h(back.gameObject());
  auto totals = menukit::totalsBar(bg, "totalCoins", "totalCarSoretext", "totalStarText", 120);
  ctl.totalCoins = h(*totals.coins);
  ctl.totalCarSoretext = h(*totals.score);
  ctl.totalStarText = h(*totals.stars);
  // The totals' row: the text's pill, then the bar that holds the pills.
  framing.topPanels.push_back(h(totals.coins->transform().parent()->parent()->gameObject()));

  engine::GameObject& plates = namePlates(bg, ctl);
  engine::GameObject& property = statPanels(bg, ctl);
  lockBadge(bg, ctl);
  const Browse b = browseControls(bg, ctl, gs);
  // Choosing a car, it is framed between the stat bars, the upgrade button, the names and the car strip.
  framing.browse = h(*b.browse);
  framing.browseLeft.push_back(h(property));
  framing.browseRight.push_back(h(*b.upgrade));
  framing.browseTop.push_back(h(plates));
  framing.browseBottom.push_back(h(*b.strip));
  upgradeView(bg, ctl, up, levels, framing, property);
  bg.setActive(false);
}

}  // namespace game::mainscene
