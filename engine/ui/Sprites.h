// The UI's pictures, drawn by our code into the UI atlas at start-up: icons
// (lock, star, coin, arrows, gear, trophy, back, play, ...) as distance fields
// so they stay sharp at any size, plus soft "glow". "rounded", "rounded_small",
// "pill" and "" are not in the atlas: the painter draws those shapes exactly
// at the widget's size.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiAtlas.h"

namespace engine {

struct SpriteInfo {
  AtlasRegion region;
  bool distanceField = true;  // false: straight RGBA (soft shapes)
};

class SpriteSheet {
 public:
  void build(UiAtlas& atlas);
  const SpriteInfo* find(const std::string& name) const;
  static const std::vector<std::string>& names();
  // Corner radius in canvas units for the shapes drawn exactly; < 0 when `name` is not one.
  static float cornerRadius(const std::string& name, float width, float height);

 private:
  std::unordered_map<std::string, SpriteInfo> sprites_;
};

}  // namespace engine
