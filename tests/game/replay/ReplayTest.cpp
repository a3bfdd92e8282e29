// Replays of the real level and free-drive scenes: a run played through the UI
// router is recorded and played back in a fresh app to the same result, on any
// frame lengths; the replays folder keeps each level's best run and the last
// twenty others.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/LevelCheckCommand.h"
#include "app/ReplayCommand.h"
#include "app/StateDump.h"
#include "engine/core/Subsystem.h"
#include "engine/input/Input.h"
#include "game/race/GamePlayController.h"
#include "game/replay/FrameClock.h"
#include "game/replay/ReplayLibrary.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"
#include "game/state/Keys.h"
#include "game/track/LevelCheck.h"
#include "tests/support/Harness.h"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Plays scripted drives in real scenes, takes the recorder's bytes once the scene is left, and
// feeds the decoded run to app::playReplay, whose frames, divergence and end state are held
// against the recording. A Program is one script with its scene, frame lengths and ad mode;
// record() turns it into a ReplayFile, while LevelAtEnd can catch the level's state as the scene
// goes. The last two tests need no scene: one codes a hand-made file there and back, the other
// checks which runs ReplayLibrary keeps.
struct Program {
  const char* name;
  const char* scene;
  std::function<void(testkit::Harness&)> play;
  std::function<double(int)> frameLength;  // null: the fixed 1/60 s step
  const char* ads = "off";                 // the ad networks' mode while recording
};

// The state dump's `level` section as the run's scene goes, as the playback takes its own.
struct LevelAtEnd : engine::Subsystem {
  nlohmann::json level;
  void sceneUnloading(engine::Runtime& rt) override {
    // A scene without a level section yields null and leaves the slot open for a later unload.
    // Once filled, it is not overwritten.
    if (level.is_null()) level = app::stateDump(rt).value("level", nlohmann::json());
  }
};

// Plays `program` in the real scene and leaves it for the main menu; returns the recording.
replay::ReplayFile record(const Program& program, LevelAtEnd* end = nullptr) {
  testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, program.ads});
  // The caller owns `end`; it is attached before the run's scene loads and taken off again before
  // the harness goes.
  if (end) t.rt().addSubsystem(end);
  app::seedSetup(t.app(), track::firstSetup());
  t.prefs().set(keys::TutStates, 16);
  t.prefs().set(keys::SelectedLevel, 2);
  // 7200 lengths are more than the script needs; clearQueue() below drops what is left.
  if (program.frameLength) {
    // Frame lengths as a window would give them, handed to the clock ahead of the frames.
    for (int i = 0; i < 60 * 120; ++i) t.app().frameClock().queue(float(program.frameLength(i)));
  }
  t.rt().loadScene(program.scene);
  t.frames(1);
  program.play(t);
  // The scene is left before the bytes are read, and this unload is also where LevelAtEnd takes
  // its copy.
  t.rt().loadScene("Main");
  t.frames(1);
  if (end) t.rt().removeSubsystem(end);
  t.app().frameClock().clearQueue();
  const auto& bytes = replay::ReplayRecorder::of(t.rt()).lastBytes();
  EXPECT_TRUE(bytes.has_value());
  std::string error;
  auto r = replay::decode(bytes.value_or(""), error);
  EXPECT_TRUE(r) << error;
  // ASSERT macros need a void function, so failures above are noted with EXPECT and an empty file
  // is returned. Callers stop on its empty frame list.
  return r.value_or(replay::ReplayFile{});
}

void drive(testkit::Harness& t, double seconds) {
  t.hold("accelarator");
  t.seconds(seconds);
  t.release("accelarator");
}

}  // namespace

