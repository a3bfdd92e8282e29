#include "game/camera/ChaseClearance.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/ChaseCamera.h"

namespace game {

const track::LoopSection* ChaseClearance::loopAround(const glm::vec3& car) const {
  for (const track::LoopSection& l : loops) {
    const glm::vec3 d = car - l.entry;
    const glm::vec3 side = glm::normalize(l.sideShift);
    const float along = glm::dot(d, l.forward), lateral = glm::dot(d, side), up = d.y;
    const float shift = glm::length(l.sideShift);
    // Off the flat, within the circle and between the loop's two edges.
    if (up > 0.8f && up < 2.0f * l.radius + 2.0f && std::fabs(along) < l.radius + 1.5f &&
        lateral > -roadWidth * 0.5f - 1.0f && lateral < shift + roadWidth * 0.5f + 1.0f)
      return &l;
  }
  return nullptr;
}

void ChaseClearance::lateUpdate() {
  engine::ChaseCamera* cam = chase.get();
  engine::GameObject* car = cam ? cam->target() : nullptr;
  if (!car || !cam->isActiveAndEnabled()) return;
  const float dt = time().deltaTime;
  auto& t = gameObject().transform();
  const glm::vec3 carPos = car->transform().drawPosition();
  const glm::quat carRot = car->transform().drawRotation();
  const glm::vec3 carUp = carRot * glm::vec3(0, 1, 0), carFwd = carRot * glm::vec3(0, 0, 1);
  const glm::vec3 target = carPos + carUp * cam->lookHeight;

  // Round a loop: from the loop's centre, level with the car across the road.
  const track::LoopSection* loop = loopAround(carPos);
  if (loop) {
    const glm::vec3 side = glm::normalize(loop->sideShift);
    loopEye_ = loop->entry + glm::vec3(0, loop->radius, 0) + side * glm::dot(carPos - loop->entry, side);
  }
  const float k = 1.0f - std::exp(-9.0f * dt);
  loopWeight_ += ((loop ? 1.0f : 0.0f) - loopWeight_) * k;
  if (loopWeight_ < 0.01f) loopWeight_ = 0.0f;
  glm::vec3 eye = glm::mix(t.position(), loopEye_, loopWeight_);
  // On a corkscrew, behind and above the car in the road's own turning frame: a camera kept upright
  // would look at the car through the road once it is overhead.
  const track::CorkscrewSection* screw = nullptr;
  float screwAt = -1.0f;
  for (const track::CorkscrewSection& cs : corkscrews)
    if ((screwAt = cs.onIt(carPos, cs.width * 0.5f + 2.0f)) >= 0.0f) {
      screw = &cs;
      break;
    }
  if (screw) {
    glm::vec3 right;
    screw->frameAt(screwAt, right, rollUp_);
    rollEye_ = carPos - screw->forward * cam->distance + rollUp_ * cam->height;
  }
  rollWeight_ += ((screw ? 1.0f : 0.0f) - rollWeight_) * k;
  if (rollWeight_ < 0.01f) rollWeight_ = 0.0f;
  eye = glm::mix(eye, rollEye_, rollWeight_);

  // A ball from the car to the eye: anything solid across it brings the eye in front of it.
  const glm::vec3 toEye = eye - target;
  const float full = glm::length(toEye);
  if (full > 1e-3f) {
    const glm::vec3 dir = toEye / full;
    float clear = full;
    if (auto* world = engine::PhysicsWorld::of(runtime())) {
      glm::vec3 a = glm::cross(dir, glm::vec3(0, 1, 0));
      if (glm::dot(a, a) < 1e-4f) a = glm::cross(dir, glm::vec3(1, 0, 0));
      a = glm::normalize(a);
      const glm::vec3 b = glm::cross(a, dir);
      const glm::vec3 offsets[5] = {glm::vec3(0), a * probeRadius, -a * probeRadius, b * probeRadius, -b * probeRadius};
      for (const glm::vec3& o : offsets)
        if (auto hit = world->raycast(target + o, eye + o + dir * probeRadius, car))
          clear = std::min(clear, hit->distance - probeRadius);
    }
    clear = std::max(clear, std::min(closest, full));
    // In at once, back out gently, so the view does not pump over a row of posts.
    pulled_ = std::min(clear, pulled_ + recoverPerSecond * dt);
    eye = target + dir * std::min(full, pulled_);
  }
  t.setPosition(eye);

  glm::vec3 look = target - eye;
  if (glm::dot(look, look) < 1e-6f) return;
  look = glm::normalize(look);
  // Riding a loop the car's way ahead is up on the screen, so the loop turns round the car.
  glm::vec3 up = glm::mix(glm::mix(glm::vec3(0, 1, 0), carFwd, loopWeight_), rollUp_, rollWeight_);
  if (glm::length(glm::cross(look, up)) < 1e-3f) up = carFwd;
  if (glm::length(glm::cross(look, up)) < 1e-3f) return;
  t.setRotation(glm::quatLookAtLH(look, glm::normalize(up)));
}

}  // namespace game
