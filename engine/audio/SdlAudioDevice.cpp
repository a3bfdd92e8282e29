#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;
constexpr int kStopFadeFrames = 256;  // ~6 ms: long enough not to click, short enough to feel instant
bool gOpen = false;

// std::clamp passes NaN through; a NaN pitch becomes the audio thread's read position.
float mixVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clampPitch(float p) { return std::clamp(p, 0.05f, 8.0f); }
}  // namespace

struct SdlAudioDevice::Voice {
  ClipRef clip;  // keeps the samples alive while the audio thread reads them
  bool loop = false;
  double rateRatio = 1.0;  // clip samples per output frame at pitch 1
  std::atomic<float> pitch{1.0f};
  std::atomic<float> volume{1.0f};
  std::atomic<bool> stopping{false};
  std::atomic<bool> done{false};
  // Touched by the audio thread only.
  double position = 0.0;
  float fade = 1.0f;
};

namespace {

// Runs on the audio thread: adds the voice's next frames, at its pitch and volume, to the
// mono mix. Linear interpolation is plenty for our clips.
void mixVoice(SdlAudioDevice::Voice& v, float* mix, int frames) {
  if (v.done.load(std::memory_order_relaxed)) return;
  const std::vector<std::int16_t>& s = v.clip->samples;
  const std::size_t n = s.size();
  const double length = double(n);
  const double step = v.rateRatio * double(v.pitch.load(std::memory_order_relaxed));
  const float volume = v.volume.load(std::memory_order_relaxed);
  const bool stopping = v.stopping.load(std::memory_order_relaxed);
  bool finished = false;
  for (int f = 0; f < frames && !finished; ++f) {
    const std::size_t i = std::size_t(v.position);
    const float frac = float(v.position - double(i));
    const float a = s[i];
    const float b = i + 1 < n ? s[i + 1] : (v.loop ? s[0] : 0.0f);
    float x = a + (b - a) * frac;
    if (stopping) {
      x *= v.fade;
      v.fade -= 1.0f / kStopFadeFrames;
      finished = v.fade <= 0.0f;
    }
    mix[f] += x * volume;
    v.position += step;
    if (v.position >= length) {
      if (v.loop)
        v.position = std::fmod(v.position, length);
      else
        finished = true;
    }
  }
  if (finished) v.done.store(true, std::memory_order_relaxed);
}

}  // namespace

