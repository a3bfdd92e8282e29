// The GPU copies the render passes share: vertex buffers of meshes (rebuilt
// when a mesh changes, dropped when it is gone), the procedural textures by
// name (made once, mipmapped) and offscreen targets. Owned by GlRenderer; it
// knows nothing of cameras, lights or what is drawn when.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  std::uint32_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  glm::vec3 center{0.0f};  // local bounding sphere, for culling
  float radius = 0.0f;
};

struct RenderTarget {
  GLuint fbo = 0, color = 0, depth = 0;
  glm::ivec2 size{0};
  int samples = 0;
  GLuint texture = 0;  // the colour as a texture a pass can read (single-sampled targets that ask for it)
};

class GpuResources {
 public:
  GpuResources() = default;
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  GpuMesh& mesh(const MeshRef& mesh);
  // 0 (logged once) when no procedural texture has that name.
  GLuint texture(const std::string& name);
  // Meshes of an unloaded scene: their GPU copies go.
  void dropUnusedMeshes();

  // (Re)made only when the size, samples, depth or readable colour change. Samples are clamped
  // down to a count the driver supports (none when it has none that low). A readable colour
  // (a texture, linearly filtered) is for single-sampled targets only.
  void ensureTarget(RenderTarget& t, glm::ivec2 size, int samples, bool depth, bool readable = false);
  int supportedSamples(int wanted);
  void releaseTarget(RenderTarget& t);

 private:
  static void release(GpuMesh& m);
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<std::string, GLuint> textures_;
  std::vector<GLint> sampleCounts_;  // the driver's, highest first, then 0
};

}  // namespace engine
