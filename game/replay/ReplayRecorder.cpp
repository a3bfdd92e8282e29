/*
 * Builds a replay from what the Runtime's per-frame callbacks and a set of router and ad hooks
 * report. beginRun() either hands the scene to an installed ReplayPlayback or reseeds the run's
 * random numbers and opens a recording. From then on pollEvents() closes one frame and opens the
 * next, afterFixedSteps() samples the ghost, render() adds what is known only late in the frame,
 * and finish() encodes it all. Those three callbacks move stage_ on, which is how a touch arriving
 * through the router hook gets its place in the frame. Axes, screen, time scale and controls are
 * written only when they change, so begin() has to reset the remembered values.
 */
#include "game/replay/ReplayRecorder.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UiRouter.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PlayerDriver.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/ads/AdManager.h"
#include "game/flow/SceneNames.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/random/RunRandom.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayLibrary.h"
#include "game/replay/ReplayPlayer.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/track/Track.h"
#include "game/track/UserLevels.h"

namespace game::replay {

namespace {
// A car pose every second is enough to say where a playback went its own way.
constexpr std::uint64_t kCheckEvery = 60;

nlohmann::json saveSnapshot(const engine::PrefStore* store) {
  nlohmann::json keys = nlohmann::json::object();
  if (!store) return keys;
  for (auto& [name, v] : store->all()) {
    switch (v.type) {
      case engine::PrefType::Int: keys[name] = v.i; break;
      // Widening a float to double loses nothing, so the stored value can be narrowed back to the
      // same number.
      case engine::PrefType::Float: keys[name] = double(v.f); break;
      case engine::PrefType::String: keys[name] = v.s; break;
    }
  }
  return keys;
}

std::string utcNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// The level controller's own car comes first, then whatever carries the Player tag, so this also
// works without a GamePlayController. The result can be null, and callers check it.
engine::GameObject* playerCar(engine::Runtime& rt) {
  if (auto* gp = GamePlayController::instance())
    if (auto* c = gp->car.get()) return c;
  return rt.findWithTag("Player");
}

// Replaces an empty physics world with a new one, so the run's bodies meet a broadphase with no
// history of earlier scenes in it: the order Bullet finds contact pairs in is then the same every run.
void freshPhysics(engine::Runtime& rt) {
  auto* old = engine::PhysicsWorld::of(rt);
  // A world that already holds bodies or triggers is kept, as swapping it would take them away
  // from the scene. Gravity is read before the old world is removed, because it has to carry over
  // to the new one.
  if (!old || old->bodyCount() != 0 || old->triggerCount() != 0) return;
  const glm::vec3 g = old->gravity();
  rt.removeSubsystem(old);
  engine::PhysicsWorld::install(rt, g);
}
}  // namespace

std::string buildVersion() {
#ifdef STUNTLINE_VERSION
  return STUNTLINE_VERSION;
#else
  return "dev";
#endif
}

std::string assetRelative(const std::filesystem::path& file, const std::filesystem::path& assetDir) {
  std::error_code ec;
  const auto rel = std::filesystem::relative(file, assetDir, ec);
  // The empty test must come before rel.begin() is dereferenced. A file outside the asset folder
  // gives a path starting with ".." and is reduced to its bare name, so no path of this machine
  // ends up in the replay.
  if (ec || rel.empty() || *rel.begin() == "..") return file.filename().generic_string();
  return rel.generic_string();
}

RunInfo levelRunInfo(engine::Runtime& rt, std::string_view sceneName) {
  RunInfo info;
  const bool stunt = sceneName == scenes::ImpossibleStunts;
  info.kind = "level";
  info.scene = std::string(sceneName);
  info.mode = stunt ? "stunt" : "gt";
  const int32_t stored = prefs(rt).get(stunt ? keys::SelectedLevel1 : keys::SelectedLevel);
  // A stored level outside 0 to kLevels - 1 falls back to level 0, so the path below is built from
  // a valid index.
  info.level = stored >= 0 && stored < GamePlayController::kLevels ? stored : 0;
  const LevelFiles* files = rt.service<LevelFiles>();
  info.file = track::levelFilePath(stunt ? track::Mode::Stunt : track::Mode::GT, info.level,
                                   files ? files->assetDir : LevelFiles{}.assetDir);
  // A level played from its own file (--level, the level check) is recorded as that file.
  // (Its replay then names that file, and plays only where the asset folder holds it.)
  if (files && files->level)
    info.file = files->level->file;
  else if (const auto* user = track::UserLevels::of(rt))
    if (const track::UserLevel* own = user->chosen(stunt ? track::Mode::Stunt : track::Mode::GT)) info.file = own->file;
  return info;
}

RunInfo freeRunInfo(const std::filesystem::path& mapFile) {
  RunInfo info;
  info.kind = "free";
  info.scene = std::string(scenes::FreeMode);
  info.mode = "free";
  info.file = mapFile;
  return info;
}

ReplayRecorder::ReplayRecorder(engine::Runtime& rt) : rt_(rt) {}

// The Runtime's services are going: a run still open was ended by endRuns() or is dropped.
ReplayRecorder::~ReplayRecorder() { *alive_ = false; }

// Looks the recorder up instead of calling of(), so quitting without having recorded anything does
// not create one.
void endRuns(engine::Runtime& rt) {
  if (auto* r = rt.service<ReplayRecorder>()) r->end("quit");
}

void ReplayRecorder::end(const char* how) {
  if (!recording_) return;
  updateResult();
  finish(how);
}

// Makes the recorder on first use and installs its hooks just that once. The hooks can outlive the
// recorder, so each holds a weak pointer to the alive_ flag and checks it before touching self.
ReplayRecorder& ReplayRecorder::of(engine::Runtime& rt) {
  if (auto* r = rt.service<ReplayRecorder>()) return *r;
  auto r = std::make_shared<ReplayRecorder>(rt);
  rt.setService(r);
  rt.addSubsystem(r.get());
  if (auto* router = engine::UiRouter::of(rt)) {
    std::weak_ptr<bool> alive = r->alive_;
    ReplayRecorder* self = r.get();
    auto before = router->routeObserver;
    // The observer that was there before is captured and still called first, so installing the
    // recorder does not silence it.
    router->routeObserver = [alive, self, before](const std::vector<engine::Touch>& t) {
      if (before) before(t);
      if (auto a = alive.lock(); a && *a) self->onRoute(t);
    };
  }
  // What the ad networks answer reaches the run from outside its inputs: it is kept as one of them.
  std::weak_ptr<bool> alive = r->alive_;
  ReplayRecorder* self = r.get();
  using Ads = Tessiro::AdManager;
  Ads::heard = [alive, self](Ads::Ask k, bool v) {
    if (auto a = alive.lock(); a && *a) self->onAdAnswer(int(k), v);
  };
  Ads::rewardHeard = [alive, self] {
    if (auto a = alive.lock(); a && *a) self->onAdEvent({AdEvent::Reward, std::nullopt});
  };
  if (auto* sdks = rt.service<engine::ads::AdSdks>())
    sdks->screens()->opened = [alive, self](const engine::ads::AdScreens::FullScreen& f) {
      if (auto a = alive.lock(); a && *a)
        self->onAdScreen({std::uint8_t(f.format), f.network, float(f.closeAfter), float(f.video)}, Ads::asking > 0);
    };
  return *r;
}

void ReplayRecorder::begin(const RunInfo& info) {
  // A run still open is closed with the result last refreshed by pollEvents(). Calling
  // updateResult() here could read the new scene's controller instead of the old one's.
  if (recording_) finish("left");
  engine::Runtime& rt = rt_;
  info_ = info;
  const LevelFiles* files = rt.service<LevelFiles>();
  const auto assets = files ? files->assetDir : LevelFiles{}.assetDir;
  engine::PrefStore* store = rt.store();
  const auto& t = rt.time();
  header_ = nlohmann::json::object();
  header_["format"] = kFormatVersion;
  header_["build"] = buildVersion();
  header_["kind"] = info.kind;
  header_["scene"] = info.scene;
  header_["mode"] = info.mode;
  header_["level"] = info.level;
  header_["levelFile"] = assetRelative(info.file, assets);
  header_["levelHash"] = fileHash(info.file.string());
  const int car = store ? store->getInt("vehical") : 0;
  header_["car"] = car;
  if (store) {
    // Per-car keys end in the car's number: car 2 reads "CarColor2", "speed2" and so on.
    const std::string n = std::to_string(car);
    header_["paint"] = store->getString("CarColor" + n);
    header_["carValues"] = {{"speed", store->getInt("speed" + n)},
                            {"Nitro", store->getInt("Nitro" + n)},
                            {"accel", store->getInt("accel" + n)},
                            {"steering", store->getFloat("steering" + n)}};
  }
  const auto& vs = engine::VehicleSettings::of(rt);
  header_["settings"] = {{"tiltSteering", vs.tiltSteering}, {"steeringWheel", vs.steeringWheel}};
  const auto* router = engine::UiRouter::of(rt);
  const glm::vec2 screen = router ? router->screen() : glm::vec2(1280, 720);
  header_["screen"] = {screen.x, screen.y};
  header_["fixedStep"] = t.fixedDeltaTime;
  header_["maxDelta"] = t.maximumDeltaTime;
  header_["timeScale"] = t.timeScale;
  header_["time"] = t.time;
  header_["unscaledTime"] = t.unscaledTime;
  header_["frameCount"] = t.frameCount;
  header_["fixedPhase"] = rt.fixedPhase();
  // beginRun() reseeds before calling begin(), so this is the seed the run really uses.
  header_["seed"] = RunRandom::of(rt).seed();
  header_["recordedAt"] = utcNow();
  header_["save"] = saveSnapshot(store);
  result_ = nlohmann::json::object();
  encoder_ = FrameEncoder{};
  frame_.reset();
  early_.clear();
  fingers_.clear();
  ghost_.clear();
  startTime_ = t.time;
  nextGhost_ = 0.0;
  // These are the values the first frame is compared with. The tilt matches the one ReplayPlayback
  // starts from, so a device reporting exactly that writes nothing.
  tilt_ = {0, -1, 0};
  pad_ = {};
  drive_ = {};
  mouseX_ = 0.0f;
  topBand_ = 0.0f;
  askedScreen_.reset();
  timeScale_ = t.timeScale;
  screen_ = screen;
  stage_ = Stage::BeforeFrame;
  full_ = false;
  recording_ = true;
}

// Checksums the raw bytes of position and rotation, so even a last-bit difference in one float
// changes the number. Without a car it is 0.
std::uint32_t ReplayRecorder::poseCheck(engine::Runtime& rt) {
  engine::GameObject* car = playerCar(rt);
  if (!car) return 0;
  const glm::vec3 p = car->transform().position();
  const glm::quat q = car->transform().rotation();
  const float v[7] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
  return crc32(v, sizeof v);
}

void ReplayRecorder::pollEvents(engine::Runtime& rt) {
  if (!recording_) return;
  // The previous frame is stored only now, because touches, ad events and render() could still add
  // to it until this point.
  if (frame_ && !full_) encoder_.add(*frame_);
  // Stops while there are still 4096 bytes to spare. Once full_ is set, frames are still opened so
  // that the hooks have somewhere to write, but they are no longer encoded.
  if (encoder_.frames() >= kMaxFrames || encoder_.size() + 4096 > kMaxFramesBytes) {
    if (!full_) engine::logInfo("replay: the run is longer than a replay holds; the rest is not recorded");
    full_ = true;
  }
  const std::size_t index = encoder_.frames();
  frame_ = Frame{};
  Frame& f = *frame_;
  f.dt = rt.time().unscaledDeltaTime;
  f.touches = std::move(early_);
  // A moved-from vector has unspecified contents, so it is cleared explicitly before it collects
  // touches again.
  early_.clear();
  const auto& t = rt.time();
  // The chained assignment updates the frame and the remembered value together; the two must stay
  // in step or a later change would be missed.
  if (t.timeScale != timeScale_) f.timeScale = timeScale_ = t.timeScale;
  // Tilt only steers with tilt steering on: a window's emulated tilt drifting meanwhile is not kept.
  tiltAtStart_ = engine::VehicleSettings::of(rt).tiltSteering;
  if (const auto* in = rt.service<engine::Input>()) {
    if (tiltAtStart_ && in->acceleration != tilt_) f.tilt = tilt_ = in->acceleration;
    const PadState pad{in->gamepadSteer, in->gamepadThrottle, in->gamepadBrake, in->gamepadBoost};
    if (!(pad == pad_)) f.pad = pad_ = pad;
    if (in->mouseAxisX != mouseX_) f.mouseAxisX = mouseX_ = in->mouseAxisX;
  }
  if (const auto* router = engine::UiRouter::of(rt); router && router->screen() != screen_)
    f.screen = screen_ = router->screen();
  // Frames 0, 60, 120 and so on carry a check, taken before the frame's fixed steps have moved the
  // car.
  if (index % kCheckEvery == 0) f.check = poseCheck(rt);
  stage_ = Stage::Input;
  updateResult();
}

void ReplayRecorder::afterFixedSteps(engine::Runtime& rt, float) {
  if (!recording_) return;
  stage_ = Stage::InFrame;
  const double elapsed = rt.time().time - startTime_;
  engine::GameObject* car = playerCar(rt);
  if (!car || ghost_.size() >= kMaxGhostBytes / 40) return;
  // Sample n stands for n intervals after the start, so a frame that spans three intervals writes
  // its pose three times. If the car appears late, its first pose fills the slots missed so far.
  // The small tolerance absorbs rounding from the repeated addition.
  while (elapsed + 1e-9 >= nextGhost_) {
    ghost_.push_back({car->transform().position(), car->transform().rotation()});
    nextGhost_ += kGhostInterval;
  }
}

void ReplayRecorder::render(engine::Runtime& rt) {
  if (!recording_) return;
  // Touches routed from here on belong to the next frame and go to early_.
  stage_ = Stage::BeforeFrame;
  // Tilt steering switched on during this frame's input: the car read the tilt already in its steps.
  if (frame_ && !tiltAtStart_ && engine::VehicleSettings::of(rt).tiltSteering)
    if (const auto* in = rt.service<engine::Input>(); in && in->acceleration != tilt_)
      frame_->tilt = tilt_ = in->acceleration;
  // The band the banners kept free at the top as the frame's layout saw it (in lateUpdate).
  if (auto* sdks = rt.service<engine::ads::AdSdks>(); frame_ && sdks && sdks->screens())
    if (const float band = sdks->screens()->topBandShare(); band != topBand_) frame_->topBand = topBand_ = band;
  // The frame's driver has asked for its controls by now: once in the fixed steps, or in update.
  engine::GameObject* car = playerCar(rt);
  auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
  if (!cc || !frame_) return;
  DriveState d;
  engine::CarDriver* driver = cc->driver();
  // The player's own driving is reproduced from touches, tilt and axes, so its controls are left
  // out. When an autopilot gives the car back, d falls to its defaults, differs from drive_, and
  // one entry with on = false is written.
  d.on = driver && !dynamic_cast<engine::PlayerDriver*>(driver);
  if (d.on) {
    const engine::CarControls& c = cc->controls();
    d.throttle = c.throttle;
    d.brake = c.brake;
    d.steer = c.steer;
    d.boost = c.boost;
    d.handbrake = c.handbrake;
  }
  if (!(d == drive_)) frame_->drive = drive_ = d;
}

void ReplayRecorder::onRoute(const std::vector<engine::Touch>& touches) {
  if (!recording_) return;
  for (const engine::Touch& t : touches) {
    if (t.phase == engine::TouchPhase::Stationary) continue;
    int index = -1;
    if (t.phase == engine::TouchPhase::Began) {
      // A second Began for the same id gives up its old index first. The lowest free index is then
      // taken: ids 7 and 12 become 0 and 1, and if 7 lifts, a new id 20 becomes 0.
      fingers_.erase(t.fingerId);
      std::vector<bool> used(kMaxFingers, false);
      for (auto& [id, i] : fingers_) used[std::size_t(i)] = true;
      for (int i = 0; i < kMaxFingers && index < 0; ++i)
        if (!used[std::size_t(i)]) index = i;
      // With no map entry, this finger's later moves and its end are skipped as well.
      if (index < 0) continue;  // more fingers at once than anyone has
      fingers_[t.fingerId] = index;
    } else {
      auto it = fingers_.find(t.fingerId);
      if (it == fingers_.end()) continue;  // a finger that came down before the run
      index = it->second;
      // The index is read before the entry goes, so the ending event still names its finger.
      if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) fingers_.erase(it);
    }
    TouchEvent e{stage_, std::uint8_t(t.phase), std::uint8_t(index), t.position};
    if (stage_ == Stage::BeforeFrame || !frame_) {
      // Also covers a touch with no open frame, so the stage always agrees with the list the event
      // is kept in.
      e.stage = Stage::BeforeFrame;
      early_.push_back(e);
    } else {
      frame_->touches.push_back(e);
    }
  }
}

