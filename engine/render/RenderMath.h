// Small geometry helpers the render passes share: view-frustum planes from a
// view-projection matrix and sphere tests against them. Header-only, GL-free.
#pragma once
#include <algorithm>
#include <array>

#include <glm/glm.hpp>

namespace engine::rendermath {

struct Plane {
  glm::vec3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

inline Frustum frustumPlanes(const glm::mat4& m) {
  Frustum p;
  glm::mat4 t = glm::transpose(m);
  glm::vec4 rows[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(glm::vec3(rows[i]));
    p[std::size_t(i)] = {glm::vec3(rows[i]) / len, rows[i].w / len};
  }
  return p;
}

inline bool sphereVisible(const Frustum& planes, glm::vec3 c, float r) {
  for (auto& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

// The largest axis scale of a model matrix: a bounding sphere grows by it.
inline float maxScale(const glm::mat4& m) {
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace engine::rendermath
