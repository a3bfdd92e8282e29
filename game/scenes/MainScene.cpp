// The "Main" scene: the main view and the garage view on one canvas, the 3D
// carousel of the ten cars with its turntable camera, the settings, exit and
// free-coin panels, the tutorial hints and the garage's loading overlay.
#include <array>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "game/flow/Loading_Garage.h"
#include "game/garage/GarageSettings.h"
#include "game/menus/MainMenuController.h"
#include "game/race/CameraMove.h"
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

// Our ten cars, in garage order; their looks are stand-ins until the car templates land.
struct CarLook {
  const char* name;
  glm::vec3 paint;
};
constexpr std::array<CarLook, GarageSettings::kCars> kCars{{
    {"Sparrow", {0.85f, 0.85f, 0.88f}},
    {"Vireo", {0.2f, 0.45f, 0.9f}},
    {"Kestrel", {0.9f, 0.2f, 0.15f}},
    {"Marlin", {0.1f, 0.6f, 0.55f}},
    {"Tundra", {0.95f, 0.95f, 0.98f}},
    {"Raptor", {0.95f, 0.55f, 0.05f}},
    {"Halcyon", {0.55f, 0.2f, 0.75f}},
    {"Nimbus", {0.15f, 0.15f, 0.18f}},
    {"Vortex", {0.95f, 0.8f, 0.1f}},
    {"Zenith", {0.75f, 0.05f, 0.3f}},
}};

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
    // Plain objects named after the cars; the drivable car's model replaces the boxes later.
    auto& car = rt.createObject(kCars[i].name, &carousel.transform());
    // Car i sits where the carousel's target for it brings it to the turntable.
    car.transform().localPosition = {0, 0, -gs.carouselZ[std::size_t(i)]};
    auto& body = rt.createObject(std::string(kCars[i].name) + "Body", &car.transform());
    body.addComponent<engine::MeshRenderer>(engine::makeBox({1.9f, 0.7f, 4.3f}), mat(kCars[i].paint));
    body.transform().localPosition = {0, 0.65f, 0};
    auto& cabin = rt.createObject(std::string(kCars[i].name) + "Cabin", &car.transform());
    cabin.addComponent<engine::MeshRenderer>(engine::makeBox({1.6f, 0.55f, 2.0f}),
                                             mat({0.08f, 0.1f, 0.14f}));
    cabin.transform().localPosition = {0, 1.25f, -0.3f};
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

  auto& sun = rt.createObject("GarageLight");
  sun.transform().setLocalEulerDegrees({50.0f, -30.0f, 0.0f});
  sun.addComponent<engine::DirectionalLight>().intensity = 1.1f;
}

engine::Image& statRow(engine::GameObject& panel, const std::string& name, const std::string& label, float y) {
  text(panel, name + "Label", label, TopLeft, {100, y}, {170, 30}, 20, {0.8f, 0.85f, 0.95f, 1}, engine::TextAlign::Left);
  return bar(panel, name, TopLeft, {250, y}, {180, 14}, kTrack, Colors::accent, 0.0f);
}

void buildMainView(engine::GameObject& canvasObj, Ctl& ctl) {
  auto& bg = fill(canvasObj, "MainBg");
  ctl.MainBg = h(bg);
  image(bg, "MainTopShade", Top, {0, -90}, {1280, 180}, {0.02f, 0.03f, 0.06f, 0.85f}, "gradient").raycastTarget = false;
  image(bg, "MainBottomShade", Bottom, {0, 110}, {1280, 220}, {0.02f, 0.03f, 0.06f, 0.85f}, "gradient").raycastTarget = false;
  auto totals = menukit::totalsBar(bg, "coinsText", "scoreText", "StarText");
  ctl.coinsText = h(*totals.coins);
  ctl.scoreText = h(*totals.score);
  ctl.StarText = h(*totals.stars);
  auto& title = text(bg, "Title", "STUNTLINE", Top, {0, -150}, {900, 110}, 96, Colors::accent);
  title.bold = true;

  auto dispatch = menukit::dispatch(ctl);
  button(bg, "FreeCoins", "FREE COINS", TopRight, {-350, -50}, {230, 64}, Colors::gold, dispatch, "rounded");
  button(bg, "Setting", "", TopRight, {-170, -50}, {72, 72}, Colors::blue, dispatch, "gear");
  button(bg, "Exit", "", TopRight, {-70, -50}, {72, 72}, Colors::red, dispatch, "close");
  button(bg, "Play", "PLAY", Bottom, {0, 120}, {380, 120}, Colors::green, dispatch, "rounded");
  button(bg, "Achievement", "", BottomLeft, {80, 80}, {90, 90}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.Achievement(); }),
         "trophy");
  button(bg, "LeaderBoard", "", BottomLeft, {190, 80}, {90, 90}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.LeaderBoard(); }),
         "leaderboard");
  text(bg, "DragHint", "drag to turn the car", Bottom, {0, 210}, {500, 30}, 22, {0.75f, 0.8f, 0.9f, 1});
}