void ReplayRecorder::onAdAnswer(int ask, bool answer) {
  // Taken and cleared before the answer is looked at, so a screen opened for a refused ask cannot
  // be attached to a later yes.
  std::optional<AdScreen> screen = std::move(askedScreen_);
  askedScreen_.reset();
  // A playback answers "no" unless told otherwise: only the yeses are kept.
  if (!answer) return;
  using Ask = Tessiro::AdManager::Ask;
  switch (Ask(ask)) {
    case Ask::RewardedReady: onAdEvent({AdEvent::Ready, std::nullopt}); break;
    case Ask::ShowRewarded: onAdEvent({AdEvent::Rewarded, std::move(screen)}); break;
    case Ask::ShowInterstitial: onAdEvent({AdEvent::Interstitial, std::move(screen)}); break;
  }
}

void ReplayRecorder::onAdScreen(const AdScreen& screen, bool asked) {
  if (asked)
    askedScreen_ = screen;
  else
    onAdEvent({AdEvent::Screen, screen});
}

void ReplayRecorder::onAdEvent(AdEvent e) {
  // The ad hooks keep firing between runs, and every ad event passes here, so this one test keeps
  // out those with no frame to go to and caps the rest.
  if (!recording_ || !frame_ || frame_->ads.size() >= kMaxEventsPerFrame) return;
  frame_->ads.push_back(std::move(e));
}

