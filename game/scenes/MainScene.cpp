// The "Main" scene: the main view and the garage view on one canvas, the 3D
// carousel of the ten cars with its turntable camera, the upgrade view (each
// car's upgrade panel and paint picker), the settings, exit, free-coin and
// purchase panels, the tutorial hints and the garage's loading overlay.
#include "game/scenes/MainSceneParts.h"

namespace game {
namespace mainscene {
namespace {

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
        paint.parts = carPaintParts(car, garageCar(rt, i));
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
  int v = prefs(rt).get(keys::vehical);
  turn.target = ctl.vehicalList[std::size_t(v >= 0 && v < GarageSettings::kCars ? v : 0)];

  lightShowroom(rt, "GarageLight", cam.transform());
  return cam.addComponent<ShowroomFraming>();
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

// A translucent bar behind a row of controls and a soft edge toward the 3D view, made
// of fading strips (the sprites have no alpha ramp), spanning any window width.
void scrim(engine::GameObject& parent, const std::string& name, bool top, float depth, float alpha) {
  band(parent, name, top, 0, depth, {0.02f, 0.03f, 0.07f, alpha});
  constexpr int kSteps = 16;
  for (int k = 0; k < kSteps; ++k)
    band(parent, name + "Fade" + std::to_string(k), top, depth + 3.5f * float(k), 3.5f,
         {0.02f, 0.03f, 0.07f, alpha * float(kSteps - k) / float(kSteps + 1)});
}

}  // namespace mainscene

void buildMainScene(engine::Runtime& rt) {
  using namespace mainscene;
  const GarageSettings& gs = garageSettings(rt);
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
