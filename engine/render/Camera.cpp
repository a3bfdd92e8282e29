#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"

namespace engine {

glm::mat4 Camera::view() const { return viewFor(transform().position(), transform().rotation()); }

glm::mat4 Camera::viewFor(glm::vec3 position, const glm::quat& rotation) {
  // The world is +x right, +y up, +z forward; GL's eye space is +x right, +y up, looking
  // down -z. So the view is the inverse of the camera's pose followed by a flip of z only:
  // a look-at would keep GL's right-handedness and put world +x on the screen's left.
  // The flip is a reflection, so front faces wind clockwise on screen (frontFaceClockwise).
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::projection(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

}  // namespace engine
