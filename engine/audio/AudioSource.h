// A sound emitter on an object: a clip, volume, mute, loop, play/stop and
// one-shots, played through the Runtime's AudioDevice. Stops with its object.
#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioDevice;

class AudioSource : public Behaviour {
 public:
  ClipRef clip;
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  void setVolume(float v);
  bool mute() const { return mute_; }
  void setMute(bool m);
  float pitch() const { return pitch_; }
  void setPitch(float p);

  void play();
  void stop();
  void playOneShot(const ClipRef& c, float volumeScale = 1.0f);
  bool isPlaying() const;
  int playCount() const { return playCount_; }  // how many times play() started the clip

  void awake() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  AudioDevice* device() const;
  float effectiveVolume() const { return mute_ ? 0.0f : volume_; }
  float volume_ = 1.0f;
  bool mute_ = false;
  float pitch_ = 1.0f;
  int voice_ = -1;
  int playCount_ = 0;
};

}  // namespace engine
