/*
 * Builds the free map's overlay once, on a canvas of its own, and wires it to the controller in
 * both directions. The controller gets handles to the timer text, the reward text and the three
 * panel roots, and the buttons call back into it. Each panel is built active, its root handed
 * over, and then switched off, so at the end only the countdown is left showing.
 */
#include "game/scenes/FreeModePanels.h"

#include <string>

#include "engine/ui/Widgets.h"
#include "game/ads/BannerClearance.h"
#include "game/freedrive/freeModeController.h"
#include "game/scenes/LevelSceneParts.h"
#include "game/scenes/MenuKit.h"
#include "game/ui/UiKit.h"

namespace game::freemode {

namespace {
using namespace ui;
using Ctl = freeModeController;
using levelscene::h;

// Climbs from the object `modal` returned, itself included, to the nearest one called `name`, so
// handles and `setActive` act on the whole panel. With no match it quietly returns `panel`, so the
// name must equal the one given to `modal`.
engine::GameObject& rootOf(engine::GameObject& panel, const std::string& name) {
  for (engine::Transform* t = &panel.transform(); t; t = t->parent())
    if (t->gameObject().name() == name) return t->gameObject();
  return panel;
}
}  // namespace

void buildPanels(engine::Runtime& rt, Ctl& ctl) {
  // The countdown and the panels step out of a top banner's strip while one shows.
  auto& c = fill(canvas(rt, "FreeModeCanvas", 3), "FreeModePanelsArea");
  c.addComponent<Tessiro::BannerClearance>();
  const auto click = menukit::dispatch(ctl);

  // The countdown, top centre, with the gift it leads to.
  auto& bar = image(c, "TimerBar", Top, {0, -44}, {300, 70}, {0.02f, 0.03f, 0.07f, 0.6f}, "rounded");
  bar.raycastTarget = false;
  deco(bar.gameObject(), "TimerGift", Center, {-95, 0}, {44, 44}, Colors::accent, "gift").preserveAspect = true;
  auto& timer = text(bar.gameObject(), "TimerText", "0 : 00", Center, {25, 0}, {200, 54}, 40, Colors::white);
  timer.bold = true;
  ctl.TimerText = h(timer);

  auto& girl = menukit::modal(c, "girlPanel", {600, 380}, "A GIFT HAS LANDED!", "gift");
  text(girl, "girlMessage", "A gift box is waiting somewhere on the map. Follow the golden beam!", Center, {0, 30},
       {520, 80}, 24, Colors::dim);
  button(girl, "girlOk", "LET'S GO", Center, {0, -100}, {300, 84}, Colors::green,
         menukit::call<Ctl>(ctl, [](Ctl& m) { m.girlOk(); }), "pill");
  ctl.girlPanel = h(rootOf(girl, "girlPanel"));
  // A notice, not a wall: the slow-motion world stays in reach, and so does the pause button.
  rootOf(girl, "girlPanel").getComponent<engine::Image>()->raycastTarget = false;
  rootOf(girl, "girlPanel").setActive(false);

  auto& reward = menukit::modal(c, "rewardPanel", {640, 380}, "GIFT OPENED", "trophy");
  auto& msg = text(reward, "rewardText", "", Center, {0, 30}, {580, 80}, 28, Colors::gold);
  // The text starts empty and its length can vary: best fit may shrink it from 28, but not below
  // 18, to stay in the 580 by 80 box.
  msg.bold = true;
  msg.bestFit = true;
  msg.minFontSize = 18;
  ctl.rewardText = h(msg);
  button(reward, "RewardOK", "COLLECT", Center, {0, -100}, {300, 84}, Colors::green,
         menukit::call<Ctl>(ctl, [](Ctl& m) { m.RewardOK(); }), "pill");
  ctl.rewardPanel = h(rootOf(reward, "rewardPanel"));
  rootOf(reward, "rewardPanel").setActive(false);

  auto& pause = menukit::modal(c, "pausPanel", {560, 360}, "PAUSED", "pause");
  // The three buttons centred in the room under the header.
  button(pause, "Resume", "RESUME", Center, {0, 0}, {360, 84}, Colors::green, click, "pill");
  // With centres at -95 and 95 and widths of 180, the pair spans -185 to -5 and 5 to 185, leaving
  // a gap of 10.
  button(pause, "Restart", "RESTART", Center, {-95, -100}, {180, 70}, Colors::blue, click, "pill");
  button(pause, "Home", "HOME", Center, {95, -100}, {180, 70}, Colors::blue, click, "pill");
  ctl.pausPanel = h(rootOf(pause, "pausPanel"));
  rootOf(pause, "pausPanel").setActive(false);
}

}  // namespace game::freemode
