// The "Main" scene: the main view and the garage view on one canvas, the 3D
// carousel of the ten cars with its turntable camera, the upgrade view (each
// car's upgrade panel and paint picker), the settings, exit, free-coin and
// purchase panels, the tutorial hints and the garage's loading overlay.
#include <array>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/vehicle/CarVisual.h"
#include "game/camera/CameraMove.h"
#include "game/camera/ShowroomFraming.h"
#include "game/flow/Loading_Garage.h"
#include "game/garage/CarPaint.h"
#include "game/garage/CarFigures.h"
#include "game/garage/ColorPicker.h"
#include "game/garage/GarageCars.h"
#include "game/garage/UpgardePrefrenceSetter.h"
#include "game/garage/UpgradeLevelInc.h"
#include "game/garage/Upgrader.h"
#include "game/menus/MainMenuController.h"
#include "game/scenes/CrossPromotionKit.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/OffersPanel.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"

namespace game {

namespace {

using namespace ui;
using menukit::call;
using menukit::modal;
using Ctl = MainMenuController;

// Garage slot i shows car i of cars.json, so the showroom's names and models are the cars the road drives.
struct GarageCarList {
  const engine::CarSpec& operator[](int i) const { return garageCars().cars[std::size_t(i)]; }
};
constexpr GarageCarList kCars{};

constexpr glm::vec4 kTrack{0.15f, 0.17f, 0.22f, 1};

engine::Material mat(glm::vec3 color) {
  engine::Material m;
  m.color = color;
  return m;
}

engine::Handle<engine::GameObject> h(engine::GameObject& o) { return o.handle(); }
template <class T>
engine::Handle<T> h(T& c) {
  return engine::handleTo(&c);
}

ShowroomFraming& buildCarousel(engine::Runtime& rt, Ctl& ctl, const GarageSettings& gs) {
  auto& mover = rt.createObject("CarParentMover");
  auto& carousel = rt.createObject("CarParent");
  ctl.CarParentMover = h(mover);
  ctl.CarParent = h(carousel);
  auto& floor = rt.createObject("GarageFloor");
  floor.addComponent<engine::MeshRenderer>(engine::makeCylinder(4.2f, 0.2f, 48), mat({0.2f, 0.22f, 0.26f}))
      .castShadows = false;
  floor.transform().localPosition = {0, -0.1f, 0};
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    // Car i sits where the carousel's target for it brings it to the turntable.
    auto& car = parkGarageCar(rt, i, carousel.transform(), {0, 0, -gs.carouselZ[std::size_t(i)]});
    if (auto* vis = car.getComponent<engine::CarVisual>())
      if (engine::GameObject* body = vis->body.get()) {
        // Takes the car's stored paint the first time the garage shows it.
        auto& paint = body->addComponent<hexColorGetter>();
        paint.car = i;
        paint.parts = carPaintParts(car, kCars[i]);
        paint.matNumber = paint.parts.matNumber;
      }
    car.setActive(false);
    ctl.vehicalList.push_back(h(car));
  }

  auto& cam = rt.createObject("GarageCamera");
  cam.transform().localPosition = {7.5f, 2.2f, 0.0f};
  cam.transform().setLocalEulerDegrees({10.0f, -90.0f, 0.0f});
  cam.addComponent<engine::Camera>().fieldOfView = 45.0f;
  auto& turn = cam.addComponent<CameraMove>();
  turn.isGarage = true;
  turn.canDrag = true;
  int v = prefs().get(keys::vehical);
  turn.target = ctl.vehicalList[std::size_t(v >= 0 && v < GarageSettings::kCars ? v : 0)];

