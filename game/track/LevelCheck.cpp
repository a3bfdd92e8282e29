#include "game/track/LevelCheck.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"
#include "game/state/AssetFolder.h"
#include "game/track/TrackPilot.h"

namespace game::track {
namespace {
using engine::GameObject;

// Spins or slides a mover obstacle as the level scenes do, on game time.
class CheckMover : public engine::Behaviour {
 public:
  MoverDef def;
  glm::vec3 home{0.0f};
  glm::quat rot{1, 0, 0, 0};
  void start() override {
    home = transform().position();
    rot = transform().rotation();
  }
  void update() override {
    float t = float(runtime().time().time);
    if (def.kind == "spin")
      transform().setRotation(rot * glm::angleAxis(glm::radians(def.speed * t), glm::vec3(0, 1, 0)));
    else if (def.travel > 0.0f)
      transform().setPosition(home + (rot * glm::vec3(1, 0, 0)) * (def.travel * std::sin(def.speed * t / def.travel)));
  }
};

float nearestDistance(const std::vector<TrackSample>& line, const glm::vec3& at) {
  float best = 1e30f, d = 0.0f;
  for (const TrackSample& s : line)
    if (float l = glm::length(s.position - at); l < best) {
      best = l;
      d = s.distance;
    }
  return d;
}

// The race rules the check needs, on the car: what each trigger does to it.
class CheckRules : public engine::Behaviour {
 public:
  CheckCar car;
  TrackPilot* pilot = nullptr;
  engine::CarController* ctl = nullptr;
  engine::Handle<GameObject> lastSave;
  glm::vec3 spawnPos{0.0f};
  glm::quat spawnRot{1, 0, 0, 0};
  const std::vector<TrackSample>* line = nullptr;
  float firstFall = -1.0f;
  int coins = 0, falls = 0;
  bool finished = false;
  double finishTime = 0.0, reviveAt = -1.0, gameoverOpen = 0.0;
  float gauge = 0.0f;
  bool boosted = false;