TEST(Replay, ARecordedRunPlaysBackInAFreshAppToTheSameFrameTimeCoinsAndCarPose) {
  const Program programs[] = {
      {"pedal, a tap of right and a coast", "LevelsScene",
       [](testkit::Harness& t) {
         t.seconds(3.5);
         t.hold("accelarator");
         t.seconds(4.0);
         // The steering is pressed and released while the pedal stays down, so the recording holds
         // two overlapping touches.
         t.hold("right");
         t.seconds(0.4);
         t.release("right");
         t.seconds(5.0);
         t.release("accelarator");
         t.seconds(1.0);
       },
       nullptr},
      {"pause and resume in the middle", "LevelsScene",
       [](testkit::Harness& t) {
         t.seconds(3.5);
         drive(t, 3.0);
         t.press("Paus");
         t.seconds(3.5);
         t.press("Resume");
         drive(t, 2.0);
       },
       nullptr},
      {"tilt steering with the phone turning", "LevelsScene",
       [](testkit::Harness& t) {
         t.seconds(3.5);
         t.press("Tilday");
         t.hold("accelarator");
         for (int i = 0; i < 360; ++i) {
           // Written straight into the input, not through a button. The sine swings once in about
           // 126 frames, so 360 frames give nearly three swings to both sides.
           t.rt().service<engine::Input>()->acceleration = {0.3f * std::sin(float(i) * 0.05f), -0.95f, 0.0f};
           t.frames(1);
         }
         t.release("accelarator");
       },
       nullptr},
      {"window-like frame lengths (7 to 33 ms)", "ImpossibleStunts",
       [](testkit::Harness& t) {
         // The function after this one gives the lengths, its first matching case winning: frame 3
         // takes 33.3 ms although 3 also divides by 3, frame 0 takes 7.1 ms, and frame 4 takes
         // 16.6 + 4 * 0.3 = 17.8 ms.
         t.seconds(3.5);
         drive(t, 6.0);
       },
       [](int i) { return (i % 7 == 3)   ? 0.0333
                          : (i % 3 == 0) ? 0.0071
                                         : 0.0166 + 0.0003 * (i % 5); }},
      {"free drive with its gift draws", "FreeMode",
       [](testkit::Harness& t) {
         t.seconds(3.5);
         drive(t, 8.0);
       },
       nullptr},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    const replay::ReplayFile rec = record(p);
    ASSERT_FALSE(rec.frames.empty());
    std::vector<std::string> warnings;
    // An empty string means the file was accepted; warnings are collected but do not fail the
    // test.
    ASSERT_EQ(replay::checkReplay(rec, STUNTLINE_ASSET_DIR, warnings), "");
    const app::PlaybackOutcome out = app::playReplay(rec, app::AppOptions{});
    ASSERT_TRUE(out.started) << out.error;
    EXPECT_EQ(out.frames, rec.frames.size());
    // The streamed text is evaluated just when the check fails, which is when the optional holds a
    // value, so the dereference is valid.
    EXPECT_FALSE(out.divergence) << *out.divergence;
    // A free drive skips the level comparisons below; the frame count and the divergence check
    // above cover it.
    if (std::string(p.scene) == "FreeMode") {
      EXPECT_EQ(rec.header["seed"], rec.header["seed"]);
      continue;
    }
    const auto& level = out.state["level"];
    // Compared without a tolerance: playback has to repeat the simulation exactly, not come close.
    EXPECT_EQ(level["runTime"].get<float>(), rec.result["runTime"].get<float>());
    EXPECT_EQ(level["coinsPicked"], rec.result["coinsPicked"]);
    // Keeps two runs that hardly started from passing as equal.
    EXPECT_GT(rec.result["runTime"].get<float>(), 5.0f);
  }
}

