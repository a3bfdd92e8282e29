/*
 * Plays a recorded run back through the same router, input and car the player uses. checkReplay()
 * refuses a recording that does not fit these assets, seedStore() puts its save in place, and
 * attach() sets time and random seed to their recorded start. From then on beforeFrame() picks the
 * current frame, and pollEvents(), feedInFrame() and answerAd() read from that same frame. Values
 * recorded on change, such as tilt and drive, are carried in members until the next change.
 * sceneUnloading() ends the feeding for good.
 */
#include "game/replay/ReplayPlayer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/io/DataFile.h"
#include "engine/io/JsonFields.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UiRouter.h"
#include "engine/vehicle/CarController.h"
#include "game/ads/AdManager.h"
#include "game/flow/SceneNames.h"
#include "game/race/GamePlayController.h"
#include "game/random/RunRandom.h"
#include "game/replay/FrameClock.h"

namespace game::replay {

namespace {
constexpr std::size_t kMaxSavedKeys = 20000;

// Lets the first bad field leave checkHeader() from any depth; checkReplay() catches it and
// returns its text.
struct HeaderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The header's fields, each refusal "header: <field>: what is wrong".
void checkHeader(const nlohmann::json& h) {
  // The callback throws, so the checks run in order and a later line may index a field that an
  // earlier one has passed.
  const engine::JsonFields f("header", [](const std::string& m) { throw HeaderError(m); });
  f.asObject(h, "(top)");
  f.number(h, "", "format", 1, kFormatVersion);
  for (const char* name : {"build", "kind", "scene", "mode", "levelFile", "levelHash"}) f.text(h, "", name, true);
  const std::string kind = h["kind"], scene = h["scene"], mode = h["mode"];
  // Each kind allows fixed pairs of scene and mode: a level run is LevelsScene with "gt" or
  // ImpossibleStunts with "stunt", a free run is FreeMode with "free".
  const bool level = kind == "level";
  if (!level && kind != "free") f.fail("kind", "is \"" + kind + "\", not \"level\" or \"free\"");
  const bool sceneOk =
      level ? (scene == scenes::LevelsScene && mode == "gt") || (scene == scenes::ImpossibleStunts && mode == "stunt")
            : scene == scenes::FreeMode && mode == "free";
  if (!sceneOk) f.fail("scene", "\"" + scene + "\" does not play a " + kind + " run in mode \"" + mode + "\"");
  // Counted from 0, so 14 is the fifteenth level.
  f.integer(h, "", "level", 0, 14);
  for (auto [name, lo, hi] : {std::tuple{"fixedStep", 0.0005, 0.5},
                              {"maxDelta", 0.0005, 1.0},
                              {"timeScale", 0.0, 100.0},
                              {"time", 0.0, 1e9},
                              {"unscaledTime", 0.0, 1e9},
                              {"frameCount", 0.0, 1e15},
                              {"fixedPhase", 0.0, 1.0},
                              {"car", 0.0, 9.0}})
    f.number(h, "", name, lo, hi);
  // The seed is a full 64-bit value, so it is tested by its JSON type instead of a range: -1 and
  // 5.0 are both refused.
  if (!f.field(h, "", "seed", "a whole number of 0 or more").is_number_unsigned())
    f.fail("seed", "expected a whole number of 0 or more, found " + engine::shortJson(h["seed"]));
  const auto& sc = f.field(h, "", "screen", "[width, height]");
  // The lower bounds are written as !(x >= 16) so that a value that compares false with everything
  // is refused too.
  if (!sc.is_array() || sc.size() != 2 || !sc[0].is_number() || !sc[1].is_number() || !(sc[0].get<double>() >= 16) ||
      !(sc[1].get<double>() >= 16) || sc[0].get<double>() > 16384 || sc[1].get<double>() > 16384)
    f.fail("screen", "expected [width, height] in pixels 16..16384, found " + engine::shortJson(sc));
  const auto& save = f.object(h, "", "save");
  if (save.size() > kMaxSavedKeys) f.fail("save", "holds more than " + std::to_string(kMaxSavedKeys) + " keys");
  for (auto& [key, v] : save.items()) {
    // Whole numbers are int keys, numbers with a point float keys, texts string keys.
    const bool ok =
        key.size() <= 256 &&
        ((v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX) ||
         v.is_number_float() || v.is_string());
    if (!ok) f.fail("save", "has a bad entry for key \"" + key.substr(0, 64) + "\"");
  }
  const std::string rel = h["levelFile"];
  const std::filesystem::path relPath(rel);
  // Any ".." refuses the path, even inside a file name, since the path is joined to the asset
  // folder later.
  if (rel.empty() || relPath.is_absolute() || rel.find("..") != std::string::npos)
    f.fail("levelFile", "\"" + rel + "\" is not a file inside the asset folder");
}
}  // namespace

// Returns an empty text when the replay can be played, else the reason it cannot. Warnings are
// added to the caller's list and do not stop the playback. The header is checked first because
// everything after it indexes fields without asking whether they exist.
std::string checkReplay(const ReplayFile& r, const std::filesystem::path& assetDir,
                        std::vector<std::string>& warnings) {
  const nlohmann::json& h = r.header;
  try {
    checkHeader(h);
  } catch (const HeaderError& e) {
    return e.what();
  }
  if (!r.result.is_object()) return "the result is not an object";
  if (r.frames.empty()) return "holds no frames";

  const std::string rel = h["levelFile"];
  const auto file = assetDir / std::filesystem::path(rel);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    return "was recorded on \"" + rel + "\", which this build's assets no longer have";
  const std::string hash = fileHash(file.string());
  // Touches are replayed blindly, with no correction towards the recorded path, so even a small
  // change to the level file is a refusal and not a warning.
  if (hash != h["levelHash"].get<std::string>())
    return "was recorded on another version of \"" + rel + "\" (level hash " + h["levelHash"].get<std::string>() +
           ", this build's is " + hash + "): its inputs would drive a different course (record it again on this level)";
  if (h["format"].get<int>() < kFirstFormatWithAds)
    warnings.push_back("is replay format " + h["format"].dump() +
                       ", which keeps no ad answers: a run that showed an ad or was revived by one plays as if none "
                       "came");
  if (h["build"] != buildVersion())
    warnings.push_back("recorded by build \"" + h["build"].get<std::string>() + "\", this is \"" + buildVersion() +
                       "\": the inputs are the same, the car's physics may not be");
  return {};
}

// Writes the recorded save key by key; keys already in the store that the header lacks are left
// alone. The JSON type picks the setter, so 3 becomes an int and 3.0 a float. It relies on
// checkHeader() having refused whole numbers outside 32 bits and values of other types.
void seedStore(const ReplayFile& r, engine::PrefStore& store) {
  for (auto& [key, v] : r.header["save"].items()) {
    if (v.is_number_integer())
      store.setInt(key, v.get<std::int32_t>());
    else if (v.is_number_float())
      store.setFloat(key, v.get<float>());
    else
      store.setString(key, v.get<std::string>());
  }
}

ReplayPlayback::ReplayPlayback(ReplayFile replay, FrameClock& clock) : replay_(std::move(replay)), clock_(clock) {
  // Touch positions are scaled by this size until a frame brings a new one, so it needs a usable
  // value before the first frame.
  const auto& sc = replay_.header.value("screen", nlohmann::json::array({1280, 720}));
  if (sc.is_array() && sc.size() == 2) screen_ = {sc[0].get<float>(), sc[1].get<float>()};
}

// Callbacks left with the ad facade or in the main-thread queue may outlive this object; they look
// at this flag before they use it.
ReplayPlayback::~ReplayPlayback() { *alive_ = false; }

ReplayPlayback* ReplayPlayback::of(const engine::Runtime& rt) { return rt.service<ReplayPlayback>(); }

ReplayPlayback& ReplayPlayback::install(engine::Runtime& rt, ReplayFile replay, FrameClock& clock) {
  // The subsystem list gets a plain pointer and the caller a reference, so both depend on the
  // service registration to keep the object alive.
  auto p = std::make_shared<ReplayPlayback>(std::move(replay), clock);
  rt.setService(p);
  rt.addSubsystem(p.get());
  return *p;
}

void ReplayPlayback::attach(engine::Runtime& rt, const RunInfo& info, engine::GameObject& controller) {
  const nlohmann::json& h = replay_.header;
  if (attached_) {
    // The replay's run was left (a restart); its frames are done with, and the new run is not fed.
    return;
  }
  // The defaults "" and -1 stand for a missing field. On a mismatch nothing is changed: attached_
  // stays false, and pollEvents() then applies no recorded input.
  if (info.scene != h.value("scene", "") || info.level != h.value("level", -1)) {
    engine::logError("replay: the scene built \"", info.scene, "\" level ", info.level, ", the replay holds \"",
                     h.value("scene", ""), "\" level ", h.value("level", -1));
    return;
  }
  info_ = info;
  auto& t = rt.time();
  // These fields are read without defaults, so the header must have passed checkReplay(). The step
  // lengths, the clock and the phase within a fixed step are restored together: if one differed,
  // physics steps would fall in other frames than in the recording and the car would drift from
  // its recorded path.
  t.fixedDeltaTime = h["fixedStep"].get<float>();
  t.maximumDeltaTime = h["maxDelta"].get<float>();
  t.timeScale = h["timeScale"].get<float>();
  t.time = h["time"].get<double>();
  t.unscaledTime = h["unscaledTime"].get<double>();
  t.frameCount = h["frameCount"].get<std::uint64_t>();
  rt.setFixedPhase(h["fixedPhase"].get<double>());
  RunRandom::of(rt).reseed(h["seed"].get<std::uint64_t>());
  if (auto* router = engine::UiRouter::of(rt); router && followRecordedScreen) router->setScreen(screen_);
  controller.addComponent<ReplayFeeder>();
  attached_ = true;
  standInForAds(rt, h["format"].get<int>() >= kFirstFormatWithAds);
}

namespace {
engine::ads::AdScreens* adScreens(engine::Runtime& rt) {
  auto* sdks = rt.service<engine::ads::AdSdks>();
  return sdks ? sdks->screens().get() : nullptr;
}

void putUp(engine::Runtime& rt, const AdScreen& s) {
  if (auto* screens = adScreens(rt))
    screens->open({engine::ads::AdFormat(s.format), s.network, s.closeAfter, s.video, nullptr});
}
}  // namespace

// The networks are off in a playback: the facade asks the recording instead, and the banners'
// band is the recorded one.
void ReplayPlayback::standInForAds(engine::Runtime& rt, bool on) {
  using Ads = Tessiro::AdManager;
  // The facade's hook is static and can be called after this playback is gone, so it holds a weak
  // pointer and answers false unless the playback is still alive. While on, the banner band starts
  // at 0 until a frame records another; switching off removes both overrides.
  adsStandIn_ = on;
  if (on) {
    std::weak_ptr<bool> alive = alive_;
    Ads::standIn = [alive, this, &rt](Ads::Ask k) {
      auto a = alive.lock();
      return a && *a && answerAd(rt, int(k));
    };
  } else {
    Ads::standIn = nullptr;
  }
  if (auto* screens = adScreens(rt)) screens->topBandOverride = on ? std::optional<float>(0.0f) : std::nullopt;
}

// Answers an ad question from the current frame by the first event of that kind not used yet. With
// Ready, Rewarded, Ready recorded, the first RewardedReady takes event 0, the second takes event 2
// and a third gets false. The order between different kinds is not checked.
bool ReplayPlayback::answerAd(engine::Runtime& rt, int ask) {
  if (!current_) return false;
  using Ask = Tessiro::AdManager::Ask;
  const AdEvent::Kind kind = Ask(ask) == Ask::RewardedReady  ? AdEvent::Ready
                             : Ask(ask) == Ask::ShowRewarded ? AdEvent::Rewarded
                                                             : AdEvent::Interstitial;
  const auto& ads = replay_.frames[*current_].ads;
  for (std::size_t i = 0; i < ads.size(); ++i) {
    // adsUsed_ is emptied at each new frame and sized at the first answer, so an index beyond its
    // end counts as unused.
    if (ads[i].kind != kind || (i < adsUsed_.size() && adsUsed_[i])) continue;
    adsUsed_.resize(ads.size(), false);
    adsUsed_[i] = true;
    if (ads[i].screen) putUp(rt, *ads[i].screen);
    return true;
  }
  return false;
}

// Passes one recorded touch to the router. fingers_ maps the recording's finger index to the id
// the router gave at touchDown, since the two numberings are independent.
void ReplayPlayback::send(engine::Runtime& rt, const TouchEvent& e) {
  auto* router = engine::UiRouter::of(rt);
  if (!router) return;
  // Positions are pixels of the recorded screen. Recorded at 1280x720 and played at 1920x1080, the
  // scale is 1.5, so a touch at (640, 100) lands at (960, 150).
  const glm::vec2 scale = followRecordedScreen ? glm::vec2(1.0f) : router->screen() / screen_;
  const glm::vec2 p = e.position * scale;
  const auto phase = engine::TouchPhase(e.phase);
  if (phase == engine::TouchPhase::Began) {
    // A finger that comes down again while still held is lifted first; otherwise its old id would
    // be lost and that touch would stay down in the router.
    if (auto it = fingers_.find(e.finger); it != fingers_.end()) router->touchUp(it->second);
    fingers_[e.finger] = router->touchDown(p);
    return;
  }
  auto it = fingers_.find(e.finger);
  if (it == fingers_.end()) return;
  if (phase == engine::TouchPhase::Moved) {
    router->touchMove(it->second, p);
  } else {
    // Ended and Canceled are both played as a lift.
    router->touchUp(it->second);
    fingers_.erase(it);
  }
}

// Picks the next recorded frame and hands over what must be in place before it runs. Returns false
// once the frames are used up or the run was left; clearing current_ then also silences
// feedInFrame() and answerAd().
bool ReplayPlayback::beforeFrame(engine::Runtime& rt) {
  if (done() || runEnded_) {
    current_.reset();
    return false;
  }
  const std::size_t i = next_++;
  current_ = i;
  const Frame& f = replay_.frames[i];
  // Comes before the touches, whose positions are in pixels of this new screen.
  if (f.screen) {
    screen_ = *f.screen;
    if (auto* router = engine::UiRouter::of(rt); router && followRecordedScreen) router->setScreen(screen_);
  }
  clock_.queue(f.dt);
  if (f.drive) drive_ = *f.drive;
  adsUsed_.clear();
  if (adsStandIn_) {
    if (auto* screens = adScreens(rt); screens && f.topBand) screens->topBandOverride = *f.topBand;
    // What came from the networks' callbacks came through the main-thread queue, drained after
    // this frame's physics: it goes the same way.
    std::weak_ptr<bool> alive = alive_;
    for (const AdEvent& a : f.ads) {
      if (a.kind == AdEvent::Reward)
        rt.mainThread().post([] { Tessiro::AdManager::Instance()->RewardUser(); });
      else if (a.kind == AdEvent::Screen && a.screen)
        rt.mainThread().post([alive, &rt, s = *a.screen] {
          if (auto live = alive.lock(); live && *live) putUp(rt, s);
        });
    }
  }
  steer(rt);
  bool early = false;
  for (const TouchEvent& e : f.touches)
    if (e.stage == Stage::BeforeFrame) {
      send(rt, e);
      early = true;
    }
  // Touches from between frames are flushed by themselves, so they take effect before those of the
  // input phase are sent below.
  if (early)
    if (auto* router = engine::UiRouter::of(rt)) router->flush();
  for (const TouchEvent& e : f.touches)
    if (e.stage == Stage::Input) send(rt, e);
  return true;
}

// Puts the car under a ReplayDriver while the recording had a driver other than the player. Runs
// that never had one leave at once. If no car is found yet, drive_ keeps its value and the next
// frame tries again.
void ReplayPlayback::steer(engine::Runtime& rt) {
  ReplayDriver* d = driver_.get();
  if (!drive_.on && !d) return;
  engine::GameObject* car = nullptr;
  if (auto* gp = GamePlayController::instance()) car = gp->car.get();
  if (!car) car = rt.findWithTag("Player");
  auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
  if (!cc) return;
  if (drive_.on && !d) {
    d = &car->addComponent<ReplayDriver>();
    driver_ = engine::handleTo(d);
  }
  // Refreshed in every frame that finds the car, though drive_ itself changes only when a frame
  // recorded a change.
  d->controls = drive_;
  // The wheel is taken only when another driver, or none, has it, and given up only if this driver
  // still holds it, so a driver set by someone else in the meantime is not removed.
  if (drive_.on && cc->driver() != d) {
    d->setEnabled(true);
    cc->setDriver(d);
  } else if (!drive_.on && cc->driver() == d) {
    d->setEnabled(false);
    cc->setDriver(nullptr);
  }
}

void ReplayDriver::drive(engine::CarController&, engine::CarControls& c) {
  c.throttle = controls.throttle;
  c.brake = controls.brake;
  c.steer = controls.steer;
  c.boost = controls.boost;
  c.handbrake = controls.handbrake;
}

// Sends the touches that were recorded during the behaviours. ReplayFeeder calls it from its
// update, so they arrive in that phase again; flush() follows at once because the router's input
// phase for this frame has passed.
void ReplayPlayback::feedInFrame(engine::Runtime& rt) {
  if (!current_) return;
  bool any = false;
  for (const TouchEvent& e : replay_.frames[*current_].touches)
    if (e.stage == Stage::InFrame) {
      send(rt, e);
      any = true;
    }
  if (any)
    if (auto* router = engine::UiRouter::of(rt)) router->flush();
}

// Swaps the window's input for the recorded one. The clearing comes before the test for a current
// frame, so the devices stay cut off before the run is attached and after its last frame too.
void ReplayPlayback::pollEvents(engine::Runtime& rt) {
  auto* in = rt.service<engine::Input>();
  auto* router = engine::UiRouter::of(rt);
  // Whatever the window's devices did this frame is not the run's.
  if (router) {
    router->setDeviceTouches({}, router->screen());
    router->wheelScrolls = false;
  }
  if (in) {
    // The window's events all arrive in the first frame of a picture: a later one must not drop its key presses.
    if (keepWindowInput && !windowFresh_) {
      // Held until windowInput() collects it; until then later frames leave it untouched.
      window_ = *in;
      windowFresh_ = true;
    }
    *in = engine::Input{};
  }
  if (!current_ || !attached_) return;
  const Frame& f = replay_.frames[*current_];
  // A frame holds these only when they changed, so the members repeat the last value: a tilt
  // recorded in frame 10 and next in frame 50 is applied in all the frames between.
  if (f.tilt) tilt_ = *f.tilt;
  if (f.pad) pad_ = *f.pad;
  if (f.mouseAxisX) mouseX_ = *f.mouseAxisX;
  if (in) {
    // The gamepad is not handed back: in a run it only acts by pressing the on-screen controls
    // (LevelKeys), and those presses are already among the recorded touches.
    in->acceleration = tilt_;
    in->mouseAxisX = mouseX_;
  }
  // Only the first difference is kept, since later ones usually follow from it.
  if (divergence_) return;
  // Seconds from the start of the run, as the recorded clock need not have started at 0.
  const double at = rt.time().time - replay_.header.value("time", 0.0);
  if (f.timeScale && *f.timeScale != rt.time().timeScale)
    divergence_ = "frame " + std::to_string(*current_) + " (" + std::to_string(at) + " s): time scale " +
                  std::to_string(rt.time().timeScale) + ", recorded " + std::to_string(*f.timeScale);
  else if (f.check && *f.check != ReplayRecorder::poseCheck(rt))
    divergence_ = "frame " + std::to_string(*current_) + " (" + std::to_string(at) +
                  " s): the car is not where the recording had it";
}

void ReplayPlayback::sceneUnloading(engine::Runtime& rt) {
  if (!attached_ || runEnded_) return;
  runEnded_ = true;
  if (adsStandIn_) standInForAds(rt, false);
  if (onRunEnd) onRunEnd(rt);
}

// Hands out the saved window input once, so a key press is not seen twice; after that it returns
// the runtime's current Input, or an empty one without that service. The reference points at
// shared storage that a later pollEvents() overwrites, so it should be read at once and not kept.
const engine::Input& ReplayPlayback::windowInput(engine::Runtime& rt) {
  static const engine::Input kNone;
  if (windowFresh_) {
    windowFresh_ = false;
    return window_;
  }
  const engine::Input* in = rt.service<engine::Input>();
  return in ? *in : kNone;
}

void ReplayFeeder::update() {
  if (auto* p = ReplayPlayback::of(runtime())) p->feedInFrame(runtime());
}

}  // namespace game::replay
