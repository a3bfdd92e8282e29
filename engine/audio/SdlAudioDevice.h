// The sound card through SDL's own audio device. The app opens it once
// (openOrFallback) and stores it as the Runtime's AudioDevice; while it lives it
// owns SDL's audio subsystem. It does not decide what plays: sources do.
//
// Each voice is one of kChannels slots that SDL's audio callback mixes: it reads
// the voice's clip at the voice's pitch and volume into the stream, so the engine
// loop can change pitch every frame without restarting or keeping a converted
// copy per pitch. The audio thread reads only the clips and a few atomics; a slot
// is filled or emptied under the device's lock, and all bookkeeping stays on the
// main thread.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

class SdlAudioDevice : public AudioDevice {
 public:
  static constexpr int kChannels = 32;

  // The driver SDL picks, else SDL's fallbackDriver (sounds are mixed, not heard),
  // else the null device; each step down is logged. Never nullptr.
  static std::unique_ptr<AudioDevice> openOrFallback(const char* fallbackDriver = "dummy");
  // Opens on the named driver, or on SDL's own choice (SDL_AUDIODRIVER or the first
  // that works) when driver is nullptr. nullptr with *error set when it cannot.
  // One device at a time: SDL's audio subsystem is a process-wide thing.
  static std::unique_ptr<SdlAudioDevice> open(const char* driver, std::string* error);

  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Returns -1 for an empty clip or when all channels are busy.
  int play(const ClipRef& clip, float volume, bool loop, float pitch) override;
  // Fades the voice out over a few milliseconds, so stopping a loop does not click.
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  void setPitch(int voice, float pitch) override;
  bool isPlaying(int voice) const override;
  // Sounds started during the pause wait for the resume, like everything else.
  void setPaused(bool paused) override;
  bool paused() const override { return paused_; }
  std::string name() const override { return "sdl:" + driver_; }

  int outputRate() const { return rate_; }
  int outputChannels() const { return outChannels_; }

  struct Voice;  // what the audio thread reads; defined with the effect

 private:
  SdlAudioDevice(std::uint32_t device, int rate, int outChannels, std::string driver);
  static void mix(void* self, std::uint8_t* stream, int len);
  void release(int channel);
  void reclaimFinished();

  struct Channel {
    int voice = 0;  // 0 while free or while a stopped voice fades out
    std::unique_ptr<Voice> state;
  };

  std::uint32_t device_ = 0;
  int rate_;
  int outChannels_;
  std::string driver_;
  std::array<Channel, kChannels> channels_;
  std::vector<float> mixBuffer_;  // the audio thread's, one float per output sample
  std::map<int, int> voiceChannel_;
  int nextVoice_ = 1;
  bool paused_ = false;
};

}  // namespace engine
