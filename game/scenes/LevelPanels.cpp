// The level's panels: pause, fail and revive, level complete with its claim row, the rating
// and unlock prompts, the totals bar, the hints and the loading overlay.
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/ads/BannerClearance.h"
#include "game/camera/ChaseClearance.h"
#include "game/dressing/CarEffects.h"
#include "game/dressing/LevelDressing.h"
#include "game/dressing/ObstacleMover.h"
#include "game/dressing/SceneCameraRotator.h"
#include "game/flow/LoadingScript.h"
#include "game/flow/SceneNames.h"
#include "game/garage/GarageCars.h"
#include "game/race/AdTimeFreeze.h"
#include "game/race/BoostPad.h"
#include "game/race/Booster.h"
#include "game/race/DrivingHud.h"
#include "game/race/FocusPause.h"
#include "game/race/GamePlayController.h"
#include "game/race/Keycaps.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelKeys.h"
#include "game/race/LevelPlayerDriver.h"
#include "game/race/LevelTrack.h"
#include "game/race/NosRotator.h"
#include "game/race/PanelPulse.h"
#include "game/race/RoadRecovery.h"
#include "game/race/SpeedBracker.h"
#include "game/race/SteeringWheel.h"
#include "game/race/StuntEnabler.h"
#include "game/race/playercontroller.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayRecorder.h"
#include "game/scenes/DrivingCanvas.h"
#include "game/scenes/LevelSceneParts.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/RefusedNotice.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/track/Track.h"
#include "game/track/UserLevels.h"