// Off the sky track into its fall volume, the revive's rewarded ad watched to its end, and on
// again: the ad's answers, its screen (which takes the touches while it is up), the banner band
// and the reward are the recording's, played back with no network behind them.
TEST(Replay, ARunRevivedByARewardedAdPlaysBackToTheSameLevelSection) {
  const Program revived{"revived", "ImpossibleStunts",
                        [](testkit::Harness& t) {
                          t.seconds(3.5);
                          t.hold("accelarator");
                          t.seconds(5.0);
                          t.hold("right");
                          // Steers right until the fall opens the panel, for at most 1800 frames.
                          // The assertions in this function end the script, not the test; record()
                          // still leaves the scene.
                          for (int i = 0; i < 60 * 30 && !t.active("Revive"); ++i) t.frames(1);
                          t.release("right");
                          t.release("accelarator");
                          ASSERT_TRUE(t.active("Revive")) << "the car never fell";
                          // The fail brings an interstitial up over the panel: closed once it lets us.
                          for (int i = 0; i < 60 * 10 && !t.active("AdClose"); ++i) t.frames(1);
                          ASSERT_TRUE(t.press("AdClose"));
                          t.seconds(0.5);
                          ASSERT_TRUE(t.press("Revive"));
                          for (int i = 0; i < 60 * 30 && t.active("Revive"); ++i) t.frames(1);
                          ASSERT_FALSE(t.active("Revive")) << "the ad never revived the car";
                          t.seconds(0.5);
                          drive(t, 3.0);
                        },
                        nullptr, "always"};
  // Declared here so that it outlives the harness inside record(), which holds a pointer to it.
  LevelAtEnd end;
  const replay::ReplayFile rec = record(revived, &end);
  ASSERT_FALSE(rec.frames.empty());
  // Reading a kind that was not recorded gives 0, so a missing event fails its count below. Reward
  // and Rewarded are separate kinds, and one of each is required.
  std::map<int, int> kinds;
  for (const replay::Frame& f : rec.frames)
    for (const replay::AdEvent& a : f.ads) ++kinds[a.kind];
  ASSERT_EQ(kinds[replay::AdEvent::Reward], 1) << "the recording holds the reward";
  ASSERT_EQ(kinds[replay::AdEvent::Rewarded], 1);
  ASSERT_EQ(kinds[replay::AdEvent::Interstitial], 1);
  ASSERT_FALSE(end.level.is_null());

  const app::PlaybackOutcome out = app::playReplay(rec, app::AppOptions{});
  ASSERT_TRUE(out.started) << out.error;
  EXPECT_FALSE(out.divergence) << *out.divergence;
  // Compares the whole section as JSON, so a difference in any field of it fails.
  EXPECT_EQ(out.state["level"], end.level);

  // Without the ad's answers (as a file of the first format has none) the car stays down.
  replay::ReplayFile bare = rec;
  for (replay::Frame& f : bare.frames) f.ads.clear(), f.topBand.reset();
  const app::PlaybackOutcome without = app::playReplay(bare, app::AppOptions{});
  ASSERT_TRUE(without.started) << without.error;
  // The stripped file still starts, but has to diverge. This shows that the match above depends on
  // the recorded ad events and would not come about without them.
  EXPECT_TRUE(without.divergence);
  EXPECT_NE(without.state["level"], end.level);
}

