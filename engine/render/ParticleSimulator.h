// Moves every live particle effect once a frame, after the physics steps and
// before the behaviours' update, on scaled game time, thinned by the quality
// preset's effect density. A Subsystem installed on the runtime by the app
// (headless runs too, so effects behave the same with no window) or by the
// renderer when missing. It draws nothing.
#pragma once
#include "engine/core/Subsystem.h"

namespace engine {

class ParticleSimulator : public Subsystem {
 public:
  // The runtime's simulator, made and registered the first time (with the render registry it walks).
  static ParticleSimulator& install(Runtime& rt);

  void afterFixedSteps(Runtime& rt, float alpha) override;
};

}  // namespace engine
