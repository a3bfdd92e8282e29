#include "engine/render/ParticleEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

float ParticleEffect::random() {
  // Our own generator: the same run gives the same flame (screenshots compare).
  return random_();
}

void ParticleEffect::simulate(float dt, float density) {
  if (dt <= 0) return;
  for (auto& p : particles_) {
    p.age += dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  if (!enabled) {
    carry_ = 0;
    return;
  }
  carry_ += emitRate * std::clamp(density, 0.0f, 1.0f) * dt;
  const Transform& t = transform();
  glm::vec3 origin = t.position();
  glm::quat r = t.rotation();
  glm::vec3 back = r * glm::vec3(0, 0, -1), side = r * glm::vec3(1, 0, 0), up = r * glm::vec3(0, 1, 0);
  while (carry_ >= 1.0f) {
    carry_ -= 1.0f;
    glm::vec3 v = back * speed + (side * (random() - 0.5f) + up * (random() - 0.5f)) * (2.0f * spread * speed);
    // Spread the births over the step so a low frame rate does not emit in clumps.
    float born = random() * dt;
    particles_.push_back({origin + v * born, v, born});
  }
}

}  // namespace engine
