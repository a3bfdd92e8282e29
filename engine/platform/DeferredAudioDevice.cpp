/*
 * Stands in for a sound device that arrives later. Voices asked for before attach wait in pending_
 * under ids handed out here; attach starts them on the real device and records its ids in toReal_,
 * so callers keep using the old ones. After that, calls are translated and passed on.
 */
#include "engine/platform/DeferredAudioDevice.h"

#include <map>

namespace engine {

void DeferredAudioDevice::attach(std::unique_ptr<AudioDevice> device) {
  if (!device || real_) return;
  real_ = std::move(device);
  // Set before any voice starts, so a paused game stays silent.
  real_->setPaused(paused_);
  for (const auto& [id, v] : pending_)
    if (int r = real_->play(v.clip, v.volume, v.loop, v.pitch); r >= 0) toReal_[id] = r;
  pending_.clear();
}

// Gives -1 for voices that were refused, stopped or swept out after ending, so callers may go on
// using stale ids.
int DeferredAudioDevice::realVoice(int voice) const {
  auto it = toReal_.find(voice);
  return it == toReal_.end() ? -1 : it->second;
}

int DeferredAudioDevice::play(const ClipRef& clip, float volume, bool loop, float pitch) {
  if (!clip) return -1;
  if (real_) {
    // One-shots are never stopped by their callers: forget the ones that have ended now and then.
    if (++plays_ % 64 == 0) std::erase_if(toReal_, [&](const auto& kv) { return !real_->isPlaying(kv.second); });
    int r = real_->play(clip, volume, loop, pitch);
    if (r < 0) return -1;
    toReal_[next_] = r;
  } else {
    pending_[next_] = {clip, volume, pitch, loop};
  }
  // Ids count up and are not handed out again, so an old one cannot reach a newer voice.
  return next_++;
}

void DeferredAudioDevice::stop(int voice) {
  if (!real_) {
    pending_.erase(voice);
    return;
  }
  if (int r = realVoice(voice); r >= 0) real_->stop(r);
  toReal_.erase(voice);
}

void DeferredAudioDevice::setVolume(int voice, float volume) {
  if (!real_) {
    if (auto it = pending_.find(voice); it != pending_.end()) it->second.volume = volume;
  } else if (int r = realVoice(voice); r >= 0) {
    real_->setVolume(r, volume);
  }
}

void DeferredAudioDevice::setPitch(int voice, float pitch) {
  if (!real_) {
    if (auto it = pending_.find(voice); it != pending_.end()) it->second.pitch = pitch;
  } else if (int r = realVoice(voice); r >= 0) {
    real_->setPitch(r, pitch);
  }
}

bool DeferredAudioDevice::isPlaying(int voice) const {
  // A waiting voice counts as playing until stopped, even a one-shot.
  if (!real_) return pending_.count(voice) > 0;
  int r = realVoice(voice);
  return r >= 0 && real_->isPlaying(r);
}

void DeferredAudioDevice::setPaused(bool paused) {
  paused_ = paused;
  if (real_) real_->setPaused(paused);
}

}  // namespace engine
