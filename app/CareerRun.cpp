/*
 * Plays a whole career level by level and reports it. runCareerLevels shops, runs the level scene,
 * then reads the outcome back, and runCareer prints what was collected. Besides the driven car's
 * index, progress passes between these steps through the save folder. Each Garage is a full
 * GameApp holding the save's lock, so it has to be closed before the next app opens the same
 * folder.
 */
#include "app/CareerRun.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/GameApp.h"
#include "app/LevelCheckCommand.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiRouter.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"

namespace app {

namespace {

using game::Stat;
namespace keys = game::keys;

// Indexed by game::Stat, so the order has to follow that enum. No name may begin with "car ", the
// prefix by which runCareerLevels tells a bought car from an upgrade.
const char* kStatShort[] = {"speed", "nitro", "accel", "handling"};

// A temporary save folder, removed with the run.
struct SaveFolder {
  std::filesystem::path path;
  SaveFolder() {
    path = std::filesystem::temp_directory_path() / ("stuntline-career-" + std::to_string(::getpid()));
    // A process id can come round again; a folder left under this name would turn the fresh career
    // into a continued one.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~SaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The garage of the "Main" scene on the career's save, used as a player's finger does.
class Garage {
 public:
  explicit Garage(const std::filesystem::path& save) : app_(options(save)) {
    app_.start();
    rt().runFrames(3);
  }
  ~Garage() { app_.shutdown(); }
  engine::Runtime& rt() { return app_.runtime(); }
  game::Prefs prefs() { return game::Prefs(app_.store()); }

  bool press(const std::string& name) {
    engine::GameObject* o = rt().find(name);
    auto* router = engine::UiRouter::of(rt());
    if (!o || !router || !router->tap(*o)) {
      engine::logWarn("career: the garage's \"", name, "\" cannot be pressed");
      return false;
    }
    rt().runFrames(2);
    return true;
  }
  bool active(const std::string& name) {
    engine::GameObject* o = rt().find(name);
    return o && o->activeInHierarchy();
  }
  // The car's name button, swiping the strip until it is in reach.
  bool show(int car) {
    if (active("ExitUpgradePanel")) press("ExitUpgradePanel");
    const std::string name = "CarButton" + std::to_string(car);
    auto* router = engine::UiRouter::of(rt());
    // Up to eight swipes, each a drag of 300 to the left in steps of 37.5, one per frame. They
    // stop early once the router has nothing against the button, or when the strip cannot be
    // found; press then gives the verdict.
    for (int i = 0; i < 8; ++i) {
      engine::GameObject* b = rt().find(name);
      if (b && router->unreachable(*b).empty()) break;
      engine::GameObject* strip = rt().find("CarStrip");
      auto from = strip ? router->centreOf(*strip) : std::nullopt;
      if (!from) break;
      int finger = router->touchDown(*from);
      rt().runFrames(1);
      for (int k = 1; k <= 8; ++k) {
        router->touchMove(finger, *from + glm::vec2(-300.0f * float(k) / 8.0f, 0.0f));
        rt().runFrames(1);
      }
      router->touchUp(finger);
      rt().runFrames(2);
    }
    return press(name);
  }

 private:
  static AppOptions options(const std::filesystem::path& save) {
    AppOptions o;
    o.headless = true;
    o.dataDir = save;
    o.ads = "off";
    o.services = "none";
    o.startScene = "Main";
    return o;
  }
  GameApp app_;
};

// One purchase: either stat or car is set and the other stays -1. shop looks at car first.
struct Choice {
  int price = 0;
  int stat = -1;  // an upgrade step of the driven car, or
  int car = -1;   // the next car
};

// The policy: after every level, buy the cheapest thing a player can afford, again and again,
// from: the next step of each stat of the car being driven, and the next car up in price (coins,
// and for a star car its stars and its star requirement). A car bought is driven from then on.
std::optional<Choice> cheapest(game::Prefs p, const game::GarageSettings& gs, int car) {
  std::optional<Choice> best;
  const int32_t earn = p.get(keys::earn), stars = p.get(keys::TotalStars);
  for (int s = 0; s < game::kStats; ++s) {
    const game::StatKeys& k = game::statKeys(Stat(s));
    if (p.get(k.step(car)) >= game::kPurchases) continue;
    const int price = p.get(k.price(car));
    // The strict comparison keeps the earlier entry on a tie: with speed and accel both at 500,
    // speed is bought. The next car, compared last, likewise has to be cheaper than the best
    // upgrade.
    if (price <= earn && (!best || price < best->price)) best = Choice{price, s, -1};
  }
  const int next = car + 1;
  if (next < game::GarageSettings::kCars) {
    const auto price = game::parsePrice(gs.price[std::size_t(next)]);
    // Finds the car's place among the star cars, the index for CarStars and kStarRequirement: cars
    // 2, 4 and 7 give 0, 1 and 2. For next = 4, k goes to 1 at car 2 and is taken at car 4. A coin
    // car leaves -1 and skips the star test.
    int star = -1;
    for (int i = 0, k = 0; i <= next; ++i)
      if (i == 2 || i == 4 || i == 7) {
        if (i == next) star = k;
        ++k;
      }
    bool ok = price && *price <= earn;
    if (ok && star >= 0) {
      const auto starPrice = game::parsePrice(gs.CarStars[std::size_t(star)]);
      ok = starPrice && stars >= game::GarageSettings::kStarRequirement[std::size_t(star)] && stars >= *starPrice;
    }
    if (ok && (!best || *price < best->price)) best = Choice{*price, -1, next};
  }
  return best;
}

// Repeats the list of star cars inside cheapest; the two have to change together.
bool isStarCar(int car) { return car == 2 || car == 4 || car == 7; }

// One visit to the garage: the policy's purchases, then the car to drive confirmed.
std::vector<std::string> shop(const std::filesystem::path& save, int& car) {
  std::vector<std::string> bought;
  Garage g(save);
  g.press("Play");
  g.show(car);
  // Each pass buys one thing, and prices and balance are read afresh for the next. A pass that
  // fails breaks out instead of trying the same choice again, and the limit of 40 bounds the loop.
  for (int guard = 0; guard < 40; ++guard) {
    const auto c = cheapest(g.prefs(), game::garageSettings(g.rt()), car);
    if (!c) break;
    if (c->car >= 0) {
      g.show(c->car);
      g.press("nextbtn");
      // The purchase counts once the prefs say the car is unlocked, not because the buttons could
      // be pressed. Until then car keeps its old value, so a failed purchase leaves the old car to
      // be driven.
      if (!g.active("UnlockPanel") || !g.press("UnlockYes") || g.prefs().get(keys::UnlockVehical(c->car)) != 1) break;
      car = c->car;
      bought.push_back("car " + std::to_string(car) + " (" + std::to_string(c->price) + ")");
      g.show(car);
      continue;
    }
    const game::StatKeys& k = game::statKeys(Stat(c->stat));
    const int before = g.prefs().get(k.step(car));
    if (!g.active(std::string(k.button)) && !g.press("Upgrade")) break;
    if (!g.press(std::string(k.button))) break;
    if (g.active("UpgradedOk")) g.press("UpgradedOk");
    if (g.prefs().get(k.step(car)) != before + 1) break;
    bought.push_back(std::string(kStatShort[c->stat]) + " " + std::to_string(before + 1) + " (" +
                     std::to_string(c->price) + ")");
  }
  // Back to the car to drive: this closes an open upgrade panel and moves away from a car whose
  // purchase failed.
  g.show(car);
  g.press("nextbtn");  // an owned car: chosen, on to the mode selection
  g.rt().runFrames(2);
  return bought;
}

}  // namespace

const char* careerPolicy() {
  return "GT 1-15 then stunts 1-15, each played once and claimed (no double claim, no replays); after each level "
         "the garage buys the cheapest thing it can afford, again and again: the next step of a stat of the car "
         "being driven, or the next car up in price (coins, and a star car's stars and star requirement); a car "
         "bought is driven from then on";
}

CareerSummary runCareerLevels() {
  SaveFolder save;
  CareerSummary sum;
  int car = 0;
  int played = 0;
  {
    // The first start: the menus write the first-run keys; the tutorial counts as done.
    Garage first(save.path);
    first.prefs().set(keys::TutStates, 16);
  }
  std::vector<std::string> bought;
  for (game::track::Mode mode : {game::track::Mode::GT, game::track::Mode::Stunt})
    for (int i = 0; i < game::track::kLevelsPerMode; ++i) {
      // There is no visit before the first level. played counts the levels run so far: a first
      // upgrade bought before the fourth level gives firstUpgradeAfter = 3, and -1 stays when none
      // is bought.
      bought = played == 0 ? std::vector<std::string>{} : shop(save.path, car);
      for (const std::string& b : bought) {
        const bool isCar = b.rfind("car ", 0) == 0;
        if (!isCar && sum.firstUpgradeAfter < 0) sum.firstUpgradeAfter = played;
        if (isCar && !isStarCar(car) && sum.firstCoinCarAfter < 0) sum.firstCoinCarAfter = played;
        if (isCar && isStarCar(car) && sum.firstStarCarAfter < 0) sum.firstStarCarAfter = played;
      }
      game::track::LevelDef def = game::track::loadLevelFile(game::track::levelFilePath(mode, i));
      SceneRunHooks hooks;
      hooks.save = save.path;
      const game::track::CheckResult r = runLevelScene(def, game::track::carSetup(car, false), 240.0, hooks);
      ++played;
      CareerLevel l;
      l.mode = mode == game::track::Mode::GT ? "GT" : "stunt";
      l.number = i + 1;
      l.car = car;
      // A run that reached the finish but fell on the way counts as not finished, which also turns
      // the exit code to 1.
      l.finished = r.finished && r.falls == 0;
      l.time = r.time;
      l.stars = r.stars;
      l.coins = r.coinReward;
      l.bought = bought;
      {
        Garage g(save.path);
        game::Prefs p = g.prefs();
        for (int s = 0; s < game::kStats; ++s) l.steps[std::size_t(s)] = p.get(game::statKeys(Stat(s)).step(car));
        l.balance = p.get(keys::earn);
        l.totalStars = p.get(keys::TotalStars);
      }
      sum.unfinished += !l.finished;
      sum.levels.push_back(l);
    }
  if (!sum.levels.empty()) {
    // No shopping follows the last level, so its figures are those of the career's end.
    sum.stars = sum.levels.back().totalStars;
    sum.coins = sum.levels.back().balance;
  }
  return sum;
}

int runCareer(std::ostream& out) {
  engine::setLogLevel(engine::LogLevel::Warn);
  const CareerSummary s = runCareerLevels();
  out << "career: " << careerPolicy() << "\n";
  for (const CareerLevel& l : s.levels) {
    // The fixed columns go into a bounded buffer; the list of purchases has no set length and goes
    // straight to the stream.
    char line[256];
    std::snprintf(line, sizeof line,
                  "%-5s %2d  car %d  upgrades %d/%d/%d/%d  time %7.3f s  stars %d  coins %5d  balance %6d  stars in "
                  "all %2d%s",
                  l.mode.c_str(), l.number, l.car, l.steps[0], l.steps[1], l.steps[2], l.steps[3], l.time, l.stars,
                  l.coins, l.balance, l.totalStars, l.finished ? "" : "  NOT FINISHED");
    out << line;
    if (!l.bought.empty()) {
      out << "  (bought before:";
      for (const std::string& b : l.bought) out << " " << b;
      out << ")";
    }
    out << "\n";
  }
  out << "summary: first upgrade after " << s.firstUpgradeAfter << " level(s), first coin car after "
      << s.firstCoinCarAfter << ", first star car after " << s.firstStarCarAfter << "; at the end " << s.stars
      << " stars and " << s.coins << " coins; " << s.unfinished << " level(s) not finished\n";
  out.flush();
  return s.unfinished ? 1 : 0;
}

}  // namespace app
