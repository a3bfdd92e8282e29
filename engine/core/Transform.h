// Position, rotation and scale of a game object relative to its parent, and
// the parent/child links. Every GameObject owns exactly one; it never owns the
// children it links (their objects do, through the scene).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // keepWorld: the object stays where it is on screen (false: local values kept).
  void setParent(Transform* parent, bool keepWorld = false);

  glm::mat4 localMatrix() const;
  glm::mat4 worldMatrix() const;
  glm::vec3 position() const;
  glm::quat rotation() const;
  void setPosition(const glm::vec3& world);
  void setRotation(const glm::quat& world);
  glm::vec3 forward() const;  // +z of the object in world space
  glm::vec3 right() const;
  glm::vec3 up() const;

  // Yaw/pitch/roll helpers in degrees (yaw about +y).
  glm::vec3 localEulerDegrees() const;
  void setLocalEulerDegrees(const glm::vec3& deg);

  Transform* findChild(std::string_view name) const;  // direct children, by object name

  // Drawing only. Between physics steps a moving body is drawn a little ahead
  // of where it is; the physics world sets that pose each frame, and children
  // are drawn with their parent. Gameplay, triggers and the next step read the
  // real pose above and never this. setPosition/setRotation drop it.
  void setDrawPose(const glm::vec3& worldPosition, const glm::quat& worldRotation);
  void clearDrawPose() { hasDrawPose_ = false; }
  bool hasDrawPose() const { return hasDrawPose_; }
  glm::mat4 drawMatrix() const;
  glm::vec3 drawPosition() const { return glm::vec3(drawMatrix()[3]); }
  glm::quat drawRotation() const;

 private:
  friend class GameObject;
  void detachChild(Transform* child);
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::mat4 drawOffset_{1.0f};  // world-space move from the real pose to the drawn one
  bool hasDrawPose_ = false;
};

}  // namespace engine
