#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

glm::mat4 Camera::view() const {
  const Transform& t = transform();
  glm::vec3 eye = t.position();
  glm::quat r = t.rotation();
  // Our objects look along +z; GL cameras look along -z.
  return glm::lookAt(eye, eye + r * glm::vec3(0, 0, 1), r * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::projection(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

}  // namespace engine