void ReplayRecorder::updateResult() {
  // Counts the open frame too; finish() writes the final number once that frame is encoded.
  result_["frames"] = encoder_.frames() + (frame_ ? 1 : 0);
  result_["seconds"] = rt_.time().time - startTime_;
  if (full_) result_["truncated"] = true;
  const GamePlayController* gp = info_.kind == "level" ? GamePlayController::instance() : nullptr;
  if (!gp) return;
  // A win counts as finished only once the timer has stopped, so runTime and the stars come from a
  // final time.
  const bool finished = gp->isWin && !gp->istimerRuning;
  result_["finished"] = finished;
  result_["crashed"] = gp->crashed();
  result_["runTime"] = gp->timer;
  result_["coinsPicked"] = gp->run.coinCollector;
  result_["coinReward"] = gp->run.coins;
  result_["stars"] = finished ? starBand(gp->timer) : 0;
}

void ReplayRecorder::sceneUnloading(engine::Runtime&) {
  if (!recording_) return;
  updateResult();
  // Free drive never writes these keys, hence the false defaults, and its run ends as "left". A
  // finish takes precedence over a crash.
  const bool finished = result_.value("finished", false);
  finish(finished ? "finish" : result_.value("crashed", false) ? "fail" : "left");
}

void ReplayRecorder::finish(const char* how) {
  if (!recording_) return;
  // Cleared first, so a hook or callback firing during the encoding is turned away by its own
  // guard.
  recording_ = false;
  if (frame_ && !full_) encoder_.add(*frame_);
  frame_.reset();
  result_["frames"] = encoder_.frames();
  result_["end"] = how;
  // last_ is set whether or not a ReplayLibrary is there to keep the bytes.
  last_ = encode(header_, encoder_.bytes(), ghost_, result_);
  encoder_ = FrameEncoder{};
  ghost_.clear();
  if (auto* lib = rt_.service<ReplayLibrary>()) lib->keep(*last_, header_, result_);
}

void beginRun(engine::Runtime& rt, const RunInfo& info, engine::GameObject& controller) {
  // Done for recording and playback alike, so both start from the same kind of physics world.
  freshPhysics(rt);
  if (auto* playback = rt.service<ReplayPlayback>()) {
    playback->attach(rt, info, controller);
    return;
  }
  RunRandom::of(rt).reseed(RunRandom::freshSeed());
  ReplayRecorder::of(rt).begin(info);
  addGhost(rt, info, controller);
}

}  // namespace game::replay