namespace game::levelscene {

namespace {
using namespace ui;
using Ctl = GamePlayController;

// Moves the upper bar's stars pill from 500..700 px to 800..1000 px, mirroring the score pill.
constexpr float kStarsPillShift = 300.0f;

engine::GameObject& panelRoot(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                              const std::string& title, const std::string& icon) {
  auto& panel = menukit::modal(parent, name, size, title, icon);
  return panel;
}

engine::GameObject& rootOf(engine::GameObject& panel, const std::string& name) {
  for (engine::Transform* t = &panel.transform(); t; t = t->parent())
    if (t->gameObject().name() == name) return t->gameObject();
  return panel;
}

using Click = std::function<void(engine::Button&)>;

void pauseAndFailPanels(engine::GameObject& c, Ctl& ctl, const Click& click) {
  // Pause.
  auto& pause = panelRoot(c, "pausPanel", {560, 360}, "PAUSED", "pause");
  // The three buttons centred in the room under the header.
  button(pause, "Resume", "RESUME", Center, {0, 0}, {360, 84}, Colors::green, click, "pill");
  button(pause, "Restart", "RESTART", Center, {-95, -100}, {180, 70}, Colors::blue, click, "pill");
  button(pause, "Home", "HOME", Center, {95, -100}, {180, 70}, Colors::blue, click, "pill");
  replay::addGhostSwitch(pause);
  ctl.pausPanel = h(rootOf(pause, "pausPanel"));
  rootOf(pause, "pausPanel").setActive(false);

  // Fail, with the revive offer.
  auto& fail = panelRoot(c, "failPanel", {600, 440}, "CRASHED!", "close");
  text(fail, "FailMessage", "Watch a video to carry on from the last checkpoint.", Center, {0, 70}, {520, 60}, 22,
       Colors::dim);
  button(fail, "Revive", "REVIVE", Center, {0, -10}, {360, 84}, Colors::green, click, "pill");
  button(fail, "Restart", "RESTART", Center, {-95, -120}, {180, 70}, Colors::blue, click, "pill");
  button(fail, "Home", "HOME", Center, {95, -120}, {180, 70}, Colors::blue, click, "pill");
  ctl.failPanel = h(rootOf(fail, "failPanel"));
  rootOf(fail, "failPanel").setActive(false);
  auto& revive = node(c, "RevivePanel", Center, {0, 0}, {10, 10});
  ctl.RevivePanel = h(revive);
  revive.setActive(false);
}

void completePanel(engine::GameObject& c, Ctl& ctl, const Click& click) {
  // Claim and result share one panel: the claim buttons give way to the next-step buttons.
  auto& done = panelRoot(c, "completePanel", {760, 560}, "LEVEL COMPLETE", "trophy");
  ctl.completePanel = h(rootOf(done, "completePanel"));
  ctl.completePanelAnimation = engine::handleTo<engine::Behaviour>(&done.addComponent<PanelPulse>());
  auto& lvl = text(done, "levelNumber", "Level : 1", Center, {0, 168}, {500, 36}, 26, Colors::dim);
  ctl.levelNumber = h(lvl);
  for (int k = 0; k < 3; ++k) {
    const float x = -120.0f + 120.0f * float(k);
    const float y = k == 1 ? 100.0f : 84.0f;
    deco(done, "StarSlot" + std::to_string(k), Center, {x, y}, {100, 100}, {1, 1, 1, 0.35f}, "star_outline");
    auto& s = deco(done, "starsprite" + std::to_string(k), Center, {x, y}, {100, 100}, Colors::gold, "star");
    s.gameObject().setActive(false);
    ctl.starsprite.push_back(h(s.gameObject()));
  }
  text(done, "TimeLabel", "TIME", Center, {-170, 12}, {200, 30}, 20, Colors::dim);
  auto& timeT = text(done, "timetext", "0 : 00", Center, {-170, -24}, {220, 44}, 36, Colors::white);
  timeT.bold = true;
  ctl.timetext = h(timeT);
  auto& best = text(done, "BestTime", "", Center, {-170, -60}, {260, 30}, 20, Colors::gold);
  ctl.bestTimeText = h(best);
  text(done, "CoinsLabel", "COINS", Center, {0, 12}, {200, 30}, 20, Colors::dim);
  auto& coinsT = text(done, "coinsText", "0", Center, {0, -24}, {200, 44}, 36, Colors::gold);
  coinsT.bold = true;
  ctl.coinsText = h(coinsT);
  text(done, "ScoreLabel", "SCORE", Center, {170, 12}, {200, 30}, 20, Colors::dim);
  auto& scoreT = text(done, "scoreText", "0", Center, {170, -24}, {200, 44}, 36, Colors::white);
  scoreT.bold = true;
  ctl.scoreText = h(scoreT);

  auto& claimRow = node(done, "hideClaimButton", Bottom, {0, 90}, {700, 120});
  auto& claim = button(claimRow, "Claim", "CLAIM", Center, {-170, 0}, {300, 96}, Colors::blue, click, "pill");
  auto& claimAmt = text(claim.gameObject(), "cliamText0", "0", Bottom, {0, -26}, {280, 30}, 22, Colors::gold);
  auto& claim2 = button(claimRow, "Claim*2", "CLAIM x2", Center, {170, 0}, {300, 96}, Colors::green, click, "pill");
  deco(claim2.gameObject(), "Claim2Video", Left, {34, 0}, {34, 34}, Colors::white, "video");
  auto& claimAmt2 = text(claim2.gameObject(), "cliamText1", "0", Bottom, {0, -26}, {280, 30}, 22, Colors::gold);
  // A level of the player's own pays no coins, so there is nothing to double.
  if (!ctl.userLevel.empty()) {
    claim2.gameObject().setActive(false);
    claim.gameObject().getComponent<engine::RectTransform>()->anchoredPosition.x = 0;
  }
  ctl.cliamText = {h(claimAmt), h(claimAmt2)};
  ctl.hideClaimButton = h(claimRow);

  auto& after = node(done, "onClaimActiveButtons", Bottom, {0, 90}, {700, 120});
  button(after, "Home", "HOME", Center, {-230, 0}, {200, 84}, Colors::blue, click, "pill");
  button(after, "Restart", "RETRY", Center, {0, 0}, {200, 84}, Colors::blue, click, "pill");
  button(after, "Next", "NEXT", Center, {230, 0}, {200, 84}, Colors::green, click, "pill");
  ctl.onClaimActiveButtons = h(after);
  after.setActive(false);
  rootOf(done, "completePanel").setActive(false);
}

void prompts(engine::GameObject& c, Ctl& ctl, const Click& click) {
  // Prompts over the result.
  auto& rate = panelRoot(c, "rateusPanel", {560, 340}, "RATE US", "star");
  text(rate, "RateMessage", "A rating helps us build more levels.", Center, {0, 30}, {500, 50}, 22, Colors::dim);
  button(rate, "Yes", "RATE NOW", Center, {-110, -60}, {190, 80}, Colors::green, click, "pill");
  button(rate, "No", "LATER", Center, {110, -60}, {190, 80}, Colors::grey, click, "pill");
  ctl.rateusPanel = h(rootOf(rate, "rateusPanel"));
  rootOf(rate, "rateusPanel").setActive(false);
  // Asked first, so drawn over the rate prompt when both are due.
  auto& like = panelRoot(c, "likePanel", {560, 340}, "ENJOYING THE GAME?", "star");
  text(like, "LikeMessage", "Are the levels fun so far?", Center, {0, 30}, {500, 50}, 22, Colors::dim);
  button(like, "LikeYes", "YES!", Center, {-110, -60}, {190, 80}, Colors::green, click, "pill");
  button(like, "LikeNo", "NOT REALLY", Center, {110, -60}, {190, 80}, Colors::grey, click, "pill");
  ctl.likePanel = h(rootOf(like, "likePanel"));
  rootOf(like, "likePanel").setActive(false);
  auto& civic = panelRoot(c, "CivicUnlockPanel", {600, 360}, "A NEW CAR AWAITS", "car");
  // "CivicYes" goes to the main menu (the garage is behind its PLAY), so the offer says so.
  text(civic, "CivicMessage",
       "You have coins enough for the second car. Go and get it: PLAY in the menu opens the garage.", Center, {0, 30},
       {540, 60}, 22, Colors::dim);
  button(civic, "CivicYes", "TO MENU", Center, {-120, -70}, {220, 80}, Colors::green, click, "pill");
  button(civic, "CivicNo", "NO THANKS", Center, {120, -70}, {220, 80}, Colors::grey, click, "pill");
  ctl.CivicUnlockPanel = h(rootOf(civic, "CivicUnlockPanel"));
  rootOf(civic, "CivicUnlockPanel").setActive(false);
}

void upperBar(engine::Runtime& rt, engine::GameObject& c, Ctl& ctl) {
  // Upper bar with the stored totals, after the panels so that their shade does not dim it. It shows only
  // over a panel's shade, so the pills need no band of their own behind them: one would darken the top of
  // the tall result panel. The stars pill moves to the right half, clear of the badges at the centre.
  auto& upper = node(c, "upperBar", Top, {0, -50}, {1280, 100});
  auto totals = menukit::totalsBar(upper, "totalCoinsShow", "totalScorShow", "StarText", 60);
  for (const char* part : {"StarTextPill", "StarTextPillRim"})
    if (auto* o = rt.findIncludingInactive(part))
      if (auto* r = o->getComponent<engine::RectTransform>()) r->anchoredPosition.x += kStarsPillShift;
  ctl.upperBar = h(upper);
  ctl.totalCoinsShow = h(*totals.coins);
  ctl.totalScorShow = h(*totals.score);
  ctl.StarText = h(*totals.stars);
  upper.setActive(false);
}

void levelHints(engine::GameObject& c, Ctl& ctl) {
  // Tutorial hints of the first level.
  struct Hint {
    const char* message;
    glm::vec2 anchor, pos;
  };
  const Hint hints[4] = {
      {"Hold the green pedal to drive!", BottomRight, {-320, 300}},
      {"Nitro! Tap the orange button for a boost.", BottomRight, {-420, 470}},
      {"Claim your coins.", Bottom, {0, 450}},  // over the star row, still empty while claiming
      {"Great run! Press NEXT for the next level.", Bottom, {230, 66}}};  // under the buttons, clear of the figures
  for (int k = 0; k < 4; ++k) {
    auto& o = menukit::hint(c, "LevelTut" + std::to_string(k), hints[k].message, hints[k].anchor, hints[k].pos, "", {});
    o.setActive(false);
    ctl.tutStates.push_back(h(o));
  }
}

void loadingOverlay(engine::Runtime& rt, engine::GameObject& c, Ctl& ctl) {
  // The loading overlay: one panel per kind (normal, finish, pause, crash).
  auto& ovObj = node(c, "loading", Center, {0, 0}, {1280, 720});
  auto* ovRect = ovObj.getComponent<engine::RectTransform>();
  ovRect->stretch();
  auto& ls = ovObj.addComponent<LoadingScript>();
  const char* titles[4] = {"LOADING", "FINISH!", "PAUSING", "CRASHED"};
  for (int k = 0; k < 4; ++k) {
    auto ov = menukit::loadingOverlay(ovObj, "LoadingPanel" + std::to_string(k), true);
    if (auto* label = rt.findIncludingInactive("LoadingPanel" + std::to_string(k) + "Label"))
      if (auto* t = label->getComponent<engine::Text>()) t->text = titles[k];
    // Over a running level the overlay is see-through, so the finish or the crash stays in view.
    if (auto* img = ov.root->getComponent<engine::Image>()) img->color.a = k == 0 ? 1.0f : 0.55f;
    // A driving tip belongs to a loading screen, not over the finish or a crash.
    if (k != 0)
      for (const char* part : {"Tip", "TipIcon"})
        if (auto* o = rt.findIncludingInactive("LoadingPanel" + std::to_string(k) + part)) o->setActive(false);
    ov.root->setActive(false);
    ls.LoadingPanels.push_back(h(*ov.root));
    ls.slider.push_back(h(*ov.bar));
    ls.ProgressText.push_back(engine::handleTo(ov.percent));
  }
  ctl.loading = h(ovObj);
  ovObj.setActive(false);
}

}  // namespace

void buildPanels(engine::Runtime& rt, Ctl& ctl) {
  // The panels and the totals bar step out of a top banner's strip while one shows.
  auto& c = fill(canvas(rt, "LevelPanels", 5), "LevelPanelsArea");
  c.addComponent<Tessiro::BannerClearance>();
  auto click = [](engine::Button& b) {
    if (auto* g = GamePlayController::instance()) g->PanelButtonClick(b);
  };

  pauseAndFailPanels(c, ctl, click);
  completePanel(c, ctl, click);
  prompts(c, ctl, click);
  upperBar(rt, c, ctl);
  levelHints(c, ctl);
  addKeycaps(c);
  loadingOverlay(rt, c, ctl);
}

}  // namespace game::levelscene
