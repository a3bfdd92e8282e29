// Keeps a screen's layout out of the strip that a top banner covers: put on a
// stretched node of a canvas, it fits everything under that node into the
// screen below the banner while one shows, and gives the full screen back when
// none does. Added by the scene builders; it never shows or hides a banner.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace Tessiro {

class BannerClearance : public engine::Behaviour {
 public:
  void start() override { fit(); }
  void lateUpdate() override { fit(); }
  // The share of the screen's height kept free at the top (0 when no banner shows there).
  float band() const { return band_; }

 private:
  void fit();
  float band_ = -1;
  glm::vec2 layout_{0, 0};
};

}  // namespace Tessiro
