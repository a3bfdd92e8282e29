// A platform service that takes part in the frame (input, physics, renderer,
// audio). The Runtime calls these hooks at fixed places of the frame order;
// a headless run simply registers fewer or null ones.
#pragma once

namespace engine {

class Runtime;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void pollEvents(Runtime&) {}              // input and app events
  virtual void fixedStep(Runtime&, float) {}        // one physics tick of scaled time
  virtual void afterFixedSteps(Runtime&, float) {}  // interpolation factor for drawing
  virtual void render(Runtime&) {}
  virtual void sceneUnloading(Runtime&) {}  // objects of the old scene are about to go
  // Lower runs first within each hook; equal ones keep their registration order.
  // Device layers poll before the UI router takes its share of their touches.
  virtual int order() const { return 0; }
  static constexpr int kDeviceOrder = -100;
};

}  // namespace engine