  void restoreStored() {
    ctl->maxSpeedKmh = car.speedKmh;
    ctl->engineTorque = car.torque;
  }
  void onTriggerEnter(engine::Collider& other) override {
    GameObject& o = other.gameObject();
    double now = runtime().time().time;
    if (o.tag() == ids::kCoinTag) {
      ++coins;
      o.setActive(false);
    } else if (o.tag() == ids::kNosTag) {
      gauge = 1.0f;
      o.setActive(false);
    } else if (o.tag() == ids::kCheckpointTag) {
      lastSave = o.handle();
      o.setActive(false);
    } else if (o.tag() == ids::kFinishTag && !finished) {
      finished = true;
      finishTime = now;
      ctl->engineOff();
    } else if (o.name() == ids::kSpeedEnterName) {
      ctl->maxSpeedKmh = 600.0f;
      ctl->engineTorque = 2500.0f;
    } else if (o.name() == ids::kSpeedExitName) {
      ctl->maxSpeedKmh = 40.0f;
      ctl->engineTorque = 3000.0f;
      o.setActive(false);
    } else if (o.tag() == ids::kGameoverTag && !finished && now >= gameoverOpen && reviveAt < 0.0) {
      if (++falls == 1) firstFall = nearestDistance(*line, lastOnRoad);
      gameoverOpen = now + 1.5;
      reviveAt = now + 2.0;  // the fail step's wait, then the revive a player would take
    }
  }
  glm::vec3 lastOnRoad{0.0f};
  void update() override {
    double now = runtime().time().time;
    if (ctl->wheelsOnGround() > 0) lastOnRoad = transform().position();
    if (reviveAt >= 0.0 && now >= reviveAt) {
      reviveAt = -1.0;
      glm::vec3 p = spawnPos;
      glm::quat q = spawnRot;
      if (GameObject* s = lastSave.get()) {
        p = s->transform().position();
        q = s->transform().rotation();
      }
      ctl->teleport(p, q);
      pilot->resumeFrom(p, q * glm::vec3(0, 0, 1));
    }
    // The nitro button: a full gauge lasts 1 / 0.17 s of boosting; a release puts the stored values back.
    bool boosting = ctl->controls().boost && gauge > 0.0f;
    if (boosting) gauge -= float(runtime().time().deltaTime) * 0.17f;
    if (boosted && !boosting) restoreStored();
    boosted = boosting;
    ctl->boostMaxSpeedKmh = gauge > 0.0f ? car.nitroKmh : 0.0f;
    pilot->nitroAvailable = gauge > 0.0f;
  }
};
}  // namespace

CheckCar firstRunCar() { return {}; }
CheckCar midCar() { return {"car0-mid", 0, 130.0f, 200.0f, 23000.0f, 40.0f}; }
CheckCar bestCar() { return {"car9-full", 9, 160.0f, 250.0f, 28000.0f, 50.0f}; }

int starsForTime(double t) {
  if (t < 10.0) return 0;
  if (t < 50.0) return 3;
  if (t < 90.0) return 2;
  return 1;
}

CheckResult checkLevel(const std::filesystem::path& file, const CheckCar& car, double maxSeconds) {
  CheckResult r;
  r.file = file.string();
  LevelDef def;
  try {
    def = loadLevelFile(file);
  } catch (const LevelFileError& e) {
    r.error = e.what();
    return r;
  }
  engine::Runtime rt;
  CheckResult run = checkLevelIn(rt, def, car, maxSeconds, {});
  run.file = r.file;
  return run;
}

CheckResult checkLevelIn(engine::Runtime& rt, const LevelDef& def, const CheckCar& car, double maxSeconds,
                         const CheckHooks& checkHooks) {
  CheckResult r;
  r.file = def.file;
  r.loaded = true;
  r.name = def.name;
  r.band = def.band;
  static const std::vector<engine::CarSpec> specs = engine::loadCarSpecs(assetFolder() / "cars.json");

  engine::PhysicsWorld::install(rt);
  GameObject& parent = rt.createObject("Levels");
  BuildHooks hooks;
  hooks.attachMover = [](GameObject& o, const MoverDef& m) { o.addComponent<CheckMover>().def = m; };
  BuiltLevel level = buildLevel(rt, def, parent, hooks);
  r.coinsPlaced = level.coins;

  GameObject& carObj = engine::buildCar(rt, specs.at(std::size_t(car.templateIndex)));
  carObj.setTag("Player");
  carObj.transform().setPosition(level.spawnPosition);
  carObj.transform().setRotation(level.spawnRotation);
  auto* ctl = carObj.getComponent<engine::CarController>();
  ctl->maxSpeedKmh = car.speedKmh;
  ctl->engineTorque = car.torque;
  ctl->steerAngleDeg = car.steerDeg;
  ctl->boostMaxSpeedKmh = 0.0f;
  ctl->boostTorque = 25000.0f;
  auto& pilot = carObj.addComponent<TrackPilot>();
  pilot.setTrack(level);
  auto& rules = carObj.addComponent<CheckRules>();
  rules.car = car;
  rules.pilot = &pilot;
  rules.ctl = ctl;
  rules.spawnPos = level.spawnPosition;
  rules.spawnRot = level.spawnRotation;
  rules.line = &level.centreLine;
  applyLook(rt, level.look);
  if (checkHooks.ready) checkHooks.ready(carObj);

  // The intro holds the car on the spawn while the timer already runs.
  pilot.setEnabled(false);
  while (rt.time().time + 1e-9 < kIntroSeconds && !(checkHooks.stop && checkHooks.stop())) rt.tick();
  pilot.setEnabled(true);
  while (!rules.finished && rt.time().time < maxSeconds && !(checkHooks.stop && checkHooks.stop())) {
    rt.tick();
    r.topSpeedKmh = std::max(r.topSpeedKmh, double(std::fabs(ctl->speedKmh())));
  }
  r.reached = nearestDistance(level.centreLine, carObj.transform().position());
  r.firstFall = rules.firstFall;
  r.finished = rules.finished;
  r.time = rules.finished ? rules.finishTime + kFinishDelay : rt.time().time;
  r.stars = r.finished ? starsForTime(r.time) : 0;
  r.coins = rules.coins;
  r.falls = rules.falls;
  return r;
}

bool withinBand(const CheckResult& r, bool best) {
  int want = best ? r.band.bestCarStars : r.band.firstCarStars;
  return r.loaded && r.finished && r.falls == 0 && r.time >= 10.0 && r.stars >= want;
}

std::string describe(const CheckResult& r) {
  char buf[512];
  if (!r.loaded) {
    std::snprintf(buf, sizeof buf, "%s: REFUSED %s", r.file.c_str(), r.error.c_str());
    return buf;
  }
  std::string falls = std::to_string(r.falls);
  if (r.falls > 0) falls += " (first at " + std::to_string(int(r.firstFall)) + " m)";
  std::snprintf(
      buf, sizeof buf, "%s \"%s\": time %.2f s, stars %d, coins %d/%d, top speed %.0f km/h, falls %s, %s",
      r.file.c_str(), r.name.c_str(), r.time, r.stars, r.coins, r.coinsPlaced, r.topSpeedKmh, falls.c_str(),
      r.finished ? "finished" : ("NOT finished (stopped at " + std::to_string(int(r.reached)) + " m)").c_str());
  return buf;
}

}  // namespace game::track
