// A small particle effect (the nitro flame, sparks, dust): points emitted from
// its object along -z in world space, growing and fading over their life. The
// renderer advances and draws it while its object is active; the quality
// preset thins the emission. `enabled` stops emission and lets live ones die out.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/SeededRandom.h"
#include "engine/world/RenderWorld.h"

namespace engine {

class ParticleEffect : public RenderComponent {
 public:
  ParticleEffect() : RenderComponent(RenderKind::Particles) {}
  bool enabled = true;
  float emitRate = 60.0f;  // per second at full density
  float lifetime = 0.35f;
  float speed = 6.0f;
  float spread = 0.25f;  // sideways speed as a share of speed
  float startSize = 0.35f;
  float endSize = 0.05f;
  glm::vec4 startColor{1.0f, 0.85f, 0.4f, 0.9f};
  glm::vec4 endColor{0.2f, 0.4f, 1.0f, 0.0f};
  bool additive = true;  // flames and sparks add up to white; smoke and dust cover what is behind them

  struct Particle {
    glm::vec3 position, velocity;
    float age;
  };
  // Advances by dt seconds of game time; density 0..1 scales the emission.
  void simulate(float dt, float density);
  const std::vector<Particle>& particles() const { return particles_; }
  void clear() { particles_.clear(); }

 private:
  std::vector<Particle> particles_;
  float carry_ = 0.0f;  // fraction of a particle owed from the last step
  SeededRandom random_{12345u};
  float random();
};

}  // namespace engine