  lightShowroom(rt, "GarageLight", cam.transform());
  return cam.addComponent<ShowroomFraming>();
}

engine::Image& statRow(engine::GameObject& panel, const std::string& name, const std::string& label, const char* icon,
                       float y) {
  deco(panel, name + "Icon", TopLeft, {38, y}, {24, 24}, Colors::accent, icon).preserveAspect = true;
  auto& t = text(panel, name + "Label", label, TopLeft, {128, y}, {150, 30}, 19, Colors::dim, engine::TextAlign::Left);
  t.bestFit = true;
  t.minFontSize = 13;
  return bar(panel, name, TopLeft, {318, y}, {200, 14}, kTrack, Colors::accent, 0.0f);
}

// A translucent bar behind a row of controls and a soft edge toward the 3D view, made
// of fading strips (the sprites have no alpha ramp), spanning any window width.
void scrim(engine::GameObject& parent, const std::string& name, bool top, float depth, float alpha) {
  band(parent, name, top, 0, depth, {0.02f, 0.03f, 0.07f, alpha});
  constexpr int kSteps = 16;
  for (int k = 0; k < kSteps; ++k)
    band(parent, name + "Fade" + std::to_string(k), top, depth + 3.5f * float(k), 3.5f,
         {0.02f, 0.03f, 0.07f, alpha * float(kSteps - k) / float(kSteps + 1)});
}

void buildMainView(engine::GameObject& canvasObj, Ctl& ctl) {
  auto& bg = fill(canvasObj, "MainBg");
  ctl.MainBg = h(bg);
  // The garage fills the window; the UI sits on light bars only where its controls are.
  scrim(bg, "MainTopShade", true, 100, 0.62f);
  scrim(bg, "MainBottomShade", false, 128, 0.7f);
  auto totals = menukit::totalsBar(bg, "coinsText", "scoreText", "StarText");
  ctl.coinsText = h(*totals.coins);
  ctl.scoreText = h(*totals.score);
  ctl.StarText = h(*totals.stars);
  deco(bg, "TitleGlow", Top, {0, -160}, {820, 170}, {0.02f, 0.03f, 0.07f, 0.55f}, "glow");
  shadowedText(bg, "Title", "STUNTLINE", Top, {0, -158}, {900, 110}, 92, Colors::accent, 5);
  text(bg, "TitleTag", "RAMPS  \xC2\xB7  LOOPS  \xC2\xB7  NITRO", Top, {0, -222}, {600, 30}, 20, {1, 1, 1, 0.85f})
      .bold = true;

  auto dispatch = menukit::dispatch(ctl);
  auto& coins = button(bg, "FreeCoins", "FREE COINS", TopRight, {-360, -50}, {240, 62}, Colors::gold, dispatch, "pill");
  deco(coins.gameObject(), "FreeCoinsIcon", Left, {34, 0}, {38, 38}, {0.45f, 0.22f, 0.0f, 1}, "video").preserveAspect =
      true;
  if (engine::Text* l = labelOf(coins)) {
    l->color = {0.3f, 0.16f, 0.0f, 1};
    l->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.x = 22;
    l->gameObject().getComponent<engine::RectTransform>()->sizeDelta.x = 170;
  }
  iconButton(bg, "Setting", "gear", TopRight, {-172, -50}, {68, 68}, Colors::blue, dispatch);
  iconButton(bg, "Exit", "close", TopRight, {-78, -50}, {68, 68}, Colors::red, dispatch);

  deco(bg, "PlayGlow", Bottom, {0, 82}, {620, 230}, {0.3f, 1.0f, 0.45f, 0.35f}, "glow");
  auto& play = button(bg, "Play", "PLAY", Bottom, {0, 78}, {360, 104}, Colors::green, dispatch, "rounded");
  deco(play.gameObject(), "PlayIcon", Left, {62, 0}, {46, 46}, Colors::white, "play").preserveAspect = true;
  if (engine::Text* l = labelOf(play)) {
    l->fontSize = 46;
    l->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.x = 22;
  }
  iconButton(bg, "Achievement", "trophy", BottomLeft, {70, 64}, {80, 80}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.Achievement(); }));
  iconButton(bg, "LeaderBoard", "leaderboard", BottomLeft, {168, 64}, {80, 80}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.LeaderBoard(); }));
  scenes::crossPromotion(bg);
  deco(bg, "DragHintLeft", Bottom, {-150, 166}, {20, 20}, {1, 1, 1, 0.7f}, "chevron_left");
  deco(bg, "DragHintRight", Bottom, {150, 166}, {20, 20}, {1, 1, 1, 0.7f}, "chevron_right");
  text(bg, "DragHint", "drag to turn the car", Bottom, {0, 166}, {260, 30}, 20, {1, 1, 1, 0.8f});
}