// SDL calls this with the device locked, so no slot changes while it reads them.
void SdlAudioDevice::mix(void* self, std::uint8_t* stream, int len) {
  auto& d = *static_cast<SdlAudioDevice*>(self);
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int ch = d.outChannels_;
  const int frames = len / int(sizeof(Sint16)) / ch;
  if (int(d.mixBuffer_.size()) < frames) d.mixBuffer_.resize(std::size_t(frames));
  float* mix = d.mixBuffer_.data();
  std::fill(mix, mix + frames, 0.0f);
  for (Channel& c : d.channels_)
    if (c.state) mixVoice(*c.state, mix, frames);
  for (int f = 0; f < frames; ++f) {
    const Sint16 sample = Sint16(std::clamp(std::lrint(mix[f]), -32768L, 32767L));
    for (int c = 0; c < ch; ++c) out[f * ch + c] = sample;
  }
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(const char* driver, std::string* error) {
  if (gOpen) {
    *error = "the sound device is already open";
    return nullptr;
  }
  // An override beats SDL_AUDIODRIVER from the environment; SDL reads it only while
  // initialising, so it is reset at once and the next open sees the environment again.
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (initialised != 0) {
    *error = SDL_GetError();
    return nullptr;
  }
  // The device is made before the object that its callback reads, so the callback is
  // handed the object only once it exists: the device starts paused until then.
  auto device = std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(0, kRate, 2, ""));
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;  // the only format mix() writes: SDL converts from it
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = [](void* self, Uint8* stream, int len) { mix(self, stream, len); };
  want.userdata = device.get();
  const SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (id == 0 || have.freq <= 0 || have.channels <= 0) {
    *error = id == 0 ? SDL_GetError() : "the sound device opened with no rate or channels";
    if (id) SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  device->device_ = id;
  device->rate_ = have.freq;
  device->outChannels_ = have.channels;
  device->driver_ = name ? name : "?";
  gOpen = true;
  SDL_PauseAudioDevice(id, 0);
  return device;
}

std::unique_ptr<AudioDevice> SdlAudioDevice::openOrFallback(const char* fallbackDriver) {
  std::string error;
  if (auto device = open(nullptr, &error)) {
    logInfo("audio: playing through SDL's ", device->driver_, " driver at ", device->rate_, " Hz, ",
            device->outChannels_, " channels");
    return device;
  }
  logWarn("audio: could not open the sound device (", error, "); using SDL's ", fallbackDriver,
          " driver instead, so sounds are mixed but not heard");
  std::string fallbackError;
  if (auto device = open(fallbackDriver, &fallbackError)) return device;
  logWarn("audio: SDL's ", fallbackDriver, " driver failed too (", fallbackError,
          "); running with the null audio device, which plays nothing");
  return std::make_unique<NullAudioDevice>();
}

SdlAudioDevice::SdlAudioDevice(std::uint32_t device, int rate, int outChannels, std::string driver)
    : device_(device), rate_(rate), outChannels_(outChannels), driver_(std::move(driver)) {
  mixBuffer_.resize(std::size_t(kBufferFrames) * 4);
}

SdlAudioDevice::~SdlAudioDevice() {
  if (!device_) return;  // never opened: no callback can be reading it
  // Closing waits for the callback to return and stops it, so no voice is read after this.
  SDL_CloseAudioDevice(device_);
  for (Channel& c : channels_) c = {};
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gOpen = false;
}

void SdlAudioDevice::release(int channel) {
  Channel& c = channels_[std::size_t(channel)];
  if (c.voice) voiceChannel_.erase(c.voice);
  std::unique_ptr<Voice> gone;
  SDL_LockAudioDevice(device_);
  gone = std::move(c.state);
  c.voice = 0;
  SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::reclaimFinished() {
  for (int i = 0; i < kChannels; ++i)
    if (channels_[std::size_t(i)].state && channels_[std::size_t(i)].state->done.load()) release(i);
}

int SdlAudioDevice::play(const ClipRef& clip, float volume, bool loop, float pitch) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || !device_) return -1;
  reclaimFinished();
  int channel = -1;
  for (int i = 0; i < kChannels && channel < 0; ++i)
    if (!channels_[std::size_t(i)].state) channel = i;
  // Short of channels, a voice already fading out gives its channel up first.
  for (int i = 0; i < kChannels && channel < 0; ++i)
    if (channels_[std::size_t(i)].voice == 0) {
      release(i);
      channel = i;
    }
  if (channel < 0) {
    logDebug("audio: all ", kChannels, " channels busy; '", clip->name, "' not played");
    return -1;
  }
  auto state = std::make_unique<Voice>();
  state->clip = clip;
  state->loop = loop;
  state->rateRatio = double(clip->sampleRate) / double(rate_);
  state->pitch.store(std::isfinite(pitch) ? clampPitch(pitch) : 1.0f);
  state->volume.store(mixVolume(volume));
  const int voice = nextVoice_++;
  SDL_LockAudioDevice(device_);
  channels_[std::size_t(channel)] = {voice, std::move(state)};
  SDL_UnlockAudioDevice(device_);
  voiceChannel_[voice] = channel;
  return voice;
}

void SdlAudioDevice::stop(int voice) {
  auto it = voiceChannel_.find(voice);
  if (it == voiceChannel_.end()) return;
  const int channel = it->second;
  voiceChannel_.erase(it);
  Channel& c = channels_[std::size_t(channel)];
  c.voice = 0;
  // While paused nothing is heard, and a fade would wait for the resume.
  if (paused_ || c.state->done.load())
    release(channel);
  else
    c.state->stopping.store(true);
}

void SdlAudioDevice::setVolume(int voice, float volume) {
  if (!std::isfinite(volume)) return;  // a bad frame's value is no reason to go silent
  if (auto it = voiceChannel_.find(voice); it != voiceChannel_.end())
    channels_[std::size_t(it->second)].state->volume.store(mixVolume(volume));
}

void SdlAudioDevice::setPitch(int voice, float pitch) {
  if (!std::isfinite(pitch)) return;
  if (auto it = voiceChannel_.find(voice); it != voiceChannel_.end())
    channels_[std::size_t(it->second)].state->pitch.store(clampPitch(pitch));
}

bool SdlAudioDevice::isPlaying(int voice) const {
  auto it = voiceChannel_.find(voice);
  if (it == voiceChannel_.end()) return false;
  const Channel& c = channels_[std::size_t(it->second)];
  return c.voice == voice && !c.state->done.load();
}

void SdlAudioDevice::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  // The callback stops being called, so every voice, and one started meanwhile, waits.
  SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace engine
