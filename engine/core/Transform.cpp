/*
 * Keeps poses as local values and derives world ones on demand by walking up the parent links, so
 * nothing is cached and a moved parent shows in its children at once. World setters convert back
 * through the parent. Drawing takes the same walk, but the nearest transform with a draw pose,
 * starting from the object itself, shifts everything below it.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // Read before relinking, since both walk parent_. The scale is not carried over: localScale
  // stays as it is even with keepWorld.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  if (parent_) parent_->detachChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
  }
  owner_->parentChanged();
}

void Transform::detachChild(Transform* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 Transform::worldMatrix() const { return parent_ ? parent_->worldMatrix() * localMatrix() : localMatrix(); }

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->worldMatrix() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::setPosition(const glm::vec3& world) {
  hasDrawPose_ = false;
  // With a parent at x = 10 and scale 2, world x = 14 becomes local x = 2.
  localPosition = parent_ ? glm::vec3(glm::inverse(parent_->worldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

void Transform::setRotation(const glm::quat& world) {
  hasDrawPose_ = false;
  localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

void Transform::setDrawPose(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
  glm::mat4 drawn = glm::translate(glm::mat4(1.0f), worldPosition) * glm::mat4_cast(worldRotation);
  glm::mat4 real = glm::translate(glm::mat4(1.0f), position()) * glm::mat4_cast(rotation());
  // Both poses leave out scale, so the offset is a pure rotation and move, and worldMatrix() still
  // brings the scale in. Real x = 5 drawn at 5.2 gives a shift of 0.2.
  drawOffset_ = drawn * glm::inverse(real);
  hasDrawPose_ = true;
}

glm::mat4 Transform::drawMatrix() const {
  if (hasDrawPose_) return drawOffset_ * worldMatrix();
  return parent_ ? parent_->drawMatrix() * localMatrix() : localMatrix();
}

glm::quat Transform::drawRotation() const {
  const Transform* t = this;
  while (t && !t->hasDrawPose_) t = t->parent_;
  // The offset acts in world space, so it multiplies from the left; having no scale, its 3x3 part
  // converts straight to a quaternion.
  return t ? glm::quat_cast(glm::mat3(t->drawOffset_)) * rotation() : rotation();
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::localEulerDegrees() const { return glm::degrees(glm::eulerAngles(localRotation)); }

void Transform::setLocalEulerDegrees(const glm::vec3& deg) { localRotation = glm::quat(glm::radians(deg)); }

Transform* Transform::findChild(std::string_view name) const {
  for (Transform* c : children_)
    if (c->gameObject().name() == name) return c;
  return nullptr;
}

}  // namespace engine