// One stat row of a car's upgrade panel: icon, name, range text, bar, level pips
// and the buy button (named for the stat) that shows the price.
engine::Text& upgradeRow(engine::GameObject& panel, Ctl& ctl, Upgrader& up, UpgradeLevelInc& levels, int car,
                         Stat stat, float y) {
  const StatKeys& k = statKeys(stat);
  const std::string id = std::string(k.button) + std::to_string(car);
  const char* icons[kStats] = {"lightning", "nitro", "pedal", "wheel"};
  auto& row = image(panel, "UpgradeRow" + id, Top, {0, y}, {484, 96}, Colors::card, "rounded");
  auto& r = row.gameObject();
  deco(r, "UpgradeRowIcon" + id, Left, {40, 0}, {40, 40}, Colors::accent, icons[int(stat)]).preserveAspect = true;
  auto& name = text(r, "UpgradeRowName" + id, std::string(k.label), TopLeft, {160, -24}, {150, 30}, 22, Colors::white,
                    engine::TextAlign::Left);
  // What the stat does on the road now, from the car model, beside the range text the table gives.
  auto& figure = text(r, "UpgradeRowFigure" + id, "", TopLeft, {280, -24}, {84, 24}, 15, Colors::accent,
                      engine::TextAlign::Right);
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
  auto& title = text(p, "UpgradeTitle" + std::to_string(car), std::string("UPGRADE ") + kCars[car].name, Top, {0, -40},
                     {440, 44}, 32, Colors::accent);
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

// The paint picker of one car: section tabs, a saturation-value grid, hue and
// channel sliders, preset swatches and the hex field.
engine::GameObject& buildPaintPicker(engine::GameObject& parent, Ctl& ctl, int car) {
  const std::string n = std::to_string(car);
  auto& panel =
      image(parent, "colorPickerList" + n, BottomLeft, {250, 142}, {440, 252}, {0.06f, 0.08f, 0.13f, 0.9f}, "rounded");
  auto& root = panel.gameObject();
  auto& pick = root.addComponent<ColorPickerControl>();
  auto& tester = root.addComponent<ColorPickerTester>();
  tester.picker = h(pick);
  text(root, "PaintTitle" + n, "PAINT", TopLeft, {70, -26}, {110, 30}, 22, Colors::accent, engine::TextAlign::Left)
      .bold = true;

  // Sections: the body's paint, the trim, and the rims.
  engine::GameObject* carObj = ctl.vehicalList[std::size_t(car)].get();
  auto* vis = carObj ? carObj->getComponent<engine::CarVisual>() : nullptr;
  engine::GameObject* body = vis ? vis->body.get() : nullptr;
  auto* bodyR = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
  const CarPaintParts parts = carObj ? carPaintParts(*carObj, kCars[car]) : CarPaintParts{};
  struct Section {
    const char* name;
    const char* label;
    const KeyFamily<std::string>* key;
  };
  const Section sections[3] = {{"PaintBody", "BODY", &keys::CarColor},
                               {"PaintTrim", "TRIM", &keys::CarTrimColor},
                               {"PaintWheels", "WHEELS", &keys::CarWheelColor}};
  engine::Handle<ColorPickerTester> ht = h(tester);
  for (int s = 0; s < 3; ++s) {
    Array2D a;
    if (s < 2 && bodyR) {
      a.pickerRenderer.push_back(h(*bodyR));
      a._materialNumbers.push_back(s == 0 ? parts.matNumber : parts.trimMatNumber);
    } else if (s == 2) {
      for (auto& w : parts.wheelRenderers) {
        a.pickerRenderer.push_back(w);
        a._materialNumbers.push_back(parts.wheelMatNumber);
      }
    }
    if (a.pickerRenderer.empty()) continue;  // a model without that part has no tab for it
    const int index = int(tester.colorSections.size());
    tester.colorSections.push_back(std::move(a));
    tester.sectionKeys.push_back(sections[s].key);
    auto& tab = button(
        root, sections[s].name, sections[s].label, TopRight, {-253.0f + 94.0f * float(index), -26}, {90, 34},
        Colors::card,
        [ht, index](engine::Button&) {
          if (ColorPickerTester* t = ht.get()) t->ColorSectionNumber(index);
        },
        "rounded_small");
    if (engine::Text* l = labelOf(tab)) {
      l->fontSize = 15;
      l->bold = true;
      l->bestFit = true;
      l->minFontSize = 11;
    }
    auto& lit =
        image(tab.gameObject(), std::string(sections[s].name) + "Lit", Bottom, {0, 3}, {60, 4}, Colors::gold, "pill");
    lit.raycastTarget = false;
    tester.sectionTabs.push_back(h(lit));
  }

  // Saturation grows to the right, value upward; a finger or the mouse drags across it.
  constexpr int kCols = 8, kRows = 8;
  constexpr float kGrid = 144.0f, kCell = kGrid / kCols;
  auto& gridImg = image(root, "PaintGrid" + n, TopLeft, {92, -122}, {kGrid, kGrid}, Colors::clear);
  auto& grid = gridImg.gameObject();
  auto& pad = grid.addComponent<engine::Slider>();
  pad.area = true;
  pad.targetGraphic = h(gridImg);
  engine::Handle<ColorPickerControl> hp = h(pick);
  pad.onAreaChanged.push_back([hp](glm::vec2 sv) {
    if (ColorPickerControl* c = hp.get()) c->setHSV(c->H(), sv.x, sv.y);
  });
  pick.svPad = h(pad);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      pick.svCells.push_back(h(deco(grid, "PaintCell" + std::to_string(y * kCols + x), TopLeft,
                                    {kCell * (float(x) + 0.5f), -kCell * (float(y) + 0.5f)},
                                    {kCell + 0.5f, kCell + 0.5f}, Colors::white)));
  pick.svColumns = kCols;
  pick.svSize = {kGrid, kGrid};
  auto& marker = deco(grid, "PaintMarker" + n, TopLeft, {0, 0}, {18, 18}, Colors::white, "ring");
  pick.svMarker = h(*marker.gameObject().getComponent<engine::RectTransform>());

  // Hue over a rainbow; red, green and blue below it.
  constexpr int kHues = 24;
  constexpr float kRowX = 206.0f, kRowW = 212.0f;
  for (int k = 0; k < kHues; ++k)
    deco(root, "PaintHue" + n + "_" + std::to_string(k), TopLeft, {kRowX + kRowW * (float(k) + 0.5f) / kHues, -70},
         {kRowW / kHues + 0.6f, 16}, glm::vec4(hsvToRgb({(float(k) + 0.5f) / kHues, 1, 1}), 1));
  auto slider = [&](const std::string& name, float y, glm::vec4 track, glm::vec4 fillColor, int channel) {
    auto& t =
        image(root, name + n, TopLeft, {kRowX + kRowW * 0.5f, y}, {kRowW, channel < 0 ? 24.0f : 16.0f}, track, "pill");
    auto& s = t.gameObject().addComponent<engine::Slider>();
    s.targetGraphic = h(t);
    s.fillColor = fillColor;
    s.onValueChanged.push_back([hp, channel](float v) {
      if (ColorPickerControl* c = hp.get()) {
        if (channel < 0)
          c->setHSV(v, c->S(), c->V());
        else
          c->setChannel(channel, v);
      }
    });
    return h(s);
  };
  pick.hueSlider = slider("PaintHueSlider", -70, Colors::clear, Colors::clear, -1);
  const char* letters[3] = {"R", "G", "B"};
  const glm::vec4 tints[3] = {{0.95f, 0.3f, 0.3f, 1}, {0.3f, 0.85f, 0.4f, 1}, {0.35f, 0.55f, 1.0f, 1}};
  for (int c = 0; c < 3; ++c) {
    const float y = -108.0f - 32.0f * float(c);
    text(root, std::string("PaintChannel") + letters[c] + n, letters[c], TopLeft, {kRowX - 14, y}, {20, 24}, 17,
         Colors::dim)
        .bold = true;
    auto s = slider(std::string("PaintSlider") + letters[c], y, Colors::track, tints[c], c);
    if (c == 0) pick.redSlider = s;
    if (c == 1) pick.greenSlider = s;
    if (c == 2) pick.blueSlider = s;
  }

  // The colour in force, its hex text, and presets.
  auto& preview = image(root, "PaintPreview" + n, BottomLeft, {36, 34}, {34, 34}, Colors::white, "rounded_small");
  preview.raycastTarget = false;
  pick.preview = h(preview);
  auto& fieldBg =
      image(root, "HexField" + n, BottomLeft, {124, 34}, {124, 38}, {0.93f, 0.94f, 0.97f, 1}, "rounded_small");
  auto& field = fieldBg.gameObject().addComponent<engine::InputField>();
  field.targetGraphic = h(fieldBg);
  field.fontSize = 20;
  field.characterLimit = 9;  // "#RRGGBBAA"
  field.selectAllOnFocus = true;
  field.placeholder = "#RRGGBB";
  auto& hex = fieldBg.gameObject().addComponent<HexColorField>();
  hex.ColorPicker = h(pick);
  hex.hexInputField = h(field);
  // Presets in the stored form, so a swatch saves exactly what it shows.
  const char* presets[8] = {"#E53935", "#FB8C00", "#FDD835", "#43A047", "#1E88E5", "#8E24AA", "#F5F5F5", "#212121"};
  for (int k = 0; k < 8; ++k) {
    const glm::vec4 c = readPaintColor(presets[k]).value_or(glm::vec4(1));
    button(
        root, "PaintSwatch" + std::to_string(k), "", BottomLeft, {220.0f + 28.0f * float(k), 34}, {24, 24}, c,
        [hp, c](engine::Button&) {
          if (ColorPickerControl* p = hp.get()) p->setCurrentColor(c);
        },
        "circle");
  }
  return root;
}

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

  // Name plates (hidden while the upgrade view is open).
  auto& plates = node(bg, "CarNamePlates", Top, {0, -150}, {700, 70});
  ctl.upgradeHide = h(plates);
  deco(plates, "CarNameGlow", Center, {0, 0}, {620, 130}, {0.02f, 0.03f, 0.07f, 0.6f}, "glow");
  deco(plates, "CarNameRuleLeft", Center, {-250, 0}, {90, 4}, Colors::accent, "pill");
  deco(plates, "CarNameRuleRight", Center, {250, 0}, {90, 4}, Colors::accent, "pill");
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& t = text(plates, "CarName" + std::to_string(i), kCars[i].name, Center, {0, 0}, {380, 70}, 52, Colors::white);
    t.bold = true;
    t.bestFit = true;
    t.minFontSize = 30;
    t.gameObject().setActive(false);
    ctl.CarsNames.push_back(h(t.gameObject()));
  }

  // Stat panels.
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
    auto& character = text(panel.gameObject(), "StatsCharacter" + std::to_string(i), "", Bottom, {0, 18}, {400, 22}, 15,
                           Colors::dim);
    character.bestFit = true;
    character.minFontSize = 10;
    auto& figures = panel.gameObject().addComponent<CarFigures>();
    figures.car = i;
    figures.character = h(character);
    panel.gameObject().setActive(false);
    ctl.properties.push_back(h(panel.gameObject()));
  }
  property.setActive(false);

  // A badge on the right, over the price it goes with, so the car itself stays in plain view.
  auto& lock = image(bg, "_lock", Right, {-150, -30}, {50, 50}, {1, 1, 1, 0.95f}, "lock");
  lock.raycastTarget = false;
  lock.preserveAspect = true;
  deco(lock.gameObject(), "LockRing", Center, {0, 0}, {88, 88}, {1, 1, 1, 0.5f}, "ring");
  deco(lock.gameObject(), "LockTextPlate", Bottom, {0, -42}, {150, 34}, {0.02f, 0.03f, 0.07f, 0.75f}, "pill");
  text(lock.gameObject(), "LockText", "LOCKED", Bottom, {0, -42}, {170, 30}, 21, Colors::white).bold = true;
  lock.gameObject().setActive(false);
  ctl._lock = h(lock.gameObject());

  // Browsing, price and confirm: hidden while the upgrade view is open.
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
    auto& b = button(content, "CarButton" + std::to_string(i), kCars[i].name, Left, {slot * (float(i) + 0.5f), 4},
                     {slot - 12, 80}, Colors::card,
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
  // Choosing a car, it is framed between the stat bars, the upgrade button, the names and the car strip.
  framing.browse = h(browse);
  framing.browseLeft.push_back(h(property));
  framing.browseRight.push_back(h(upBtn.gameObject()));
  framing.browseTop.push_back(h(plates));
  framing.browseBottom.push_back(h(viewport.gameObject()));

  // Upgrade view: the shown car's upgrade panel on the right, its paint picker under the stat bars.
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

  bg.setActive(false);
}

