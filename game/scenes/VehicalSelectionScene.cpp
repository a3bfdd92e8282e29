// The standalone "VehicalSelection" screen: arrows through the ten cars, their
// stat panels, lock and price, the wallet, and the buy and lock panels.
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "game/camera/ShowroomFraming.h"
#include "game/garage/GarageCars.h"
#include "game/garage/VehicalSelection.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/GarageSettings.h"

namespace game {

namespace {
using namespace ui;
using menukit::call;
using Ctl = VehicalSelection;

// One turntable spot: every car parks on it and the chooser shows one at a time. Returns the camera.
engine::GameObject& buildShowcase(engine::Runtime& rt, Ctl& ctl) {
  // The floor and the cars are children of the stage, so they share its 35 degree turn. The camera
  // below is created without this parent and is not swung by it.
  auto& stage = rt.createObject("Showcase");
  stage.transform().setLocalEulerDegrees({0, 35.0f, 0});  // a three-quarter view: nose, flank and roof read
  auto& floor = rt.createObject("ShowcaseFloor", &stage.transform());
  engine::Material floorLook;
  floorLook.color = {0.2f, 0.22f, 0.26f};
  floor.addComponent<engine::MeshRenderer>(engine::makeCylinder(3.6f, 0.2f, 48), floorLook).castShadows = false;
  floor.transform().localPosition = {0, -0.1f, 0};
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    // Cars are parked and pushed in index order, so vehicalList[i] and properties[i] belong to the
    // same car. They all start inactive, which leaves the choice of the visible one to the
    // controller.
    auto& car = parkGarageCar(rt, i, stage.transform());
    car.setActive(false);
    ctl.vehicalList.push_back(car.handle());
  }
  auto& cam = rt.createObject("ShowcaseCamera");
  // Aimed a little left of the car, so the car sits right of the stat panel.
  const glm::vec3 eye{7.6f, 2.5f, 0.0f}, aim{0.0f, 0.5f, 1.45f};
  cam.transform().localPosition = eye;
  // quatLookAtLH takes a direction, not a target point, hence the subtraction and the normalising.
  // Here aim - eye is (-7.6, -2.0, 1.45), a view about 14.5 degrees downward. The up vector must
  // not be parallel to that direction.
  cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(aim - eye), {0, 1, 0});
  cam.addComponent<engine::Camera>().fieldOfView = 42.0f;
  lightShowroom(rt, "ShowcaseLight", cam.transform());

  return cam;
}

// Each car's stat panel: its name and three bars, shown one at a time left of the car.
void addStatPanels(engine::GameObject& c, Ctl& ctl, ShowroomFraming& framing,
                   const std::vector<engine::CarSpec>& cars) {
  // cars must hold at least kCars entries, because cars[i] below is read without a bounds check.
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& panel = image(c, "properties" + std::to_string(i), Left, {250, 30}, {420, 210}, {0.06f, 0.08f, 0.13f, 0.86f},
                        "rounded");
    auto& title = text(panel.gameObject(), "CarTitle" + std::to_string(i), cars[std::size_t(i)].name, Top, {0, -34},
                       {380, 46}, 34, Colors::accent);
    title.bold = true;
    title.bestFit = true;
    title.minFontSize = 20;
    deco(panel.gameObject(), "CarTitleRule" + std::to_string(i), Top, {0, -62}, {380, 2}, {1, 1, 1, 0.1f});
    const char* stats[3] = {"SPEED", "ACCELERATION", "HANDLING"};
    const char* icons[3] = {"lightning", "pedal", "wheel"};
    for (int s = 0; s < 3; ++s) {
      // Rows are measured down from the panel's top edge in steps of 38: speed at -96,
      // acceleration at -134 and handling at -172, all within the panel's height of 210.
      const float y = -96.0f - 38.0f * float(s);
      deco(panel.gameObject(), "StatIcon" + std::to_string(i) + "_" + std::to_string(s), TopLeft, {38, y}, {24, 24},
           Colors::accent, icons[s])
          .preserveAspect = true;
      auto& label = text(panel.gameObject(), "StatLabel" + std::to_string(i) + "_" + std::to_string(s), stats[s],
                         TopLeft, {128, y}, {150, 30}, 19, Colors::dim, engine::TextAlign::Left);
      label.bestFit = true;
      label.minFontSize = 13;
      // Later cars show fuller bars: index 0 gives 0.35 and index 9 gives 0.35 + 0.54 = 0.89. An
      // index of 11 would pass 1, so a longer car list needs a smaller step.
      bar(panel.gameObject(), "StatBar" + std::to_string(i) + "_" + std::to_string(s), TopLeft, {305, y}, {190, 14},
          Colors::track, Colors::accent, 0.35f + 0.06f * i);
    }
    panel.gameObject().setActive(false);
    // The panel goes into two lists with different jobs: properties is the controller's list by
    // car index, and browseLeft tells the framing what stands to the left of the car. Both keep
    // the same order as the loop.
    ctl.properties.push_back(panel.gameObject().handle());
    framing.browseLeft.push_back(panel.gameObject().handle());
  }
}

