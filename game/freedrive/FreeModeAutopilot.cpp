#include "game/freedrive/FreeModeAutopilot.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/CarController.h"
#include "game/freedrive/freeModeController.h"

namespace game {

namespace {
engine::Button* activeButton(engine::Runtime& rt, const char* name) {
  auto* o = rt.find(name);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  return b && b->usable() ? b : nullptr;
}
}  // namespace

void FreeModeAutopilot::update() {
  if (stopped_) return;
  engine::Runtime& rt = runtime();
  freeModeController* fm = freeModeController::instance();
  if (!fm) return;
  // A panel is read for a moment (in real time: the notice comes in slow motion), then answered.
  const char* answer = rt.find("rewardPanel") ? "RewardOK" : rt.find("girlPanel") ? "girlOk" : nullptr;
  if (answer) {
    fingers_.lift(rt);
    auto* router = engine::UiRouter::of(rt);
    if (panelSeen_ < 0) panelSeen_ = rt.time().unscaledTime;
    if (rt.time().unscaledTime - panelSeen_ >= readDelay)
      if (auto* b = activeButton(rt, answer); b && router && router->tap(b->gameObject())) {
        panelSeen_ = -1.0;
        if (answer[0] == 'R') {
          stopped_ = true;
          engine::logInfo("autopilot: gift collected: ", fm->rewardText ? fm->rewardText->text : std::string());
        }
      }
    return;
  }
  if (fm->gift && !pilot_) takeWheel();
  engine::GameObject* car = fm->car.get();
  auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
  if (auto* p = pilot_.get(); p && cc) {
    engine::CarControls want;
    p->drive(*cc, want);
    fingers_.drive(rt, *cc, want);
  }
}

// A scene that goes away mid-run must not leave a finger on the router.
void FreeModeAutopilot::onDisable() { fingers_.lift(runtime()); }

void FreeModeAutopilot::takeWheel() {
  freeModeController* fm = freeModeController::instance();
  engine::GameObject* car = fm->car.get();
  engine::GameObject* box = fm->gift.get();
  if (!car || !box) return;
  const glm::vec3 target = box->transform().position();
  // The route of the place the box stands on.
  std::vector<glm::vec2> path;
  for (std::size_t i = 0; i < fm->giftPos.size() && i < routes.size(); ++i)
    if (auto* g = fm->giftPos[i].get(); g && glm::length(g->transform().position() - target) < 0.5f) path = routes[i];
  // The player's driver stays at the wheel: the pilot only says what the fingers should hold.
  auto& p = car->addComponent<engine::Autopilot>();
  p.setEnabled(false);
  for (const glm::vec2& xz : path) p.route.push_back({{xz.x, target.y + 0.5f, xz.y}, speedKmh});
  p.route.push_back({target + glm::vec3(0, 0.5f, 0), speedKmh});
  pilot_ = engine::handleTo(&p);
}

}  // namespace game
