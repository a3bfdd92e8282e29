// A small stunt course the vehicle package drives itself on: a straight, a
// take-off ramp over a gap onto a landing ramp, a right-hand bend and an end
// trigger. Built for the drive-test command, the vehicle tests and the
// physics benchmark; no scene of the game uses it.
#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Handle.h"
#include "engine/vehicle/Autopilot.h"

namespace engine {

class GameObject;
class Runtime;

struct TestCourseOptions {
  int barrierBlocks = 0;  // static blocks lining the road, to load the broadphase
};

struct TestCourse {
  static constexpr const char* kEndTag = "DriveTestEnd";
  std::vector<RoutePoint> route;
  glm::vec3 start{0.0f, 0.8f, 0.0f};
  glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float rampSpeedKmh = 80.0f;
  float rampTakeoffZ = 0.0f;  // where the take-off ramp ends
  Handle<GameObject> end;
  int colliders = 0;
};

// Needs the PhysicsWorld service installed.
TestCourse buildTestCourse(Runtime& rt, const TestCourseOptions& options = {});

}  // namespace engine