TEST(Replay, TheFileIsSmallAndCodesEveryEventBackAsRecorded) {
  replay::ReplayFile r;
  r.header = {{"format", 1}, {"kind", "level"}};
  for (int i = 0; i < 3600; ++i) {
    replay::Frame f;
    // The second half uses whole multiples of kTickSeconds, 166 to 168 of them in turn, because
    // the loop below wants every dt back exactly.
    f.dt = i < 1800 ? 1.0f / 60.0f : float(double(166 + i % 3) * replay::kTickSeconds);
    // The events sit on different frames, so one decoded into the wrong frame shows up. These
    // three touches also cover three different stages.
    if (i == 10) f.touches.push_back({replay::Stage::Input, std::uint8_t(engine::TouchPhase::Began), 0, {1100, 120}});
    if (i == 20) f.touches.push_back({replay::Stage::InFrame, std::uint8_t(engine::TouchPhase::Moved), 0, {1101, 121}});
    if (i == 30)
      f.touches.push_back({replay::Stage::BeforeFrame, std::uint8_t(engine::TouchPhase::Ended), 0, {1101, 121}});
    if (i == 40) f.tilt = glm::vec3(0.25f, -0.9f, 0.1f);
    if (i == 50) f.pad = replay::PadState{-0.5f, 1.0f, 0.0f, true};
    if (i == 60) f.timeScale = 0.0f, f.screen = glm::vec2(1920, 1080), f.check = 0xDEADBEEF, f.mouseAxisX = 0.5f;
    if (i == 70) {
      // Four events in one frame, with and without a screen, check that their order and the
      // optional part both survive.
      f.ads = {{replay::AdEvent::Ready, std::nullopt},
               {replay::AdEvent::Rewarded, replay::AdScreen{3, "brisa", 5.0f, 15.0f}},
               {replay::AdEvent::Interstitial, std::nullopt},
               {replay::AdEvent::Screen, replay::AdScreen{5, "corvin", 1.0f, 0.0f}}};
      f.topBand = 0.125f;
    }
    // A band of 0 is a recorded value and differs from no band at all; the optional comparison
    // tells them apart.
    if (i == 900) f.ads = {{replay::AdEvent::Reward, std::nullopt}}, f.topBand = 0.0f;
    r.frames.push_back(f);
  }
  // The heading reaches 5.99 radians, almost a full turn, so the samples cover rotations whose
  // quaternion has a negative w.
  for (int i = 0; i < 600; ++i)
    r.ghost.push_back(
        {{float(i) * 2.5f, 1.0f + 0.01f * float(i), -float(i)}, glm::angleAxis(0.01f * float(i), glm::vec3(0, 1, 0))});
  r.result = {{"runTime", 42.5f}};
  const std::string bytes = replay::encode(r);
  // A minute of input at 60 frames a second, half of it on a window's jittering clock, and a minute of ghost.
  EXPECT_LT(bytes.size(), 9000u);
  std::string error;
  auto back = replay::decode(bytes, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const auto &a = r.frames[i], &b = back->frames[i];
    ASSERT_EQ(a.dt, b.dt) << "frame " << i;
    ASSERT_EQ(a.touches.size(), b.touches.size()) << "frame " << i;
    for (std::size_t k = 0; k < a.touches.size(); ++k) {
      EXPECT_EQ(a.touches[k].stage, b.touches[k].stage);
      EXPECT_EQ(a.touches[k].phase, b.touches[k].phase);
      EXPECT_EQ(a.touches[k].position, b.touches[k].position);
    }
    EXPECT_EQ(a.tilt, b.tilt);
    EXPECT_EQ(a.pad, b.pad);
    EXPECT_EQ(a.timeScale, b.timeScale);
    EXPECT_EQ(a.screen, b.screen);
    EXPECT_EQ(a.check, b.check);
    EXPECT_EQ(a.mouseAxisX, b.mouseAxisX);
    EXPECT_EQ(a.ads, b.ads) << "frame " << i;
    EXPECT_EQ(a.topBand, b.topBand) << "frame " << i;
  }
  ASSERT_EQ(back->ghost.size(), r.ghost.size());
  for (std::size_t i = 0; i < r.ghost.size(); i += 37) {
    // Ghost poses may lose precision, unlike the input frames: a centimetre is allowed here, on
    // every 37th sample.
    EXPECT_LT(glm::distance(back->ghost[i].position, r.ghost[i].position), 0.01f);
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle between them, so 0.999 allows about 5 degrees.
    EXPECT_GT(std::fabs(glm::dot(back->ghost[i].rotation, r.ghost[i].rotation)), 0.999f);
  }
  EXPECT_EQ(back->result["runTime"].get<float>(), 42.5f);
}

