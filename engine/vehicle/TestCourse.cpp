#include "engine/vehicle/TestCourse.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexCollider.h"

namespace engine {
namespace {
constexpr float kRoadWidth = 12.0f;

GameObject& box(Runtime& rt, const std::string& name, glm::vec3 centre, glm::vec3 size, float yaw, TestCourse& c) {
  GameObject& o = rt.createObject(name);
  o.transform().setPosition(centre);
  o.transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
  o.addComponent<BoxCollider>().size = size;
  ++c.colliders;
  return o;
}

GameObject& wedge(Runtime& rt, const std::string& name, glm::vec3 at, float width, float length, float hStart,
                  float hEnd, TestCourse& c) {
  GameObject& o = rt.createObject(name);
  o.transform().setPosition(at);
  auto& col = o.addComponent<ConvexCollider>();
  float w = width * 0.5f;
  for (float x : {-w, w}) {
    col.points.push_back({x, 0.0f, 0.0f});
    col.points.push_back({x, 0.0f, length});
    if (hStart > 0.0f) col.points.push_back({x, hStart, 0.0f});
    if (hEnd > 0.0f) col.points.push_back({x, hEnd, length});
  }
  ++c.colliders;
  return o;
}
}  // namespace

TestCourse buildTestCourse(Runtime& rt, const TestCourseOptions& opt) {
  TestCourse c;
  // Centre line: approach, ramp section, straight, a 90-degree right bend of
  // radius 40 (towards +x), and the finishing straight.
  std::vector<glm::vec3> line = {{0, 0, -10}, {0, 0, 40}, {0, 0, 80}, {0, 0, 92}, {0, 0, 106},
                                 {0, 0, 126}, {0, 0, 160}, {0, 0, 200}};
  const float r = 40.0f;
  for (int deg = 10; deg <= 90; deg += 10) {
    float a = glm::radians(float(deg));
    line.push_back({r - r * std::cos(a), 0.0f, 200.0f + r * std::sin(a)});
  }
  line.push_back({100, 0, 240});
  line.push_back({160, 0, 240});

  box(rt, "Ground", {60, -0.8f, 120}, {500, 1, 500}, 0.0f, c);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    glm::vec3 a = line[i], b = line[i + 1];
    glm::vec3 d = b - a;
    float len = glm::length(d);
    box(rt, "Road" + std::to_string(i), (a + b) * 0.5f - glm::vec3(0, 0.25f, 0), {kRoadWidth, 0.5f, len + 1.0f},
        std::atan2(d.x, d.z), c);
  }
  // Take-off at 12 degrees, a 14 m gap, then a landing ramp down to the road.
  wedge(rt, "RampUp", {0, 0, 80}, 8.0f, 12.0f, 0.0f, 2.5f, c);
  wedge(rt, "RampDown", {0, 0, 106}, 8.0f, 20.0f, 2.2f, 0.0f, c);
  c.rampTakeoffZ = 92.0f;

  GameObject& end = rt.createObject("DriveTestEnd");
  end.setTag(TestCourse::kEndTag);
  end.transform().setPosition({145, 2, 240});
  auto& trig = end.addComponent<BoxCollider>();
  trig.isTrigger = true;
  trig.size = {4, 6, kRoadWidth + 2};
  c.end = end.handle();

  // Barrier blocks along both edges, spread evenly over the whole line.
  if (opt.barrierBlocks > 0) {
    float total = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) total += glm::length(line[i + 1] - line[i]);
    int perSide = (opt.barrierBlocks + 1) / 2;
    float spacing = total / float(perSide);
    int made = 0;
    float s = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size() && made < opt.barrierBlocks; ++i) {
      glm::vec3 a = line[i], d = line[i + 1] - line[i];
      float len = glm::length(d);
      glm::vec3 dir = d / len, side(dir.z, 0.0f, -dir.x);
      for (; s < len && made < opt.barrierBlocks; s += spacing)
        for (float k : {-1.0f, 1.0f})
          if (made++ < opt.barrierBlocks)
            box(rt, "Barrier", a + dir * s + side * (k * (kRoadWidth * 0.5f + 0.6f)) + glm::vec3(0, 0.4f, 0),
                {0.6f, 0.8f, spacing * 0.9f}, std::atan2(dir.x, dir.z), c);
      s -= len;
    }
  }

  for (std::size_t i = 1; i < line.size(); ++i) {
    RoutePoint p{line[i], 0.0f};
    if (line[i].z >= 40.0f && line[i].z <= 126.0f && line[i].x == 0.0f) p.speedKmh = c.rampSpeedKmh;
    c.route.push_back(p);
  }
  return c;
}

}  // namespace engine