void buildGarageView(engine::GameObject& canvasObj, Ctl& ctl, const GarageSettings& gs) {
  auto& bg = fill(canvasObj, "CarBg");
  ctl.CarBg = h(bg);
  image(bg, "GarageTopShade", Top, {0, -80}, {1280, 160}, {0.02f, 0.03f, 0.06f, 0.8f}, "gradient").raycastTarget = false;
  image(bg, "GarageBottomShade", Bottom, {0, 100}, {1280, 200}, {0.02f, 0.03f, 0.06f, 0.85f}, "gradient").raycastTarget = false;

  auto& back = button(bg, "simpleExit", "", TopLeft, {60, -50}, {72, 72}, Colors::blue,
                      call<Ctl>(ctl, [](Ctl& c) { c.Back(); }), "back");
  ctl.simpleExit = h(back.gameObject());
  auto totals = menukit::totalsBar(bg, "totalCoins", "totalCarSoretext", "totalStarText", 120);
  ctl.totalCoins = h(*totals.coins);
  ctl.totalCarSoretext = h(*totals.score);
  ctl.totalStarText = h(*totals.stars);

  // Name plates (hidden while the upgrade view is open).
  auto& plates = node(bg, "CarNamePlates", Top, {0, -140}, {700, 70});
  ctl.upgradeHide = h(plates);
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& t = text(plates, "CarName" + std::to_string(i), kCars[i].name, Center, {0, 0}, {700, 70}, 54, Colors::white);
    t.bold = true;
    t.gameObject().setActive(false);
    ctl.CarsNames.push_back(h(t.gameObject()));
  }

  // Stat panels.
  auto& property = node(bg, "property", Left, {240, 40}, {440, 230});
  ctl.property = h(property);
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& panel = image(property, "Stats" + std::to_string(i), Center, {0, 0}, {440, 230}, Colors::panel, "rounded");
    text(panel.gameObject(), "StatsTitle" + std::to_string(i), "PERFORMANCE", Top, {0, -30}, {400, 36}, 26, Colors::accent)
        .bold = true;
    ctl.speedProperty.push_back(h(statRow(panel.gameObject(), "SpeedBar" + std::to_string(i), "SPEED", -80)));
    ctl.nitroProperty.push_back(h(statRow(panel.gameObject(), "NitroBar" + std::to_string(i), "NITRO", -118)));
    ctl.accelProperty.push_back(h(statRow(panel.gameObject(), "AccelBar" + std::to_string(i), "ACCELERATION", -156)));
    ctl.strProperty.push_back(h(statRow(panel.gameObject(), "SteeringBar" + std::to_string(i), "HANDLING", -194)));
    panel.gameObject().setActive(false);
    ctl.properties.push_back(h(panel.gameObject()));
  }
  property.setActive(false);

  auto& lock = image(bg, "_lock", Center, {0, 60}, {96, 96}, {1, 1, 1, 0.9f}, "lock");
  lock.raycastTarget = false;
  text(lock.gameObject(), "LockText", "LOCKED", Bottom, {0, -24}, {200, 34}, 26, Colors::white).bold = true;
  lock.gameObject().setActive(false);
  ctl._lock = h(lock.gameObject());

  // Browsing, price and confirm: hidden while the upgrade view is open.
  auto& browse = fill(bg, "disableonUpgrade");
  ctl.disableonUpgrade = h(browse);
  auto& viewport = image(browse, "CarStrip", BottomLeft, {510, 62}, {980, 104}, Colors::shade, "rounded");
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
                     {slot - 12, 80}, {0.2f, 0.23f, 0.3f, 1},
                     call<Ctl>(ctl, [i, z, x](Ctl& c) {
                       c.right(i);
                       c.CarContainer_Mover(z);
                       c.CointainerPos(x);
                     }),
                     "rounded");
    auto& mark = image(b.gameObject(), "highlighter" + std::to_string(i), Bottom, {0, -6}, {slot - 30, 8}, Colors::gold);
    mark.raycastTarget = false;
    mark.gameObject().setActive(false);
    ctl.highlighter.push_back(h(mark.gameObject()));
  }

  auto& label = text(browse, "priceLabel", "PRICE", BottomRight, {-150, 210}, {220, 30}, 22, {0.8f, 0.85f, 0.95f, 1});
  label.gameObject().setActive(false);
  ctl.priceLabel = h(label.gameObject());
  auto& price = text(browse, "priceText", "", BottomRight, {-150, 172}, {220, 46}, 40, Colors::gold);
  price.bold = true;
  price.gameObject().setActive(false);
  ctl.priceText = h(price);
  auto& starBox = node(browse, "CarStar", BottomRight, {-150, 180}, {220, 70});
  image(starBox, "CarStarIcon", Left, {30, 0}, {44, 44}, Colors::gold, "star").raycastTarget = false;
  auto& starPrice = text(starBox, "CarStarText", "", Left, {120, 6}, {130, 46}, 40, Colors::gold);
  starPrice.bold = true;
  text(starBox, "CarStarLabel", "STARS", Left, {120, -26}, {130, 24}, 18, {0.8f, 0.85f, 0.95f, 1});
  starBox.setActive(false);
  ctl.CarStar = h(starBox);
  ctl.CarStarText = h(starPrice);

  // The confirm button's two faces are icons on a plate: go on with an owned car, buy another.
  ctl.nextSprite = "play";
  ctl.buySprite = "cart";
  auto& plate = image(browse, "nextbtnPlate", BottomRight, {-150, 62}, {240, 104}, Colors::green, "rounded");
  plate.raycastTarget = false;
  auto& next = button(browse, "nextbtn", "", BottomRight, {-150, 62}, {240, 104}, Colors::white,
                      call<Ctl>(ctl, [](Ctl& c) { c.BuyVehical(); }), ctl.nextSprite);
  next.targetGraphic.get()->preserveAspect = true;
  ctl.nextbtn = next.targetGraphic;

  auto& up = button(bg, "Upgrade", "UPGRADE", Right, {-150, 20}, {240, 80}, Colors::accent, menukit::dispatch(ctl), "rounded");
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

  auto& settings = modal(canvasObj, "SettingPanel", {640, 480}, "SETTINGS");
  auto& settingsRoot = settings.transform().parent()->gameObject();
  ctl._settingPanel = h(settingsRoot);
  auto slider = [&](const std::string& name, const std::string& label, float y, std::function<void(Ctl&)> fn) {
    text(settings, name + "Label", label, TopLeft, {120, y}, {200, 40}, 28, Colors::white, engine::TextAlign::Left);
    auto& track = image(settings, name, TopLeft, {400, y}, {360, 20}, kTrack, "rounded");
    auto& s = track.gameObject().addComponent<engine::Slider>();
    s.targetGraphic = h(track);
    engine::Handle<Ctl> hc = engine::handleTo(&ctl);
    s.onValueChanged.push_back([hc, fn](float) {
      if (Ctl* c = hc.get()) fn(*c);
    });
    return &s;
  };
  ctl._musicSlider = h(*slider("_musicSlider", "MUSIC", -130, [](Ctl& c) { c.MusicSlider(); }));
  ctl._SoundSlider = h(*slider("_SoundSlider", "SOUND", -200, [](Ctl& c) { c.SoundSlider(); }));
  text(settings, "QualityLabel", "GRAPHICS", TopLeft, {120, -280}, {200, 40}, 28, Colors::white, engine::TextAlign::Left);
  button(settings, "QualityDown", "", TopLeft, {300, -280}, {56, 56}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.quality1(); }),
         "arrow_left");
  button(settings, "QualityUp", "", TopLeft, {540, -280}, {56, 56}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.quality(); }),
         "arrow_right");
  const char* levels[3] = {"LOW", "MEDIUM", "HIGH"};
  for (int q = 0; q < 3; ++q) {
    auto& t = text(settings, std::string("Quality") + levels[q], levels[q], TopLeft, {420, -280}, {180, 44}, 30, Colors::gold);
    t.bold = true;
    t.gameObject().setActive(false);
    ctl.lowHigh.push_back(h(t.gameObject()));
  }
  button(settings, "SettingExit", "DONE", Bottom, {0, 60}, {220, 70}, Colors::green, dispatch, "rounded");
  settingsRoot.setActive(false);

  auto& exitBox = modal(canvasObj, "ExitPanel", {560, 300}, "LEAVE THE GAME?");
  text(exitBox, "ExitQuestion", "Your progress is saved.", Center, {0, 10}, {500, 40}, 28);
  button(exitBox, "Yes", "YES", Bottom, {-120, 60}, {200, 70}, Colors::red, dispatch, "rounded");
  button(exitBox, "No", "NO", Bottom, {120, 60}, {200, 70}, Colors::green, dispatch, "rounded");
  ctl._exitPanel = h(exitBox.transform().parent()->gameObject());
  ctl._exitPanel.get()->setActive(false);

  auto& coins = modal(canvasObj, "freeCoinsPanel", {900, 520}, "FREE COINS");
  const int amounts[4] = {2000, 5000, 10000, 20000};
  const int videos[4] = {2, 4, 6, 10};
  for (int k = 0; k < 4; ++k) {
    auto& card = image(coins, "Offer" + std::to_string(amounts[k]), Center, {-315.0f + 210.0f * k, 10}, {190, 280},
                       {0.16f, 0.19f, 0.26f, 1}, "rounded");
    image(card.gameObject(), "OfferIcon" + std::to_string(k), Top, {0, -70}, {80, 80}, Colors::gold, "coin");
    text(card.gameObject(), "OfferAmount" + std::to_string(k), std::to_string(amounts[k]), Center, {0, -10}, {180, 46}, 36,
         Colors::gold)
        .bold = true;
    text(card.gameObject(), "OfferVideos" + std::to_string(k), "watch " + std::to_string(videos[k]) + " videos", Bottom,
         {0, 40}, {180, 30}, 20);
  }
  button(coins, "Back", "CLOSE", Bottom, {0, 55}, {220, 66}, Colors::blue, dispatch, "rounded");
  ctl.freeCoinsPanel = h(coins.transform().parent()->gameObject());
  ctl.freeCoinsPanel.get()->setActive(false);

  auto& unlock = modal(canvasObj, "UnlockPanel", {560, 300}, "BUY THIS CAR?");
  text(unlock, "UnlockQuestion", "It joins your garage for good.", Center, {0, 10}, {500, 40}, 28);
  button(unlock, "UnlockYes", "BUY", Bottom, {-120, 60}, {200, 70}, Colors::green, call<Ctl>(ctl, [](Ctl& c) { c.UnlockYes(); }),
         "rounded");
  button(unlock, "UnlockNo", "NOT NOW", Bottom, {120, 60}, {200, 70}, Colors::red, call<Ctl>(ctl, [](Ctl& c) { c.UnlockNo(); }),
         "rounded");
  ctl.UnlockPanel = h(unlock.transform().parent()->gameObject());
  ctl.UnlockPanel.get()->setActive(false);

  auto& lockBox = modal(canvasObj, "lockPanel", {560, 300}, "NOT YET");
  text(lockBox, "Insufficient", "Insufficient Coins", Center, {0, 10}, {500, 44}, 32, Colors::gold).bold = true;
  button(lockBox, "LockOk", "OK", Bottom, {0, 60}, {200, 70}, Colors::blue, call<Ctl>(ctl, [](Ctl& c) { c.LockOk(); }), "rounded");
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
