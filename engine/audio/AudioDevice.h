// Where sources play: the sound card through SDL audio in a window, or the
// null device headless (it keeps the same bookkeeping so tests can read what
// plays). Chosen once by the app and stored as a Runtime service.
#pragma once
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Returns a voice id, or -1 when nothing could be played (that is not an error).
  virtual int play(const ClipRef& clip, float volume, bool loop, float pitch) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual void setPitch(int voice, float pitch) = 0;
  virtual bool isPlaying(int voice) const = 0;
  // The global pause of all sound (a level's pause panel).
  virtual void setPaused(bool paused) = 0;
  virtual bool paused() const = 0;
  virtual std::string name() const = 0;
};

class NullAudioDevice : public AudioDevice {
 public:
  struct Voice {
    ClipRef clip;
    float volume = 1, pitch = 1;
    bool loop = false;
    double left = 0;  // seconds of the clip still to play (a one-shot)
  };
  // Without a clock a voice plays until stopped. With one (the run's time in seconds) a one-shot
  // ends once its clip has played, as on a sound card, and its voice is freed: a long headless run
  // keeps only the voices that still sound.
  NullAudioDevice() = default;
  explicit NullAudioDevice(std::function<double()> clock) : clock_(std::move(clock)) {}

  int play(const ClipRef& clip, float volume, bool loop, float pitch) override {
    if (!clip) return -1;
    advance();
    voices_[next_] = {clip, volume, pitch, loop, clip->seconds()};
    return next_++;
  }
  void stop(int voice) override { voices_.erase(voice); }
  void setVolume(int voice, float v) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = v;
  }
  void setPitch(int voice, float p) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = p;
  }
  bool isPlaying(int voice) const override {
    advance();
    return voices_.count(voice) > 0;
  }
  void setPaused(bool p) override {
    advance();
    paused_ = p;
  }
  bool paused() const override { return paused_; }
  std::string name() const override { return "null"; }
  const std::map<int, Voice>& voices() const {
    advance();
    return voices_;
  }

 private:
  // Plays the time passed since the last look (none while paused) and frees the finished one-shots.
  void advance() const {
    if (!clock_) return;
    const double now = clock_();
    const double dt = now - lastTime_;
    lastTime_ = now;
    if (paused_ || !(dt > 0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      if (!v.loop) v.left -= dt * std::max(double(v.pitch), 0.05);
      it = !v.loop && v.left <= 0 ? voices_.erase(it) : std::next(it);
    }
  }

  mutable std::map<int, Voice> voices_;
  int next_ = 1;
  bool paused_ = false;
  std::function<double()> clock_;
  mutable double lastTime_ = 0;
};

}  // namespace engine
