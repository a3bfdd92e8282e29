/*
 * Each source holds at most one voice on the runtime's AudioDevice, its id in voice_ (-1 for
 * none), so volume, mute and pitch changes reach a sound already playing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Runtime.h"

namespace engine {

AudioDevice* AudioSource::device() const { return runtime().service<AudioDevice>(); }

void AudioSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (auto* d = device(); d && voice_ >= 0) d->setVolume(voice_, effectiveVolume());
}

void AudioSource::setMute(bool m) {
  mute_ = m;
  if (auto* d = device(); d && voice_ >= 0) d->setVolume(voice_, effectiveVolume());
}

void AudioSource::setPitch(float p) {
  pitch_ = std::clamp(p, 0.1f, 4.0f);
  if (auto* d = device(); d && voice_ >= 0) d->setPitch(voice_, pitch_);
}

void AudioSource::play() {
  auto* d = device();
  if (!d || !clip) return;
  // Without this a looping voice would play on after its id is overwritten.
  if (voice_ >= 0) d->stop(voice_);
  voice_ = d->play(clip, effectiveVolume(), loop, pitch_);
  ++playCount_;
}

void AudioSource::stop() {
  if (auto* d = device(); d && voice_ >= 0) d->stop(voice_);
  voice_ = -1;
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
  // The id is dropped, so stop() and later volume changes don't reach a one-shot; volume 0.5 with
  // scale 0.5 plays at 0.25.
  if (auto* d = device(); d && c) d->play(c, mute_ ? 0.0f : volume_ * volumeScale, false, 1.0f);
}

bool AudioSource::isPlaying() const {
  auto* d = device();
  // voice_ keeps its id after a clip runs out, so the device decides.
  return d && voice_ >= 0 && d->isPlaying(voice_);
}

void AudioSource::awake() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }
void AudioSource::onDestroy() { stop(); }

}  // namespace engine
