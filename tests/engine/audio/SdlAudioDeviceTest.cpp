/*
 * Plays short generated sine clips through SdlAudioDevice and checks the result in two ways. Tests
 * on SDL's dummy driver ask the device which voices still play; tests on the disk driver let SDL
 * write the mix to a raw file, then count its zero crossings and peaks. The fixture picks the
 * driver through the environment before a device opens, collects log lines and fails a test that
 * leaves an error line. A disk test keeps its device in an inner block, because the device must
 * close before the file is read. Sound runs in real time, so the sleeps are part of the checks.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::SdlAudioDevice;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The name is kept as a bare pointer, so it must outlive this object, as a string literal does.
  // The old value is copied before setenv, which may change the text getenv points at.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Scopes nest: the inner block of a disk test goes back to the fixture's "dummy", and the
  // fixture then restores what the process had.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Holds nothing if the variable was unset, which is not the same as set to an empty string.
  std::optional<std::string> old_;
};

// A sine of whole cycles, so it loops without a seam.
engine::ClipRef sine(double seconds, double hz, double amplitude = 0.5) {
  // Whole cycles depend on the caller: for a loop, seconds times hz must be a whole number. 0.1 s
  // at 440 Hz is 44 cycles; 0.06 s at 880 Hz is 52.8, which does for a one-shot, as it has no
  // seam.
  auto c = std::make_shared<engine::AudioClip>();
  c->name = "test-sine";
  c->samples.resize(std::size_t(std::lround(seconds * c->sampleRate)));
  // Amplitude 0.5 peaks at 0.5 * 32767, rounded to 16384, the level the file checks look for.
  // Above 1 a sample would no longer fit 16 bits.
  for (std::size_t i = 0; i < c->samples.size(); ++i)
    c->samples[i] = std::int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * double(i) / c->sampleRate)));
  return c;
}

// Polls every 5 ms and asks the predicate before the clock, so a condition met during the last
// sleep still counts as success.
template <class Pred>
bool waitFor(Pred done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Every test owns the log and runs on SDL's dummy driver unless it says otherwise.
class AudioSdlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::setLogSink([this](LogLevel level, std::string_view line) { log_.push_back({level, std::string(line)}); });
  }
  // The sink captures this fixture, so it is taken out before log_ goes. A test's device is a
  // local and has closed by now, so error lines from its closing count too.
  void TearDown() override {
    engine::setLogSink({});
    EXPECT_THAT(lines(LogLevel::Error), IsEmpty());
  }
  std::vector<std::string> lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& [l, text] : log_)
      if (l == level) out.push_back(text);
    return out;
  }
  // ASSERT_NE cannot be used in a function that returns a value, so this may return null after a
  // failed check and each caller asserts again.
  std::unique_ptr<SdlAudioDevice> openDummy() {
    std::string error;
    auto device = SdlAudioDevice::open(nullptr, &error);
    EXPECT_NE(device, nullptr) << error;
    return device;
  }

  // Built with the fixture, before the test body runs, so a device opened there already sees the
  // dummy driver.
  ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
  std::vector<std::pair<LogLevel, std::string>> log_;
};

TEST_F(AudioSdlDevice, OneShotsFinishWhileLoopsPlayUntilStopped) {
  auto device = openDummy();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->name(), "sdl:dummy");
  const int loop = device->play(sine(0.1, 440), 1.0f, true, 1.0f);
  const int shot = device->play(sine(0.06, 880), 1.0f, false, 1.0f);
  ASSERT_GT(loop, 0);
  ASSERT_GT(shot, 0);
  EXPECT_NE(loop, shot);
  EXPECT_TRUE(device->isPlaying(loop));
  EXPECT_TRUE(device->isPlaying(shot));

  EXPECT_TRUE(waitFor([&] { return !device->isPlaying(shot); }, 2000ms)) << "a 60 ms clip still plays";
  std::this_thread::sleep_for(200ms);  // two more turns of the 100 ms loop
  EXPECT_TRUE(device->isPlaying(loop));
  device->stop(loop);
  EXPECT_FALSE(device->isPlaying(loop));
}

TEST_F(AudioSdlDevice, PauseHoldsEveryVoiceUntilResumed) {
  auto device = openDummy();
  ASSERT_NE(device, nullptr);
  const int before = device->play(sine(0.06, 440), 1.0f, false, 1.0f);
  device->setPaused(true);
  EXPECT_TRUE(device->paused());
  const int during = device->play(sine(0.06, 660), 1.0f, false, 1.0f);
  // More than three times the length of either 60 ms clip, so a voice that ignored the pause would
  // have finished.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(device->isPlaying(before)) << "ran on through the pause";
  EXPECT_TRUE(device->isPlaying(during)) << "started during the pause";

  device->setPaused(false);
  EXPECT_FALSE(device->paused());
  EXPECT_TRUE(waitFor([&] { return !device->isPlaying(before) && !device->isPlaying(during); }, 2000ms));
}

TEST_F(AudioSdlDevice, ReusedChannelsNeverReviveAnOldVoice) {
  auto device = openDummy();
  ASSERT_NE(device, nullptr);
  auto clip = sine(0.1, 440);
  std::vector<int> voices;
  // Loops, so that no channel comes free by itself while the rest are being filled.
  for (int i = 0; i < SdlAudioDevice::kChannels; ++i) voices.push_back(device->play(clip, 0.5f, true, 1.0f));
  for (int v : voices) EXPECT_TRUE(device->isPlaying(v));
  EXPECT_EQ(device->play(clip, 0.5f, true, 1.0f), -1) << "every channel is busy";

  device->stop(voices[0]);
  const int next = device->play(clip, 0.5f, true, 1.0f);  // takes the stopped voice's channel
  ASSERT_GT(next, 0);
  EXPECT_NE(next, voices[0]);
  EXPECT_FALSE(device->isPlaying(voices[0]));
  EXPECT_TRUE(device->isPlaying(next));
  // Calls with the old id must not reach the voice that now has its channel.
  device->setVolume(voices[0], 0.0f);
  device->setPitch(voices[0], 2.0f);
  device->stop(voices[0]);
  EXPECT_TRUE(device->isPlaying(next));
}

// Ids that were never given out must be harmless in each call: isPlaying says false, and the
// others must not log an error, which TearDown would catch.
TEST_F(AudioSdlDevice, RefusesNothingToPlay) {
  auto device = openDummy();
  ASSERT_NE(device, nullptr);
  auto empty = std::make_shared<engine::AudioClip>();
  EXPECT_EQ(device->play(nullptr, 1.0f, false, 1.0f), -1);
  EXPECT_EQ(device->play(empty, 1.0f, true, 1.0f), -1);
  EXPECT_FALSE(device->isPlaying(-1));
  EXPECT_FALSE(device->isPlaying(12345));
  device->stop(12345);
  device->setVolume(12345, 1.0f);
  device->setPitch(12345, 1.0f);
}

// The environment names a driver that does not exist, so the first open fails in both cases. A
// usable fallback costs one warning; an unusable one costs a second and ends at the null device.
TEST_F(AudioSdlDevice, FallsBackToTheDummyDriverThenToTheNullDevice) {
  struct Case {
    const char* fallback;
    std::string name;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"dummy", "sdl:dummy", {"using SDL's dummy driver instead"}},
      {"bogus-too", "null", {"using SDL's bogus-too driver instead", "running with the null audio device"}},
  };
  ScopedEnv broken("SDL_AUDIODRIVER", "no-such-driver");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fallback);
    log_.clear();
    auto device = SdlAudioDevice::openOrFallback(c.fallback);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->name(), c.name);
    const auto warnings = lines(LogLevel::Warn);
    // Asserted, not expected: the lines below index both lists by this size.
    ASSERT_EQ(warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_THAT(warnings[i], HasSubstr(c.warnings[i]));
    EXPECT_THAT(warnings[0], HasSubstr("no-such-driver")) << "the line says why";
    const int voice = device->play(sine(0.1, 440), 1.0f, true, 1.0f);
    EXPECT_TRUE(device->isPlaying(voice)) << "a working device either way";
  }
}

// Reads the mixed output the disk driver wrote: frames of 16-bit samples.
std::vector<std::int16_t> readFirstChannel(const fs::path& file, int channels) {
  // A file that cannot be opened gives an empty result, which the callers' size checks turn into a
  // failure.
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> out;
  // A stereo frame is 4 bytes, so the samples at bytes 0, 4, 8 are taken and a cut-off frame at
  // the end is dropped. channels must be at least 1, or the step is zero and the loop never ends.
  for (std::size_t i = 0; i + 2 * std::size_t(channels) <= bytes.size(); i += 2 * std::size_t(channels)) {
    std::int16_t s;
    std::memcpy(&s, &bytes[i], 2);
    out.push_back(s);
  }
  return out;
}

TEST_F(AudioSdlDevice, OutputFollowsPitchVolumeAndStop) {
  // The process id keeps test processes running side by side from writing to the same file.
  const fs::path file = fs::temp_directory_path() / ("stuntline-audio-" + std::to_string(getpid()) + ".raw");
  int rate = 0, channels = 0;
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    std::string error;
    auto device = SdlAudioDevice::open(nullptr, &error);
    ASSERT_NE(device, nullptr) << error;
    ASSERT_EQ(device->name(), "sdl:disk");
    rate = device->outputRate();
    channels = device->outputChannels();
    const int voice = device->play(sine(0.1, 440, 0.5), 1.0f, true, 1.0f);
    std::this_thread::sleep_for(300ms);
    device->setPitch(voice, 2.0f);
    std::this_thread::sleep_for(300ms);
    device->setVolume(voice, 0.5f);
    std::this_thread::sleep_for(300ms);
    device->stop(voice);
    // Three windows of 50 ms, so the last full one lies wholly after the stop.
    std::this_thread::sleep_for(150ms);
  }
  const std::vector<std::int16_t> mono = readFirstChannel(file, channels);
  fs::remove(file);

  // Each window's pitch (by rising zero crossings) and peak, in the order they were heard.
  struct Window {
    double hz;
    int peak;
  };
  std::vector<Window> windows;
  // A twentieth of a second, so crossings times 20 is the pitch: 22 rising crossings mean 440 Hz.
  const std::size_t size = std::size_t(rate / 20);
  for (std::size_t at = 0; at + size <= mono.size(); at += size) {
    int crossings = 0, peak = 0;
    for (std::size_t i = at + 1; i < at + size; ++i) {
      crossings += mono[i - 1] < 0 && mono[i] >= 0;
      peak = std::max(peak, std::abs(int(mono[i])));
    }
    windows.push_back({crossings * 20.0, peak});
  }
  // The tolerances keep the three sounds apart: 440 Hz takes 374 to 506 and 880 Hz takes 748 to
  // 1012, while half volume ends near 9011 and full begins near 14746. A missing sound gives -1,
  // which fails the order checks below because base must be at least 0.
  auto firstWindow = [&](double hz, int peak) {
    for (std::size_t i = 0; i < windows.size(); ++i)
      if (std::abs(windows[i].hz - hz) < 0.15 * hz && std::abs(windows[i].peak - peak) < 0.1 * peak) return int(i);
    return -1;
  };
  const int full = 16384;
  const int base = firstWindow(440, full), raised = firstWindow(880, full), softer = firstWindow(880, full / 2);
  EXPECT_GE(base, 0) << "the clip as made";
  EXPECT_GT(raised, base) << "an octave up after setPitch(2)";
  EXPECT_GT(softer, raised) << "half as loud after setVolume(0.5)";
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.back().peak, 0) << "silent once stopped";
}

TEST_F(AudioSdlDevice, ANonFinitePitchKeepsTheVoiceAsItWas) {
  // An engine sound's pitch comes from arithmetic on speeds; a 0/0 there reached the mixing
  // thread as a NaN read position (undefined, and heard as silence).
  const fs::path file = fs::temp_directory_path() / ("stuntline-audio-nan-" + std::to_string(getpid()) + ".raw");
  int rate = 0, channels = 0;
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    std::string error;
    auto device = SdlAudioDevice::open(nullptr, &error);
    ASSERT_NE(device, nullptr) << error;
    rate = device->outputRate();
    channels = device->outputChannels();
    // A voice that starts with a NaN pitch must play at the clip's own pitch, which the 440 Hz
    // check on the file shows.
    const int voice = device->play(sine(0.1, 440, 0.5), 1.0f, true, std::nanf(""));
    ASSERT_GT(voice, 0);
    std::this_thread::sleep_for(200ms);
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
      device->setPitch(voice, bad);
      device->setVolume(voice, bad);
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(device->isPlaying(voice));
    // The disk driver writes in real time; on a loaded machine it may lag, so wait for enough sound.
    const auto enough = std::uintmax_t(rate * 0.7) * std::uintmax_t(channels) * sizeof(std::int16_t);
    std::error_code ignored;
    // On failure file_size returns the largest value, which would pass for enough, so the error
    // code is looked at after the size. A timeout is not checked here; too short a file fails the
    // length assertion below.
    waitFor([&] { return fs::file_size(file, ignored) >= enough && !ignored; }, 10000ms);
  }
  const std::vector<std::int16_t> mono = readFirstChannel(file, channels);
  fs::remove(file);
  const std::size_t size = std::size_t(rate / 20);
  // From the voice's start, every full window but the last (the device closing) holds the clip at its own pitch.
  std::size_t start = 0;
  while (start < mono.size() && mono[start] == 0) ++start;
  // If all is silence, start reaches the end and this fails. Past it, at least seven windows are
  // compared, so the loop cannot pass by checking nothing.
  ASSERT_GT(mono.size(), start + 8 * size);
  for (std::size_t at = start; at + 2 * size <= mono.size(); at += size) {
    int crossings = 0, peak = 0;
    for (std::size_t i = at + 1; i < at + size; ++i) {
      crossings += mono[i - 1] < 0 && mono[i] >= 0;
      peak = std::max(peak, std::abs(int(mono[i])));
    }
    EXPECT_NEAR(crossings * 20.0, 440.0, 66.0) << "window at " << at;
    EXPECT_NEAR(peak, 16384, 1640) << "window at " << at;
  }
}

}  // namespace

namespace engine {
namespace {

TEST_F(AudioSdlDevice, VoicesAddUpAndALoudSumClipsInsteadOfWrapping) {
  const fs::path file = fs::temp_directory_path() / ("stuntline-audio-sum-" + std::to_string(getpid()) + ".raw");
  int rate = 0, channels = 0;
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    std::string error;
    auto device = SdlAudioDevice::open(nullptr, &error);
    ASSERT_NE(device, nullptr) << error;
    rate = device->outputRate();
    channels = device->outputChannels();
    // Started during a pause, both begin on the same frame: in phase, 1.5 times full scale.
    device->setPaused(true);
    // Each voice peaks at 24575, so the sum is 49150 and must be held at 32767. Wrapped to 16 bits
    // it would become -16386.
    device->play(sine(0.1, 440, 0.75), 1.0f, true, 1.0f);
    device->play(sine(0.1, 440, 0.75), 1.0f, true, 1.0f);
    device->setPaused(false);
    std::this_thread::sleep_for(400ms);
  }
  const std::vector<std::int16_t> mono = readFirstChannel(file, channels);
  fs::remove(file);
  std::size_t start = 0;
  while (start < mono.size() && mono[start] == 0) ++start;
  const std::size_t size = std::size_t(rate / 20);
  ASSERT_GT(mono.size(), start + 4 * size);
  for (std::size_t at = start; at + 2 * size <= mono.size(); at += size) {
    int crossings = 0, peak = 0;
    for (std::size_t i = at + 1; i < at + size; ++i) {
      crossings += mono[i - 1] < 0 && mono[i] >= 0;
      // Widened to int first, because the magnitude of -32768 does not fit 16 bits.
      peak = std::max(peak, std::abs(int(mono[i])));
    }
    EXPECT_GE(peak, 32767) << "both voices are heard, together past full scale, at " << at;
    EXPECT_NEAR(crossings * 20.0, 440.0, 66.0) << "a wrapped sum would flip sign and add crossings, at " << at;
  }
}

}  // namespace
}  // namespace engine
