// A sound held in memory as mono 16-bit samples at one rate. Clips are
// synthesized by our code at start-up (AudioClips) and shared by sources.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;
  double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

using ClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
