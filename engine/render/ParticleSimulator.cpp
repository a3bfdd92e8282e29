/*
 * Steps each effect in the render registry by the frame's delta time, after first making sure that
 * the registry and this subsystem are registered on the runtime.
 */
#include "engine/render/ParticleSimulator.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualityPresets.h"
#include "engine/render/QualitySettings.h"
#include "engine/world/RenderWorld.h"

namespace engine {

ParticleSimulator& ParticleSimulator::install(Runtime& rt) {
  // A later call returns the registered simulator, so no second one is added to step the effects
  // twice a frame.
  if (auto* s = rt.service<ParticleSimulator>()) return *s;
  if (!rt.service<RenderWorld>()) {
    auto w = std::make_shared<RenderWorld>();
    rt.setService(w);
    w->adoptExisting(rt);
  }
  auto sim = std::make_shared<ParticleSimulator>();
  rt.setService(sim);
  rt.addSubsystem(sim.get());
  return *sim;
}

void ParticleSimulator::afterFixedSteps(Runtime& rt, float) {
  auto* world = rt.service<RenderWorld>();
  if (!world) return;
  auto* quality = rt.service<QualitySettings>();
  // Without a settings service the level falls back to 3, whose effect density of 1.0 leaves
  // emission unthinned.
  float density = qualityPreset(quality ? quality->level() : 3).effectDensity;
  float dt = rt.time().deltaTime;
  for (RenderComponent* c : world->list(RenderKind::Particles)) static_cast<ParticleEffect*>(c)->simulate(dt, density);
}

}  // namespace engine