// The arrows through the cars, the lock badge, the price and "SELECT".
void addBuyControls(engine::GameObject& c, Ctl& ctl) {
  // The two arrows mirror each other about the centre, at x -190 and 190. Their object handles go
  // to the controller, so it can reach the buttons as well as receive their clicks.
  auto& left = iconButton(c, "leftArrow", "chevron_left", Center, {-190, -278}, {80, 80}, Colors::blue,
                          call<Ctl>(ctl, [](Ctl& v) { v.left(); }));
  ctl.leftArrow = left.gameObject().handle();
  auto& right = iconButton(c, "rightArow", "chevron_right", Center, {190, -278}, {80, 80}, Colors::blue,
                           call<Ctl>(ctl, [](Ctl& v) { v.right(); }));
  ctl.rightArow = right.gameObject().handle();

  ctl._lock = menukit::lockBadge(c).handle();
  // The price label and the price text start hidden, the text also empty. The controller keeps the
  // label as an object handle but the price as a handle to its Text component, through which the
  // string can be written.
  auto& label = text(c, "priceLabel", "PRICE", Bottom, {0, 100}, {220, 30}, 20, Colors::dim);
  label.bold = true;
  label.gameObject().setActive(false);
  ctl.priceLabel = label.gameObject().handle();
  auto& price = text(c, "priceText", "", Bottom, {0, 62}, {260, 46}, 40, Colors::gold);
  price.bold = true;
  price.gameObject().setActive(false);
  ctl.priceText = engine::handleTo(&price);
  button(c, "BuyVehical", "SELECT", BottomRight, {-150, 64}, {240, 96}, Colors::green,
         call<Ctl>(ctl, [](Ctl& v) { v.BuyVehical(); }), "rounded");
}

// The buy question and the "not yet" notice.
void addBuyPanels(engine::GameObject& c, Ctl& ctl) {
  auto& unlock = menukit::modal(c, "UnlockPanel", {560, 320}, "BUY THIS CAR?", "cart");
  text(unlock, "UnlockQuestion", "It joins your garage for good.", Center, {0, 6}, {500, 40}, 26, Colors::dim);
  button(unlock, "UnlockYes", "BUY", Bottom, {-120, 56}, {210, 68}, Colors::green,
         call<Ctl>(ctl, [](Ctl& v) { v.UnlockYes(); }), "rounded");
  button(unlock, "UnlockNo", "NOT NOW", Bottom, {120, 56}, {210, 68}, Colors::red,
         call<Ctl>(ctl, [](Ctl& v) { v.UnlockNo(); }), "rounded");
  // modal returns the box that takes the contents, while the object to show and hide is that box's
  // parent. Keeping a handle to the box instead would switch only the box and leave the parent
  // active.
  ctl.UnlockPanel = unlock.transform().parent()->gameObject().handle();
  // The handle is dereferenced without a check because its object was made just above. Hiding
  // comes last, after the question and both buttons are in place.
  ctl.UnlockPanel.get()->setActive(false);
  auto& lockBox = menukit::modal(c, "lockPanel", {560, 320}, "NOT YET", "lock");
  text(lockBox, "Insufficient", "Insufficient Coins", Center, {0, 6}, {500, 44}, 30, Colors::gold).bold = true;
  button(lockBox, "LockOk", "OK", Bottom, {0, 56}, {210, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& v) { v.LockOk(); }),
         "rounded");
  // Same arrangement as UnlockPanel: contents go into the box, and the handle is to its parent.
  ctl.lockPanel = lockBox.transform().parent()->gameObject().handle();
  ctl.lockPanel.get()->setActive(false);
}

}  // namespace

