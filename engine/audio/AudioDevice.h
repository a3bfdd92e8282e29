// Where sources play: the sound card through SDL audio in a window, or the
// null device headless (it keeps the same bookkeeping so tests can read what
// plays). Chosen once by the app and stored as a Runtime service.
#pragma once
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
  };
  int play(const ClipRef& clip, float volume, bool loop, float pitch) override {
    if (!clip) return -1;
    voices_[next_] = {clip, volume, pitch, loop};
    return next_++;
  }
  void stop(int voice) override { voices_.erase(voice); }
  void setVolume(int voice, float v) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = v;
  }
  void setPitch(int voice, float p) override {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = p;
  }
  // Headless, a voice plays until stopped: no time passes inside the null device.
  bool isPlaying(int voice) const override { return voices_.count(voice) > 0; }
  void setPaused(bool p) override { paused_ = p; }
  bool paused() const override { return paused_; }
  std::string name() const override { return "null"; }
  const std::map<int, Voice>& voices() const { return voices_; }

 private:
  std::map<int, Voice> voices_;
  int next_ = 1;
  bool paused_ = false;
};

}  // namespace engine
