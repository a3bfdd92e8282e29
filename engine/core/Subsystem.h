// A platform service that takes part in the frame (input, physics, renderer,
// audio). The Runtime calls these hooks at fixed places of the frame order;
// a headless run simply registers fewer or null ones.
#pragma once

namespace engine {

class Runtime;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void pollEvents(Runtime&) {}             // input and app events
  virtual void fixedStep(Runtime&, float) {}       // one physics tick of scaled time
  virtual void afterFixedSteps(Runtime&, float) {} // interpolation factor for drawing
  virtual void render(Runtime&) {}
  virtual void sceneUnloading(Runtime&) {}         // objects of the old scene are about to go
};

}  // namespace engine