void buildPanels(engine::GameObject& canvasObj, Ctl& ctl) {
  auto dispatch = menukit::dispatch(ctl);

  auto& settings = modal(canvasObj, "SettingPanel", {640, 480}, "SETTINGS", "gear");
  auto& settingsRoot = settings.transform().parent()->gameObject();
  ctl._settingPanel = h(settingsRoot);
  // Rows: icon, label, then the control between x 280 and 580, on a faint row plate.
  auto row = [&](const std::string& name, const char* icon, float y) {
    deco(settings, name + "Row", Top, {0, y}, {580, 62}, {1, 1, 1, 0.04f}, "rounded");
    deco(settings, name + "RowIcon", TopLeft, {68, y}, {30, 30}, Colors::accent, icon).preserveAspect = true;
  };
  auto slider = [&](const std::string& name, const std::string& label, const char* icon, float y,
                    std::function<void(Ctl&)> fn) {
    row(name, icon, y);
    text(settings, name + "Label", label, TopLeft, {170, y}, {140, 40}, 24, Colors::white, engine::TextAlign::Left)
        .bold = true;
    auto& track = image(settings, name, TopLeft, {440, y}, {290, 22}, Colors::track, "pill");
    auto& s = track.gameObject().addComponent<engine::Slider>();
    s.targetGraphic = h(track);
    s.fillColor = Colors::accent;
    engine::Handle<Ctl> hc = engine::handleTo(&ctl);
    s.onValueChanged.push_back([hc, fn](float) {
      if (Ctl* c = hc.get()) fn(*c);
    });
    return &s;
  };
  ctl._musicSlider = h(*slider("_musicSlider", "MUSIC", "music", -140, [](Ctl& c) { c.MusicSlider(); }));
  ctl._SoundSlider = h(*slider("_SoundSlider", "SOUND", "sound_on", -214, [](Ctl& c) { c.SoundSlider(); }));
  row("Quality", "gear", -288);
  text(settings, "QualityLabel", "GRAPHICS", TopLeft, {170, -288}, {140, 40}, 24, Colors::white,
       engine::TextAlign::Left)
      .bold = true;
  deco(settings, "QualityWell", TopLeft, {440, -288}, {290, 48}, Colors::track, "pill");
  iconButton(settings, "QualityDown", "chevron_left", TopLeft, {319, -288}, {44, 44}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.quality1(); }));
  iconButton(settings, "QualityUp", "chevron_right", TopLeft, {561, -288}, {44, 44}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.quality(); }));
  const char* levels[3] = {"LOW", "MEDIUM", "HIGH"};
  for (int q = 0; q < 3; ++q) {
    auto& t = text(settings, std::string("Quality") + levels[q], levels[q], TopLeft, {440, -288}, {180, 40}, 24,
                   Colors::gold);
    t.bold = true;
    t.gameObject().setActive(false);
    ctl.lowHigh.push_back(h(t.gameObject()));
  }
  // The about line: which release this is and under what terms it comes (LICENSE).
  text(settings, "AboutLine", "STUNTLINE " STUNTLINE_VERSION " \u00b7 code MIT licence \u00b7 art and data our own",
       Top, {0, -352}, {580, 30}, 17, Colors::dim);
  button(settings, "SettingExit", "DONE", Bottom, {0, 58}, {220, 68}, Colors::green, dispatch, "rounded");
  settingsRoot.setActive(false);

  auto& exitBox = modal(canvasObj, "ExitPanel", {560, 320}, "LEAVE THE GAME?", "home");
  text(exitBox, "ExitQuestion", "Your progress is saved.", Center, {0, 6}, {500, 40}, 26, Colors::dim);
  button(exitBox, "Yes", "YES", Bottom, {-120, 56}, {210, 68}, Colors::red, dispatch, "rounded");
  button(exitBox, "No", "NO", Bottom, {120, 56}, {210, 68}, Colors::green, dispatch, "rounded");
  ctl._exitPanel = h(exitBox.transform().parent()->gameObject());
  ctl._exitPanel.get()->setActive(false);

  buildOffersPanel(canvasObj, ctl);

  auto& unlock = modal(canvasObj, "UnlockPanel", {560, 320}, "BUY THIS CAR?", "cart");
  auto& cost = text(unlock, "UnlockCostText", "", Center, {0, 24}, {500, 44}, 30, Colors::gold);
  cost.bold = true;
  cost.bestFit = true;
  cost.minFontSize = 18;
  ctl.UnlockCostText = h(cost);
  text(unlock, "UnlockQuestion", "It joins your garage for good.", Center, {0, -22}, {500, 36}, 22, Colors::dim);
  button(unlock, "UnlockYes", "BUY", Bottom, {-120, 56}, {210, 68}, Colors::green,
         call<Ctl>(ctl, [](Ctl& c) { c.UnlockYes(); }), "rounded");
  button(unlock, "UnlockNo", "NOT NOW", Bottom, {120, 56}, {210, 68}, Colors::red,
         call<Ctl>(ctl, [](Ctl& c) { c.UnlockNo(); }), "rounded");
  ctl.UnlockPanel = h(unlock.transform().parent()->gameObject());
  ctl.UnlockPanel.get()->setActive(false);

  auto& lockBox = modal(canvasObj, "lockPanel", {560, 320}, "NOT YET", "lock");
  text(lockBox, "Insufficient", "Insufficient Coins", Center, {0, 24}, {500, 44}, 30, Colors::gold).bold = true;
  auto& lockDetail = text(lockBox, "LockDetail", "", Center, {0, -22}, {500, 36}, 22, Colors::dim);
  lockDetail.bestFit = true;
  lockDetail.minFontSize = 14;
  ctl.LockDetailText = h(lockDetail);
  button(lockBox, "LockOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.LockOk(); }),
         "rounded");
  ctl.lockPanel = h(lockBox.transform().parent()->gameObject());
  ctl.lockPanel.get()->setActive(false);

  // The upgrade view's two answers to a press.
  auto closer = [](engine::GameObject& root) {
    engine::Handle<engine::GameObject> hr = root.handle();
    return [hr](engine::Button&) {
      if (engine::GameObject* o = hr.get()) o->setActive(false);
    };
  };
  auto& done = modal(canvasObj, "upGradedPanel", {560, 320}, "UPGRADED!", "arrow_up");
  text(done, "UpgradedMessage", "Your car is better now.", Center, {0, 22}, {500, 40}, 28, Colors::white).bold = true;
  text(done, "UpgradedHint", "Feel it in your next race.", Center, {0, -16}, {500, 34}, 22, Colors::dim);
  auto& doneRoot = done.transform().parent()->gameObject();
  button(done, "UpgradedOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::green, closer(doneRoot), "rounded");
  ctl.upGradedPanel = h(doneRoot);
  doneRoot.setActive(false);

  auto& low = modal(canvasObj, "lowBalancePanel", {560, 320}, "NOT ENOUGH COINS", "coin");
  text(low, "LowBalanceMessage", "You need more coins for this.", Center, {0, 22}, {500, 40}, 28, Colors::white).bold =
      true;
  text(low, "LowBalanceHint", "Win races or get free coins.", Center, {0, -16}, {500, 34}, 22, Colors::dim);
  auto& lowRoot = low.transform().parent()->gameObject();
  button(low, "LowBalanceOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::blue, closer(lowRoot), "rounded");
  ctl.lowBalancePanel = h(lowRoot);
  lowRoot.setActive(false);

  auto overlay = menukit::loadingOverlay(canvasObj, "loading", true);
  auto& bar = overlay.root->addComponent<Loading_Garage>();
  bar.slider = h(*overlay.bar);
  bar.ProgressText = h(*overlay.percent);
  overlay.root->setActive(false);
  ctl.loading = h(*overlay.root);
}

void buildHints(engine::GameObject& canvasObj, Ctl& ctl) {
  auto ok = call<Ctl>(ctl, [](Ctl& c) { c.StateOK(); });
  struct Hint {
    const char* message;
    glm::vec2 anchor, pos;
    bool withOk;
  };
  const Hint hints[9] = {
      {"Welcome to Stuntline! Ramps, loops and nitro are waiting.", Center, {0, 0}, true},
      {"Tap PLAY to pick your car.", Bottom, {0, 290}, false},
      // Left of the garage's UPGRADE button; higher up it would hide the main view's title.
      // It first shows on the main view, which has no UPGRADE button: the way there is PLAY.
      {"Upgrade time: tap PLAY, then UPGRADE.", Right, {-520, 30}, false},
      // Above and left of the confirm button, clear of the lock and the price of a browsed car.
      {"Tap the green button to drive this car.", BottomRight, {-520, 230}, false},
      // Beside the SPEED row, left of the upgrade panel: on the panel it would hide the other rows.
      {"Buy a SPEED upgrade.", Right, {-800, 204}, false},
      {"Faster already! Steering is next.", Center, {-200, 0}, true},
      {"Now buy a HANDLING upgrade.", Center, {-200, 0}, true},
      {"Your car is ready for the big jumps.", Center, {-200, 0}, true},
      {"Tap DONE to finish the tour.", Center, {-200, 0}, true},
  };
  auto& layer = fill(canvasObj, "TutorialHints");
  for (int n = 0; n < 9; ++n) {
    const Hint& hn = hints[n];
    auto& o = menukit::hint(layer, "TutHint" + std::to_string(n), hn.message, hn.anchor, hn.pos,
                            hn.withOk ? "TutOk" + std::to_string(n) : "", ok);
    ctl.TutStates.push_back(h(o));
  }
}

}  // namespace