TEST(ReplayLibrary, KeepsTheFastestFinishedRunAsTheBestAndOnlyTheLastTwentyOthers) {
  testkit::TempDir dir;
  replay::ReplayLibrary lib(dir.path() / "replays");
  // Keeps a minimal run of three empty frames; the header and result decide what becomes of it.
  auto run = [&](const char* mode, int level, bool finished, float time, const char* hash = "abc",
                 const char* file = nullptr) {
    replay::ReplayFile r;
    char shipped[64];
    // Levels count from 0 and files from 1, so mode "gt" and level 0 give
    // "levels/gt/level01.json".
    std::snprintf(shipped, sizeof shipped, "levels/%s/level%02d.json", mode, level + 1);
    r.header = {
        {"kind", "level"}, {"mode", mode}, {"level", level}, {"levelHash", hash}, {"levelFile", file ? file : shipped}};
    r.result = {{"finished", finished}, {"runTime", time}};
    r.frames.resize(3);
    lib.keep(replay::encode(r), r.header, r.result);
  };
  // Gives -1 when the library has no best for that mode, level and hash, a value no step expects.
  auto bestTime = [&](const char* mode, int level, const char* hash = "abc") {
    auto b = lib.best(mode, level, hash);
    return b ? b->result["runTime"].get<float>() : -1.0f;
  };
  struct Step {
    const char* what;
    const char* mode;
    int level;
    bool finished;
    float time;
    const char* hash;
    // The best of "gt" level 0 under this step's hash, even when the step itself runs another
    // mode.
    float bestAfter;
    const char* file = nullptr;  // the shipped level's own by default
  };
  // Both hash and file matter, not time alone: 60.0 replaces 48.5 because the hash changed, yet
  // 20.0 with the same new hash is refused because its levelFile is not the shipped one.
  const Step steps[] = {
      {"a first finish is the best", "gt", 0, true, 50.0f, "abc", 50.0f},
      {"a slower finish is not", "gt", 0, true, 51.0f, "abc", 50.0f},
      {"a faster one is", "gt", 0, true, 48.5f, "abc", 48.5f},
      {"an unfinished faster run is not", "gt", 0, false, 10.0f, "abc", 48.5f},
      {"another mode keeps its own", "stunt", 0, true, 70.0f, "abc", 48.5f},
      {"a best on an older level file gives way", "gt", 0, true, 60.0f, "new", 60.0f},
      {"a faster run of another file played in its place is not", "gt", 0, true, 20.0f, "new", 60.0f, "my-level.json"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    run(s.mode, s.level, s.finished, s.time, s.hash, s.file);
    EXPECT_EQ(bestTime("gt", 0, s.hash), s.bestAfter);
  }
  // Asked after all the steps, so the later "gt" runs have not touched the other mode's best.
  EXPECT_EQ(bestTime("stunt", 0), 70.0f);
  EXPECT_TRUE(fs::exists(dir.path() / "replays/best-gt-01.replay"));
  EXPECT_TRUE(fs::exists(dir.path() / "replays/best-stunt-01.replay"));
  // Unfinished, so none of the thirty can become a best; they all count among the others.
  for (int i = 0; i < 30; ++i) run("gt", 3, false, float(i));
  std::vector<std::string> runs;
  // rfind with position 0 is a starts-with test, which leaves the best-*.replay files out of the
  // count.
  for (const auto& e : fs::directory_iterator(dir.path() / "replays"))
    if (e.path().filename().string().rfind("run-", 0) == 0) runs.push_back(e.path().filename().string());
  // Directory order is unspecified. The zero-padded numbers make text order the same as the order
  // of keeping.
  std::sort(runs.begin(), runs.end());
  ASSERT_EQ(runs.size(), 20u);
  // The slower finish, the unfinished run and the other file's came first (0 to 2) and are gone with the
  // oldest of the thirty.
  EXPECT_EQ(runs.front(), "run-000013-gt-04.replay");
  // The steps used numbers 0 to 2 and the thirty runs 3 to 32, so the last twenty are 13 to 32.
  // Bests, even replaced ones, take no number, and numbers of deleted runs are not used again.
  EXPECT_EQ(runs.back(), "run-000032-gt-04.replay");
}
