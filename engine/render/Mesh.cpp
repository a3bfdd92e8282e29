/*
 * Builds triangle geometry by appending to parallel arrays, and reads back its material ranges and
 * bounds. No method here changes version.
 */
#include "engine/render/Mesh.h"

#include <limits>

namespace engine {

// i must be below subMeshCount(). With starts {6, 18} and 24 indices, the ranges are 0 to 6, 6 to
// 18 and 18 to 24.
SubMesh Mesh::subMesh(std::size_t i) const {
  std::uint32_t first = i == 0 ? 0 : subMeshStarts[i - 1];
  std::uint32_t end = i < subMeshStarts.size() ? subMeshStarts[i] : std::uint32_t(indices.size());
  return {first, end - first};
}

glm::vec3 Mesh::boundsMin() const {
  glm::vec3 m(std::numeric_limits<float>::max());
  for (auto& p : positions) m = glm::min(m, p);
  return positions.empty() ? glm::vec3(0) : m;
}

glm::vec3 Mesh::boundsMax() const {
  // lowest() is the most negative float; min() would be a tiny positive one and break all-negative
  // meshes.
  glm::vec3 m(std::numeric_limits<float>::lowest());
  for (auto& p : positions) m = glm::max(m, p);
  return positions.empty() ? glm::vec3(0) : m;
}

std::uint32_t Mesh::addVertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  positions.push_back(p);
  normals.push_back(n);
  uvs.push_back(uv);
  return std::uint32_t(positions.size() - 1);
}

void Mesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

void Mesh::addQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  indices.insert(indices.end(), {a, b, c, a, c, d});
}

void Mesh::beginSubMesh() { subMeshStarts.push_back(std::uint32_t(indices.size())); }

void Mesh::append(const Mesh& o, const glm::mat4& m) {
  auto base = std::uint32_t(positions.size());
  // The inverse transpose keeps normals perpendicular under uneven scaling; m must be invertible.
  glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (std::size_t i = 0; i < o.positions.size(); ++i)
    addVertex(glm::vec3(m * glm::vec4(o.positions[i], 1)), glm::normalize(nm * o.normals[i]), o.uvs[i]);
  // Material ranges of o are not carried over: its indices join the current range.
  for (auto idx : o.indices) indices.push_back(base + idx);
}

}  // namespace engine
