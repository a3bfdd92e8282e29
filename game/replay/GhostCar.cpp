/*
 * Races the stored best run against the current one. addGhost looks the best replay up and hands
 * its track, time and car to a GhostRace; that builds the see-through car and in each lateUpdate
 * places it at the pose for the game time since the start. The ghost setting is read again every
 * frame, so the switch on the panel works by storing the setting alone.
 */
#include "game/replay/GhostCar.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/CarFactory.h"
#include "game/garage/GarageCars.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/replay/ReplayLibrary.h"
#include "game/replay/ReplayRecorder.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/ui/UiKit.h"

namespace game::replay {

GhostSample ghostPose(const std::vector<GhostSample>& track, double seconds) {
  if (track.empty()) return {};
  // Time in units of samples: 2.25 lies a quarter of the way from sample 2 to sample 3. Negative
  // times hold the first sample.
  const double at = std::max(0.0, seconds) / kGhostInterval;
  const std::size_t i = std::size_t(at);
  if (i + 1 >= track.size()) return track.back();
  const float f = float(at - double(i));
  return {glm::mix(track[i].position, track[i + 1].position, f),
          glm::slerp(track[i].rotation, track[i + 1].rotation, f)};
}

std::string gapText(float seconds) {
  char buf[32];
  // U+2212, the minus sign, not a hyphen: a faster run reads as a proper negative.
  std::snprintf(buf, sizeof buf, "%s%.2f s", seconds < 0 ? "\u2212" : "+", std::fabs(double(seconds)));
  return buf;
}

void GhostRace::build() {
  const auto& cars = garageCars(runtime()).cars;
  // The index comes from a replay's header and may not match a car in the garage; then there is no
  // ghost.
  if (car < 0 || car >= int(cars.size())) return;
  engine::GameObject& g = engine::buildParkedCar(runtime(), cars[std::size_t(car)]);
  g.setName("GhostCar");
  // Every part of it see-through, so the player's own car always reads as the solid one.
  std::vector<engine::GameObject*> all{&g};
  // Walks by index because the list grows inside the loop, which would invalidate iterators.
  for (std::size_t k = 0; k < all.size(); ++k) {
    for (engine::Transform* c : all[k]->transform().children()) all.push_back(&c->gameObject());
    if (auto* m = all[k]->getComponent<engine::MeshRenderer>())
      for (auto& mat : m->materials) mat.alpha = kAlpha;
  }
  // Set before lateUpdate, which calls build while the handle is empty. That call puts the new car
  // at its pose at once.
  ghost_ = g.handle();
  lateUpdate();
}

void GhostRace::start() {
  if (prefs(runtime()).get(keys::GhostOff) != 1) build();
  auto* gp = GamePlayController::instance();
  if (auto* panel = gp ? gp->completePanel.get() : nullptr) {
    auto& t = ui::text(*panel, "BestGap", "", ui::Center, {-170, -90}, {260, 30}, 20, ui::Colors::dim);
    t.raycastTarget = false;
    gap_ = engine::handleTo(&t);
  }
}

void GhostRace::lateUpdate() {
  const bool on = prefs(runtime()).get(keys::GhostOff) != 1;
  // Covers a ghost that was off at the start and is switched on during the run.
  if (on && !ghost_) build();
  if (auto* g = ghost_.get()) {
    if (g->activeSelf() != on) g->setActive(on);
    const GhostSample s = ghostPose(track, runtime().time().time - startTime);
    g->transform().setPosition(s.position);
    g->transform().setRotation(s.rotation);
  }
  auto* gp = GamePlayController::instance();
  if (!gapShown_ && gp && gp->claimPanelOpen()) {
    // The gap is written once, when the claim panel is first seen open.
    gapShown_ = true;
    if (auto* t = gap_.get()) t->text = gapText(gp->timer - bestTime);
  }
}

void addGhost(engine::Runtime& rt, const RunInfo& info, engine::GameObject& controller) {
  const auto* lib = rt.service<ReplayLibrary>();
  if (!lib || info.kind != "level") return;
  auto best = lib->best(info.mode, info.level, fileHash(info.file.string()));
  if (!best || best->ghost.empty()) return;
  auto& race = controller.addComponent<GhostRace>();
  race.track = std::move(best->ghost);
  // Fields absent from the replay's JSON fall back to 0.
  race.bestTime = best->result.value("runTime", 0.0f);
  race.car = best->header.value("car", 0);
  // The track is played from this moment, so the call belongs at the start of the run.
  race.startTime = rt.time().time;
}

std::string clockText(float seconds) {
  // Rounded to hundredths before splitting, so 59.999 s becomes 6000 and reads "1:00.00", not
  // "0:60.00".
  const long cs = std::lround(std::max(0.0f, seconds) * 100.0f);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld.%02ld", cs / 6000, cs / 100 % 60, cs % 100);
  return buf;
}

void addGhostSwitch(engine::GameObject& panel) {
  engine::Runtime* rt = &panel.runtime();
  auto label = [rt] {
    return prefs(*rt).get(keys::GhostOff) == 1 ? std::string("GHOST OFF") : std::string("GHOST ON");
  };
  auto& b = ui::button(
      panel, "Ghost", label(), ui::Bottom, {0, 24}, {220, 36}, ui::Colors::grey,
      [label](engine::Button& self) {
        Prefs p = prefs(self.runtime());
        p.set(keys::GhostOff, p.get(keys::GhostOff) == 1 ? 0 : 1);
        if (auto* t = ui::labelOf(self)) t->text = label();
      },
      "pill");
  if (auto* t = ui::labelOf(b)) t->fontSize = 18;
}

}  // namespace game::replay
