/*
 * Makes the car set-ups for a level check, reads them from text, judges a finished run and formats
 * its report line. A set-up's bestBand flag and withinBand's `best` argument express the same
 * choice of star band, so they must agree for a run.
 */
#include "game/track/LevelCheck.h"

#include <cstdio>

#include "game/state/GarageSettings.h"

namespace game::track {

CheckSetup firstSetup() { return {}; }

CheckSetup tutorialSetup() {
  CheckSetup s;
  s.label = "tutorial";
  s.steps[std::size_t(Stat::Speed)] = 1;
  s.steps[std::size_t(Stat::Steering)] = 1;
  return s;
}

// Stock leaves every step at 0; full sets all four stats to 4 purchases.
CheckSetup carSetup(int car, bool full) {
  CheckSetup s;
  s.label = "car:" + std::to_string(car) + (full ? ":full" : ":stock");
  s.car = car;
  if (full) s.steps.fill(kPurchases);
  return s;
}

CheckSetup bestSetup() {
  CheckSetup s = carSetup(GarageSettings::kCars - 1, true);
  s.bestBand = true;
  return s;
}

std::optional<std::vector<CheckSetup>> parseCheckSetups(const std::string& text) {
  if (text == "first") return std::vector{firstSetup()};
  if (text == "tutorial") return std::vector{tutorialSetup()};
  if (text == "best") return std::vector{bestSetup()};
  if (text == "both") return std::vector{firstSetup(), bestSetup()};
  // car:N:stock, car:N:full
  if (text.rfind("car:", 0) == 0 && text.size() >= 10) {
    const std::string rest = text.substr(4);
    const auto colon = rest.find(':');
    // The car is a single digit: "3:full" has its colon at index 1 and passes, while "12:full" has
    // it at 2 and ends in nullopt.
    if (colon == 1 && rest[0] >= '0' && rest[0] <= '9') {
      const std::string kind = rest.substr(2);
      if (kind == "stock" || kind == "full") return std::vector{carSetup(rest[0] - '0', kind == "full")};
    }
  }
  return std::nullopt;
}

// Stars alone are not enough: one fall or one recovery fails the run, however many stars it
// earned.
bool withinBand(const CheckResult& r, bool best) {
  int want = best ? r.band.bestCarStars : r.band.firstCarStars;
  return r.loaded && r.finished && r.falls == 0 && r.recoveries == 0 && r.time >= 10.0 && r.stars >= want;
}

// snprintf cuts a line longer than 599 characters instead of overrunning the buffer. Distances
// lose their fraction, so 412.9 prints as 412.
std::string describe(const CheckResult& r) {
  char buf[600];
  if (!r.loaded) {
    std::snprintf(buf, sizeof buf, "%s: REFUSED %s", r.file.c_str(), r.error.c_str());
    return buf;
  }
  std::string falls = std::to_string(r.falls);
  if (r.falls > 0) falls += " (first at " + std::to_string(int(r.firstFall)) + " m)";
  if (r.recoveries > 0) falls += ", put back " + std::to_string(r.recoveries) + " (first " + r.firstRecovery + ")";
  std::snprintf(
      buf, sizeof buf, "%s %s \"%s\": time %.3f s, stars %d, coins %d/%d, top speed %.0f km/h, falls %s, %s",
      r.setup.c_str(), r.file.c_str(), r.name.c_str(), r.time, r.stars, r.coins, r.coinsPlaced, r.topSpeedKmh,
      falls.c_str(),
      r.finished ? "finished" : ("NOT finished (stopped at " + std::to_string(int(r.reached)) + " m)").c_str());
  return buf;
}

}  // namespace game::track