// The order of the steps matters. The controller is made first because the helpers fill its lists
// and bind buttons to it, the showcase comes before the framing because it supplies the camera and
// the cars, and the stat panels come after the framing because they add themselves to it.
void buildVehicalSelectionScene(engine::Runtime& rt) {
  const GarageSettings& gs = garageSettings(rt);
  const auto& cars = garageCars(rt).cars;

  auto& ctlObj = rt.createObject("VehicalSelection");
  auto& ctl = ctlObj.addComponent<Ctl>();
  auto& music = ctlObj.addComponent<engine::AudioSource>();
  music.loop = true;
  auto& click = rt.createObject("SoundPlay");
  auto& clickSrc = click.addComponent<engine::AudioSource>();
  // Both clips depend on the optional AudioClips service; without it the two sources exist but are
  // given no clip.
  if (auto* clips = rt.service<engine::AudioClips>()) {
    music.clip = clips->get("menuMusic");
    clickSrc.clip = clips->get("click");
  }
  ctl.SoundPlay = click.handle();
  // Copies the prices into the controller's own list, in settings order, so price[i] must describe
  // the same car as vehicalList[i].
  ctl.price.assign(gs.price.begin(), gs.price.end());

  auto& cam = buildShowcase(rt, ctl);

  auto& c = canvas(rt, "VehicalCanvas");
  auto& topShade = band(c, "TopShade", true, 0, 100, {0.02f, 0.03f, 0.07f, 0.62f});
  auto& bottomShade = band(c, "BottomShade", false, 0, 128, {0.02f, 0.03f, 0.07f, 0.62f});
  // The car shown stands clear of the stat panel and the bands, whatever the window's shape.
  auto& framing = cam.addComponent<ShowroomFraming>();
  framing.browse = c.handle();
  framing.browseTop.push_back(topShade.gameObject().handle());
  framing.browseBottom.push_back(bottomShade.gameObject().handle());
  // Read only after buildShowcase has filled the list; any earlier it would be empty and no car
  // would be framed.
  framing.subjects = ctl.vehicalList;
  iconButton(c, "Back", "back", TopLeft, {60, -50}, {68, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& v) { v.Back(); }),
             false);
  auto& wallet = image(c, "WalletPill", TopLeft, {230, -50}, {200, 54}, {0.02f, 0.03f, 0.07f, 0.72f}, "pill");
  // The icon is decoration, so it is taken out of pointer hit tests.
  image(wallet.gameObject(), "WalletIcon", Left, {27, 0}, {38, 38}, Colors::gold, "coin").raycastTarget = false;
  auto& coins = text(wallet.gameObject(), "totalCoins", "0", Left, {120, 0}, {140, 44}, 28, Colors::white,
                     engine::TextAlign::Left);
  coins.bold = true;
  // The text starts as "0" and is updated through this handle.
  ctl.totalCoins = engine::handleTo(&coins);

  // Needs both the controller and the framing, since each panel is added to a list in each.
  addStatPanels(c, ctl, framing, cars);
  addBuyControls(c, ctl);
  addBuyPanels(c, ctl);
}

}  // namespace game
