// The "Main" scene: the main view and the garage view on one canvas, the 3D
// carousel of the ten cars with its turntable camera, the settings, exit and
// free-coin panels, the tutorial hints and the garage's loading overlay.
#include <array>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "game/flow/Loading_Garage.h"
#include "game/garage/GarageCars.h"
#include "game/garage/GarageSettings.h"
#include "game/menus/MainMenuController.h"
#include "game/race/CameraMove.h"
#include "game/scenes/CrossPromotionKit.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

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

void buildCarousel(engine::Runtime& rt, Ctl& ctl, const GarageSettings& gs) {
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
  text(bg, "TitleTag", "RAMPS  \xC2\xB7  LOOPS  \xC2\xB7  NITRO", Top, {0, -222}, {600, 30}, 20, {1, 1, 1, 0.85f}).bold = true;

  auto dispatch = menukit::dispatch(ctl);
  auto& coins = button(bg, "FreeCoins", "FREE COINS", TopRight, {-360, -50}, {240, 62}, Colors::gold, dispatch, "pill");
  deco(coins.gameObject(), "FreeCoinsIcon", Left, {34, 0}, {38, 38}, {0.45f, 0.22f, 0.0f, 1}, "video").preserveAspect = true;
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

void buildGarageView(engine::GameObject& canvasObj, Ctl& ctl, const GarageSettings& gs) {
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
    auto& panel = image(property, "Stats" + std::to_string(i), Center, {0, 0}, {440, 230},
                        {0.06f, 0.08f, 0.13f, 0.86f}, "rounded");
    text(panel.gameObject(), "StatsTitle" + std::to_string(i), "PERFORMANCE", Top, {0, -32}, {400, 36}, 24, Colors::accent)
        .bold = true;
    deco(panel.gameObject(), "StatsRule" + std::to_string(i), Top, {0, -54}, {400, 2}, {1, 1, 1, 0.1f});
    ctl.speedProperty.push_back(h(statRow(panel.gameObject(), "SpeedBar" + std::to_string(i), "SPEED", "lightning", -84)));
    ctl.nitroProperty.push_back(h(statRow(panel.gameObject(), "NitroBar" + std::to_string(i), "NITRO", "nitro", -120)));
    ctl.accelProperty.push_back(h(statRow(panel.gameObject(), "AccelBar" + std::to_string(i), "ACCELERATION", "pedal", -156)));
    ctl.strProperty.push_back(h(statRow(panel.gameObject(), "SteeringBar" + std::to_string(i), "HANDLING", "wheel", -192)));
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
  auto& viewport = image(browse, "CarStrip", BottomLeft, {510, 64}, {980, 104}, {0.02f, 0.03f, 0.07f, 0.55f}, "rounded");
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
                     call<Ctl>(ctl, [i, z, x](Ctl& c) {
                       c.right(i);
                       c.CarContainer_Mover(z);
                       c.CointainerPos(x);
                     }),
                     "rounded");
    if (engine::Text* l = labelOf(b)) {
      l->fontSize = 26;
      l->minFontSize = 16;
    }
    auto& mark = image(b.gameObject(), "highlighter" + std::to_string(i), Bottom, {0, 7}, {slot - 44, 6}, Colors::gold,
                       "pill");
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

  auto& up = button(bg, "Upgrade", "UPGRADE", Right, {-150, 30}, {240, 76}, Colors::accent, menukit::dispatch(ctl), "rounded");
  deco(up.gameObject(), "UpgradeIcon", Left, {36, 0}, {32, 32}, Colors::white, "arrow_up").preserveAspect = true;
  if (engine::Text* l = labelOf(up)) {
    l->fontSize = 30;
    l->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.x = 18;
    l->gameObject().getComponent<engine::RectTransform>()->sizeDelta.x = 170;
  }
  ctl.upgradeBtn = h(up.gameObject());

  // Upgrade view: simple panels for now; the upgrade tables fill them later.
  auto& upParent = fill(bg, "upgradeParent");
  ctl.upgradeParent = h(upParent);
  auto& upPanel = image(upParent, "upgradeParentPanel", Right, {-300, 0}, {540, 560}, Colors::panel, "rounded");
  ctl.upgradeParentPanel = h(upPanel.gameObject());
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& p = node(upPanel.gameObject(), "upgradePanel" + std::to_string(i), Center, {0, 40}, {500, 440});
    text(p, "UpgradeTitle" + std::to_string(i), std::string("UPGRADE ") + kCars[i].name, Top, {0, -36}, {480, 44}, 34,
         Colors::accent)
        .bold = true;
    const char* stats[4] = {"SPEED", "NITRO", "ACCELERATION", "HANDLING"};
    for (int s = 0; s < 4; ++s)
      text(p, "UpgradeRow" + std::to_string(i) + "_" + std::to_string(s), stats[s], TopLeft, {140, -100.0f - 70.0f * s},
           {240, 40}, 26, Colors::white, engine::TextAlign::Left);
    p.setActive(false);
    ctl.upgradePanel.push_back(h(p));
    auto& picker = node(upPanel.gameObject(), "colorPickerList" + std::to_string(i), Bottom, {0, 70}, {480, 60});
    const glm::vec4 swatches[6] = {Colors::red, Colors::blue, Colors::green, Colors::gold, Colors::white, Colors::black};
    for (int s = 0; s < 6; ++s)
      image(picker, "Swatch" + std::to_string(i) + "_" + std::to_string(s), Left, {40.0f + 80.0f * s, 0}, {56, 56},
            swatches[s], "rounded");
    picker.setActive(false);
    ctl.colorPickerList.push_back(h(picker));
  }
  upPanel.gameObject().setActive(false);
  auto dispatch = menukit::dispatch(ctl);
  auto& closeX = button(upParent, "ExitUpgradePanel", "", Right, {-50, 260}, {64, 64}, Colors::red, dispatch, "close");
  closeX.gameObject().setActive(false);
  ctl.ExitUpgradePanel = h(closeX.gameObject());
  auto& done = button(upParent, "UpgradeExit", "DONE", Right, {-300, -320}, {240, 64}, Colors::green, dispatch, "rounded");
  done.gameObject().setActive(false);
  ctl.ExitUpgradeMain = h(done.gameObject());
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
    text(settings, name + "Label", label, TopLeft, {170, y}, {140, 40}, 24, Colors::white, engine::TextAlign::Left).bold =
        true;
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
  text(settings, "QualityLabel", "GRAPHICS", TopLeft, {170, -288}, {140, 40}, 24, Colors::white, engine::TextAlign::Left)
      .bold = true;
  deco(settings, "QualityWell", TopLeft, {440, -288}, {290, 48}, Colors::track, "pill");
  iconButton(settings, "QualityDown", "chevron_left", TopLeft, {319, -288}, {44, 44}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.quality1(); }));
  iconButton(settings, "QualityUp", "chevron_right", TopLeft, {561, -288}, {44, 44}, Colors::blue,
             call<Ctl>(ctl, [](Ctl& c) { c.quality(); }));
  const char* levels[3] = {"LOW", "MEDIUM", "HIGH"};
  for (int q = 0; q < 3; ++q) {
    auto& t = text(settings, std::string("Quality") + levels[q], levels[q], TopLeft, {440, -288}, {180, 40}, 24, Colors::gold);
    t.bold = true;
    t.gameObject().setActive(false);
    ctl.lowHigh.push_back(h(t.gameObject()));
  }
  button(settings, "SettingExit", "DONE", Bottom, {0, 58}, {220, 68}, Colors::green, dispatch, "rounded");
  settingsRoot.setActive(false);

  auto& exitBox = modal(canvasObj, "ExitPanel", {560, 320}, "LEAVE THE GAME?", "home");
  text(exitBox, "ExitQuestion", "Your progress is saved.", Center, {0, 6}, {500, 40}, 26, Colors::dim);
  button(exitBox, "Yes", "YES", Bottom, {-120, 56}, {210, 68}, Colors::red, dispatch, "rounded");
  button(exitBox, "No", "NO", Bottom, {120, 56}, {210, 68}, Colors::green, dispatch, "rounded");
  ctl._exitPanel = h(exitBox.transform().parent()->gameObject());
  ctl._exitPanel.get()->setActive(false);

  auto& coins = modal(canvasObj, "freeCoinsPanel", {900, 520}, "FREE COINS", "gift");
  const int amounts[4] = {2000, 5000, 10000, 20000};
  const int videos[4] = {2, 4, 6, 10};
  for (int k = 0; k < 4; ++k) {
    auto& card = image(coins, "Offer" + std::to_string(amounts[k]), Center, {-315.0f + 210.0f * k, 0}, {190, 270},
                       Colors::card, "rounded");
    deco(card.gameObject(), "OfferGlow" + std::to_string(k), Top, {0, -78}, {170, 140}, {1.0f, 0.8f, 0.2f, 0.25f}, "glow");
    // Bigger offers show a fuller stack of coins.
    const glm::vec2 stack[3] = {{24, -84}, {-24, -84}, {0, -96}};
    for (int c = 0; c < k && c < 3; ++c)
      deco(card.gameObject(), "OfferStack" + std::to_string(k) + "_" + std::to_string(c), Top, stack[c], {62, 62},
           {0.82f, 0.6f, 0.1f, 1}, "coin");
    image(card.gameObject(), "OfferIcon" + std::to_string(k), Top, {0, -74}, {78, 78}, Colors::gold, "coin");
    text(card.gameObject(), "OfferAmount" + std::to_string(k), std::to_string(amounts[k]), Center, {0, -14}, {170, 46}, 36,
         Colors::gold)
        .bold = true;
    deco(card.gameObject(), "OfferVideosPlate" + std::to_string(k), Bottom, {0, 36}, {166, 40}, Colors::track, "pill");
    deco(card.gameObject(), "OfferVideosIcon" + std::to_string(k), Bottom, {-62, 36}, {24, 24}, Colors::accent, "video")
        .preserveAspect = true;
    auto& vid = text(card.gameObject(), "OfferVideos" + std::to_string(k), "watch " + std::to_string(videos[k]) + " videos",
                     Bottom, {16, 36}, {124, 30}, 18, Colors::dim, engine::TextAlign::Left);
    vid.bestFit = true;
    vid.minFontSize = 12;
  }
  button(coins, "Back", "CLOSE", Bottom, {0, 48}, {220, 64}, Colors::blue, dispatch, "rounded");
  ctl.freeCoinsPanel = h(coins.transform().parent()->gameObject());
  ctl.freeCoinsPanel.get()->setActive(false);

  auto& unlock = modal(canvasObj, "UnlockPanel", {560, 320}, "BUY THIS CAR?", "cart");
  text(unlock, "UnlockQuestion", "It joins your garage for good.", Center, {0, 6}, {500, 40}, 26, Colors::dim);
  button(unlock, "UnlockYes", "BUY", Bottom, {-120, 56}, {210, 68}, Colors::green, call<Ctl>(ctl, [](Ctl& c) { c.UnlockYes(); }),
         "rounded");
  button(unlock, "UnlockNo", "NOT NOW", Bottom, {120, 56}, {210, 68}, Colors::red, call<Ctl>(ctl, [](Ctl& c) { c.UnlockNo(); }),
         "rounded");
  ctl.UnlockPanel = h(unlock.transform().parent()->gameObject());
  ctl.UnlockPanel.get()->setActive(false);

  auto& lockBox = modal(canvasObj, "lockPanel", {560, 320}, "NOT YET", "lock");
  text(lockBox, "Insufficient", "Insufficient Coins", Center, {0, 6}, {500, 44}, 30, Colors::gold).bold = true;
  button(lockBox, "LockOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.LockOk(); }), "rounded");
  ctl.lockPanel = h(lockBox.transform().parent()->gameObject());
  ctl.lockPanel.get()->setActive(false);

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
      {"Tap UPGRADE to make your car better.", Right, {-380, 130}, false},
      {"Tap the green button to drive this car.", BottomRight, {-330, 230}, false},
      {"Buy a SPEED upgrade.", Right, {-300, -180}, false},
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
  auto& ctlObj = rt.createObject("MainMenuController");
  auto& ctl = ctlObj.addComponent<Ctl>();
  ctl.price.assign(gs.price.begin(), gs.price.end());
  ctl.CarStars.assign(gs.CarStars.begin(), gs.CarStars.end());
  ctl.speed = gs.speed;

  auto& click = rt.createObject("ClickSound");
  auto& src = click.addComponent<engine::AudioSource>();
  if (auto* clips = rt.service<engine::AudioClips>()) src.clip = clips->get("click");
  ctl.sound = h(click);

  buildCarousel(rt, ctl, gs);
  auto& c = canvas(rt, "MainCanvas");
  buildMainView(c, ctl);
  buildGarageView(c, ctl, gs);
  buildPanels(c, ctl);
  buildHints(c, ctl);
}

}  // namespace game
