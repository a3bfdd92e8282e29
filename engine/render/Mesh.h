// Triangle geometry built in code: positions, normals, uvs, indices and the
// index ranges that take one material each. Shared by renderers through a
// shared_ptr; the GPU copy lives in the renderer's cache, not here.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;
  // First index of each material range after the first (which starts at 0);
  // a range runs to the next one or to the end.
  std::vector<std::uint32_t> subMeshStarts;
  // Bumped by whoever edits the arrays after the first draw, so the GPU copy is rebuilt.
  std::uint32_t version = 0;

  std::size_t triangleCount() const { return indices.size() / 3; }
  std::size_t subMeshCount() const { return subMeshStarts.size() + 1; }
  SubMesh subMesh(std::size_t i) const;
  // Local bounds, for culling.
  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;

  // Appends a vertex and returns its index.
  std::uint32_t addVertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
  void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  void addQuad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);  // a-b-c-d counter-clockwise
  // Closes the current material range and starts the next one.
  void beginSubMesh();
  void append(const Mesh& other, const glm::mat4& transform);
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace engine
