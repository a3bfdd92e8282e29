// The game's sound clips by name, made once at start-up and shared. A Runtime
// service; the clip synthesizer fills it.
#pragma once
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioClips {
 public:
  void add(ClipRef clip) { clips_[clip->name] = std::move(clip); }
  ClipRef get(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
  }
  const std::map<std::string, ClipRef>& all() const { return clips_; }

 private:
  std::map<std::string, ClipRef> clips_;
};

}  // namespace engine
