/*
 * Writes the run timer and the speed each frame and shows the car on a map of the track. At start
 * the level's centre line is measured from above, which gives one centre and one scale, and dots
 * are laid along it. The car marker later goes through the same toMap, so it lies on the dots.
 * Without a track the map stays empty, but timer and speed are still written.
 */
#include "game/race/DrivingHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/vehicle/CarController.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/state/Refs.h"
#include "game/ui/UiKit.h"

namespace game {

std::string formatHudTime(float seconds) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(seconds >= 0.0f)) seconds = 0.0f;
  // Cut off, not rounded: 75.5 s gives 7550 hundredths, shown as "1:15.50".
  const int cs = int(seconds * 100.0f);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d.%02d", cs / 6000, (cs / 100) % 60, cs % 100);
  return buf;
}

glm::vec2 DrivingHud::toMap(const glm::vec3& p) const {
  glm::vec2 c = (min_ + max_) * 0.5f;
  // Map x is world x, map y is world z: the track seen from above.
  return {(p.x - c.x) * scale_, (p.z - c.y) * scale_};
}

void DrivingHud::start() {
  GamePlayController* gp = GamePlayController::instance();
  engine::GameObject* lvl = gp ? refs::at(gp->levels, gp->levelIndex()) : nullptr;
  LevelTrack* lt = lvl ? lvl->getComponent<LevelTrack>() : nullptr;
  engine::GameObject* m = map.get();
  if (!lt || !m || lt->built.centreLine.empty()) return;
  const auto& line = lt->built.centreLine;
  min_ = max_ = {line[0].position.x, line[0].position.z};
  for (auto& s : line) {
    min_ = glm::min(min_, glm::vec2(s.position.x, s.position.z));
    max_ = glm::max(max_, glm::vec2(s.position.x, s.position.z));
  }
  // At least 1 on each axis, so a track straight along x or z does not divide by zero.
  glm::vec2 span = glm::max(max_ - min_, glm::vec2(1.0f));
  // One scale for both axes keeps the track's shape, with a margin of 12 on each side. On a 200 x
  // 150 map a track of 352 by 126 gets min(0.5, 1) = 0.5.
  scale_ = std::min((mapSize.x - 24.0f) / span.x, (mapSize.y - 24.0f) / span.y);
  const int n = std::max(2, mapDots);
  for (int i = 0; i < n; ++i) {
    // Spreads the dots over the whole line, both ends included: with 301 points and 60 dots, dot 1
    // takes point 5 and dot 59 point 300.
    const auto& s = line[std::size_t(i) * (line.size() - 1) / std::size_t(n - 1)];
    ui::deco(*m, "MapDot" + std::to_string(i), ui::Center, toMap(s.position), {6, 6},
             s.solid ? glm::vec4{1, 1, 1, 0.75f} : glm::vec4{1, 0.4f, 0.3f, 0.6f}, "circle");
  }
  ui::deco(*m, "MapFinish", ui::Center, toMap(line.back().position), {12, 12}, ui::Colors::gold, "circle");
  // Under the same parent as the dots, the marker can take toMap's result as it is.
  if (auto* mk = carMarker.get()) mk->gameObject().transform().setParent(&m->transform());
  hasTrack_ = true;
}

void DrivingHud::update() {
  GamePlayController* gp = GamePlayController::instance();
  if (!gp) return;
  if (auto* t = timerText.get()) t->text = formatHudTime(gp->timer);
  engine::GameObject* car = gp->car.get();
  auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
  if (auto* t = speedText.get()) t->text = std::to_string(cc ? int(std::lround(std::fabs(cc->speedKmh()))) : 0);
  if (hasTrack_ && car)
    if (auto* mk = carMarker.get()) mk->anchoredPosition = toMap(car->transform().position());
}

}  // namespace game
