#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kCarrierFrames = 4096;
constexpr int kStopFadeFrames = 256;  // ~6 ms: long enough not to click, short enough to feel instant
bool gOpen = false;

// std::clamp passes NaN through; a NaN pitch becomes the audio thread's read position.
int mixVolume(float v) { return std::isfinite(v) ? int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)) : 0; }
float clampPitch(float p) { return std::clamp(p, 0.05f, 8.0f); }
}  // namespace

struct SdlAudioDevice::Voice {
  ClipRef clip;  // keeps the samples alive while the audio thread reads them
  bool loop = false;
  double rateRatio = 1.0;  // clip samples per output frame at pitch 1
  int outChannels = 2;
  std::atomic<float> pitch{1.0f};
  std::atomic<bool> stopping{false};
  std::atomic<bool> done{false};
  // Touched by the audio thread only.
  double position = 0.0;
  float fade = 1.0f;
};

namespace {

// Runs on the audio thread with the mixer locked: writes the voice's next frames
// over the carrier's silence. Linear interpolation is plenty for our clips.
void SDLCALL renderVoice(int, void* stream, int len, void* udata) {
  auto* v = static_cast<SdlAudioDevice::Voice*>(udata);
  auto* out = static_cast<Sint16*>(stream);
  const int ch = v->outChannels;
  const int frames = len / int(sizeof(Sint16)) / ch;
  if (v->done.load(std::memory_order_relaxed)) {
    std::memset(stream, 0, std::size_t(len));
    return;
  }
  const std::vector<std::int16_t>& s = v->clip->samples;
  const std::size_t n = s.size();
  const double length = double(n);
  const double step = v->rateRatio * double(v->pitch.load(std::memory_order_relaxed));
  const bool stopping = v->stopping.load(std::memory_order_relaxed);
  bool finished = false;
  for (int f = 0; f < frames; ++f) {
    float x = 0.0f;
    if (!finished) {
      const std::size_t i = std::size_t(v->position);
      const float frac = float(v->position - double(i));
      const float a = s[i];
      const float b = i + 1 < n ? s[i + 1] : (v->loop ? s[0] : 0.0f);
      x = a + (b - a) * frac;
      if (stopping) {
        x *= v->fade;
        v->fade -= 1.0f / kStopFadeFrames;
        finished = v->fade <= 0.0f;
      }
      v->position += step;
      if (v->position >= length) {
        if (v->loop)
          v->position = std::fmod(v->position, length);
        else
          finished = true;
      }
    }
    const Sint16 sample = Sint16(std::clamp(std::lrint(x), -32768L, 32767L));
    for (int c = 0; c < ch; ++c) out[f * ch + c] = sample;
  }
  if (finished) v->done.store(true, std::memory_order_relaxed);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(const char* driver, std::string* error) {
  if (gOpen) {
    *error = "the mixer is already open";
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
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  // Mix_OpenAudio lets rate and channel count change but not the sample format;
  // the effect writes 16-bit samples, so anything else would be noise.
  if (format != MIX_DEFAULT_FORMAT || rate <= 0 || channels <= 0) {
    *error = "the mixer opened in a sample format we do not write";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  // The mixer marks a paused channel with the tick count of the pause, so a
  // pause in SDL's first millisecond would be a no-op: let the clock start.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
  const char* name = SDL_GetCurrentAudioDriver();
  gOpen = true;
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(rate, channels, name ? name : "?"));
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

SdlAudioDevice::SdlAudioDevice(int rate, int outChannels, std::string driver)
    : rate_(rate), outChannels_(outChannels), driver_(std::move(driver)) {
  silence_.assign(std::size_t(kCarrierFrames) * std::size_t(outChannels_) * sizeof(Sint16), 0);
  carrier_ = Mix_QuickLoad_RAW(silence_.data(), Uint32(silence_.size()));
  if (!carrier_) logWarn("audio: could not make the mixer's carrier chunk (", Mix_GetError(), "); sounds stay silent");
}

SdlAudioDevice::~SdlAudioDevice() {
  // Halting takes the mixer's lock and drops the effects, so no voice is read after this.
  Mix_HaltChannel(-1);
  for (Channel& c : channels_) c = {};
  if (carrier_) Mix_FreeChunk(carrier_);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gOpen = false;
}

void SdlAudioDevice::release(int channel) {
  Channel& c = channels_[std::size_t(channel)];
  Mix_HaltChannel(channel);
  if (c.voice) voiceChannel_.erase(c.voice);
  c = {};
}

void SdlAudioDevice::reclaimFinished() {
  for (int i = 0; i < kChannels; ++i)
    if (channels_[std::size_t(i)].state && channels_[std::size_t(i)].state->done.load()) release(i);
}

int SdlAudioDevice::play(const ClipRef& clip, float volume, bool loop, float pitch) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0 || !carrier_) return -1;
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
  state->outChannels = outChannels_;
  state->pitch.store(std::isfinite(pitch) ? clampPitch(pitch) : 1.0f);
  Mix_Volume(channel, mixVolume(volume));
  if (Mix_PlayChannel(channel, carrier_, -1) < 0) {
    logWarn("audio: could not start '", clip->name, "' (", Mix_GetError(), ")");
    return -1;
  }
  if (paused_) Mix_Pause(channel);
  // Registered after starting: until then the channel mixes only the carrier's silence.
  if (Mix_RegisterEffect(channel, renderVoice, nullptr, state.get()) == 0) {
    logWarn("audio: could not attach '", clip->name, "' to its channel (", Mix_GetError(), ")");
    Mix_HaltChannel(channel);
    return -1;
  }
  const int voice = nextVoice_++;
  channels_[std::size_t(channel)] = {voice, std::move(state)};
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
  if (auto it = voiceChannel_.find(voice); it != voiceChannel_.end()) Mix_Volume(it->second, mixVolume(volume));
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
  return c.voice == voice && !c.state->done.load() && Mix_Playing(it->second) != 0;
}

void SdlAudioDevice::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

}  // namespace engine
