// The standalone "VehicalSelection" screen: arrows through the ten cars, their
// stat panels, lock and price, the wallet, and the buy and lock panels.
#include <array>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "game/garage/GarageSettings.h"
#include "game/garage/VehicalSelection.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"

namespace game {

void buildVehicalSelectionScene(engine::Runtime& rt) {
  using namespace ui;
  using menukit::call;
  using Ctl = VehicalSelection;
  const GarageSettings& gs = garageSettings();
  static constexpr std::array<const char*, GarageSettings::kCars> kNames = {
      "Sparrow", "Vireo", "Kestrel", "Marlin", "Tundra", "Raptor", "Halcyon", "Nimbus", "Vortex", "Zenith"};

  auto& ctlObj = rt.createObject("VehicalSelection");
  auto& ctl = ctlObj.addComponent<Ctl>();
  auto& music = ctlObj.addComponent<engine::AudioSource>();
  music.loop = true;
  auto& click = rt.createObject("SoundPlay");
  auto& clickSrc = click.addComponent<engine::AudioSource>();
  if (auto* clips = rt.service<engine::AudioClips>()) {
    music.clip = clips->get("menuMusic");
    clickSrc.clip = clips->get("click");
  }
  ctl.SoundPlay = click.handle();
  ctl.price.assign(gs.price.begin(), gs.price.end());

  auto& stage = rt.createObject("Showcase");
  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& car = rt.createObject(kNames[std::size_t(i)], &stage.transform());
    car.addComponent<engine::MeshRenderer>(engine::makeBox({1.9f, 0.7f, 4.3f}),
                                           [&] {
                                             engine::Material m;
                                             m.color = {0.3f + 0.07f * float(i), 0.4f, 0.9f - 0.07f * float(i)};
                                             return m;
                                           }());
    car.transform().localPosition = {0, 0.65f, 0};
    car.setActive(false);
    ctl.vehicalList.push_back(car.handle());
  }
  auto& cam = rt.createObject("ShowcaseCamera");
  cam.transform().localPosition = {7.5f, 2.2f, 0.0f};
  cam.transform().setLocalEulerDegrees({10.0f, -90.0f, 0.0f});
  cam.addComponent<engine::Camera>();

  auto& c = canvas(rt, "VehicalCanvas");
  image(c, "TopShade", Top, {0, -80}, {1280, 160}, {0.02f, 0.03f, 0.06f, 0.8f}, "gradient").raycastTarget = false;
  button(c, "Back", "", TopLeft, {60, -50}, {72, 72}, Colors::blue, call<Ctl>(ctl, [](Ctl& v) { v.Back(); }), "back");
  auto& wallet = image(c, "WalletPill", TopLeft, {260, -50}, {220, 54}, Colors::shade, "rounded");
  image(wallet.gameObject(), "WalletIcon", Left, {27, 0}, {40, 40}, Colors::gold, "coin");
  auto& coins = text(wallet.gameObject(), "totalCoins", "0", Left, {120, 0}, {140, 44}, 28, Colors::white,
                     engine::TextAlign::Left);
  coins.bold = true;
  ctl.totalCoins = engine::handleTo(&coins);

  for (int i = 0; i < GarageSettings::kCars; ++i) {
    auto& panel = image(c, "properties" + std::to_string(i), Left, {240, 40}, {420, 200}, Colors::panel, "rounded");
    text(panel.gameObject(), "CarTitle" + std::to_string(i), kNames[std::size_t(i)], Top, {0, -36}, {380, 46}, 36,
         Colors::accent)
        .bold = true;
    const char* stats[3] = {"SPEED", "ACCELERATION", "HANDLING"};
    for (int s = 0; s < 3; ++s) {
      text(panel.gameObject(), "StatLabel" + std::to_string(i) + "_" + std::to_string(s), stats[s], TopLeft,
           {100, -90.0f - 36.0f * s}, {170, 30}, 20, {0.8f, 0.85f, 0.95f, 1}, engine::TextAlign::Left);
      bar(panel.gameObject(), "StatBar" + std::to_string(i) + "_" + std::to_string(s), TopLeft, {280, -90.0f - 36.0f * s},
          {200, 14}, {0.15f, 0.17f, 0.22f, 1}, Colors::accent, 0.35f + 0.06f * i);
    }
    panel.gameObject().setActive(false);
    ctl.properties.push_back(panel.gameObject().handle());
  }

  auto& left = button(c, "leftArrow", "", Left, {90, -40}, {90, 120}, Colors::blue, call<Ctl>(ctl, [](Ctl& v) { v.left(); }),
                      "arrow_left");
  ctl.leftArrow = left.gameObject().handle();
  auto& right = button(c, "rightArow", "", Right, {-90, -40}, {90, 120}, Colors::blue,
                       call<Ctl>(ctl, [](Ctl& v) { v.right(); }), "arrow_right");
  ctl.rightArow = right.gameObject().handle();

  auto& lock = image(c, "_lock", Center, {0, 60}, {96, 96}, {1, 1, 1, 0.9f}, "lock");
  lock.raycastTarget = false;
  lock.gameObject().setActive(false);
  ctl._lock = lock.gameObject().handle();
  auto& label = text(c, "priceLabel", "PRICE", Bottom, {0, 190}, {220, 30}, 22, {0.8f, 0.85f, 0.95f, 1});
  label.gameObject().setActive(false);
  ctl.priceLabel = label.gameObject().handle();
  auto& price = text(c, "priceText", "", Bottom, {0, 150}, {260, 46}, 40, Colors::gold);
  price.bold = true;
  price.gameObject().setActive(false);
  ctl.priceText = engine::handleTo(&price);
  button(c, "BuyVehical", "SELECT", BottomRight, {-150, 70}, {240, 100}, Colors::green,
         call<Ctl>(ctl, [](Ctl& v) { v.BuyVehical(); }), "rounded");

  auto& unlock = menukit::modal(c, "UnlockPanel", {560, 300}, "BUY THIS CAR?");
  button(unlock, "UnlockYes", "BUY", Bottom, {-120, 60}, {200, 70}, Colors::green,
         call<Ctl>(ctl, [](Ctl& v) { v.UnlockYes(); }), "rounded");
  button(unlock, "UnlockNo", "NOT NOW", Bottom, {120, 60}, {200, 70}, Colors::red,
         call<Ctl>(ctl, [](Ctl& v) { v.UnlockNo(); }), "rounded");
  ctl.UnlockPanel = unlock.transform().parent()->gameObject().handle();
  ctl.UnlockPanel.get()->setActive(false);
  auto& lockBox = menukit::modal(c, "lockPanel", {560, 300}, "NOT YET");
  text(lockBox, "Insufficient", "Insufficient Coins", Center, {0, 10}, {500, 44}, 32, Colors::gold).bold = true;
  button(lockBox, "LockOk", "OK", Bottom, {0, 60}, {200, 70}, Colors::blue, call<Ctl>(ctl, [](Ctl& v) { v.LockOk(); }),
         "rounded");
  ctl.lockPanel = lockBox.transform().parent()->gameObject().handle();
  ctl.lockPanel.get()->setActive(false);
}

}  // namespace game