void buildMainScene(engine::Runtime& rt) {
  const GarageSettings& gs = garageSettings();
  // First: its start writes the first-run upgrade keys before anything reads them.
  rt.createObject("UpgardePrefrenceSetter").addComponent<UpgardePrefrenceSetter>();
  auto& levels = rt.createObject("UpgradeLevelInc").addComponent<UpgradeLevelInc>();
  auto& up = rt.createObject("Upgrader").addComponent<Upgrader>();
  auto& ctlObj = rt.createObject("MainMenuController");
  auto& ctl = ctlObj.addComponent<Ctl>();
  ctl.price.assign(gs.price.begin(), gs.price.end());
  ctl.CarStars.assign(gs.CarStars.begin(), gs.CarStars.end());
  ctl.speed = gs.speed;

  auto& click = rt.createObject("ClickSound");
  auto& src = click.addComponent<engine::AudioSource>();
  if (auto* clips = rt.service<engine::AudioClips>()) src.clip = clips->get("click");
  ctl.sound = h(click);

  ShowroomFraming& framing = buildCarousel(rt, ctl, gs);
  auto& c = canvas(rt, "MainCanvas");
  buildMainView(c, ctl);
  buildGarageView(c, ctl, gs, up, levels, framing);
  // Hints under the panels: a panel opened while a hint is up (settings, a purchase's
  // confirmation) takes the presses, and the hint is there again once it closes.
  buildHints(c, ctl);
  buildPanels(c, ctl);
}

}  // namespace game
