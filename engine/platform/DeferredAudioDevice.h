// The window's sound device while the sound card is still opening: opening it
// can take a tenth of a second (drivers probed one by one), so the runner
// opens it after the first frame is shown. Until then voices are only kept;
// `attach` hands over the real device and starts the ones still playing.
// Made by the app; it does not choose or open a driver itself.
#pragma once
#include <map>
#include <memory>

#include "engine/audio/AudioDevice.h"

namespace engine {

class DeferredAudioDevice : public AudioDevice {
 public:
  // From now on every call goes to `device`; kept voices that still play start on it,
  // with their volume, pitch and loop, under the pause as it stands.
  void attach(std::unique_ptr<AudioDevice> device);
  bool attached() const { return real_ != nullptr; }

  int play(const ClipRef& clip, float volume, bool loop, float pitch) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  void setPitch(int voice, float pitch) override;
  bool isPlaying(int voice) const override;
  void setPaused(bool paused) override;
  bool paused() const override { return real_ ? real_->paused() : paused_; }
  std::string name() const override { return real_ ? real_->name() : "opening"; }

 private:
  struct Pending {
    ClipRef clip;
    float volume = 1, pitch = 1;
    bool loop = false;
  };
  // Our voice ids stay the ones callers were given: they map to the real device's.
  int realVoice(int voice) const;

  std::unique_ptr<AudioDevice> real_;
  std::map<int, Pending> pending_;
  std::map<int, int> toReal_;
  int next_ = 1;
  unsigned plays_ = 0;
  bool paused_ = false;
};

}  // namespace engine
