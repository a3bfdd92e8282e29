/*
 * Turns meshes and named procedural textures into OpenGL objects, caches them, and builds the
 * offscreen targets a frame is drawn into. Meshes are cached by address beside a weak reference
 * and a version, so a lookup can tell a stale copy from a current one; textures stay cached by
 * name until destruction. Targets belong to the caller, who passes them in to be built, resized or
 * released. Creating and deleting need a current GL context, the destructor included.
 */
#include "engine/render/private/GpuResources.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ProceduralTextures.h"

namespace engine {

GpuResources::~GpuResources() {
  for (auto& [k, m] : meshes_) release(m);
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t);
}

void GpuResources::release(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

// The mesh must not be null. The returned reference points into the cache and lasts until that
// entry is erased, by a rebuild here or by dropUnusedMeshes().
GpuMesh& GpuResources::mesh(const MeshRef& mesh) {
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) {
    // The version alone cannot decide: a new mesh may land at a freed one's address with the same
    // version 0, and only the expired reference tells them apart.
    if (!it->second.source.expired() && it->second.version == mesh->version) return it->second;
    // Same address, new mesh (or edited): rebuild.
    release(it->second);
    meshes_.erase(it);
  }
  GpuMesh g;
  g.source = mesh;
  g.version = mesh->version;
  std::vector<float> data;
  data.reserve(mesh->positions.size() * 8);
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    glm::vec3 p = mesh->positions[i];
    // Short normal or uv arrays are filled in with straight up and zero, so the buffer keeps eight
    // floats for each position.
    glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 t = i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  // The vertex array records the index buffer binding, so this must happen while g.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * 4), mesh->indices.data(), GL_STATIC_DRAW);
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(GLuint(a));
  // Stride 32 is eight 4-byte floats: position at byte 0, normal at 12, uv at 24. Locations 0 to 2
  // match the lit vertex shader.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
  glBindVertexArray(0);
  glm::vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
  // The sphere encloses the bounding box: a 2 x 2 x 2 box gets radius sqrt(12) / 2, about 1.73.
  g.center = (lo + hi) * 0.5f;
  g.radius = glm::length(hi - lo) * 0.5f;
  return meshes_[mesh.get()] = g;
}

GLuint GpuResources::texture(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  TextureImage img;
  GLuint id = 0;
  if (makeProceduralTexture(name, img)) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Noise (the road, the grass, the concrete: most of a level's pixels) takes one mip level a
    // lookup, not two blended: half the texture work of a software rasteriser's pixel, and on noise
    // the step between levels does not show. Patterns would show it as a band across the ground.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    img.noise ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // No anisotropic filtering: software rasterisers crawl with it.
  } else {
    logWarn("render: no procedural texture named \"", name, "\"; drawing the colour only");
  }
  // A failed name is cached too, as 0, so its warning is logged once and not at each lookup.
  textures_[name] = id;
  return id;
}

void GpuResources::dropUnusedMeshes() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GpuResources::releaseTarget(RenderTarget& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  if (t.texture) glDeleteTextures(1, &t.texture);
  // Clearing the handles makes a second release harmless and lets ensureTarget() see an empty
  // target.
  t = {};
}

int GpuResources::supportedSamples(int wanted) {
  if (wanted <= 0) return 0;
  // The driver is asked once; later calls reuse the list.
  if (sampleCounts_.empty()) {
    GLint n = 0;
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &n);
    if (glGetError() == GL_NO_ERROR && n > 0) {
      sampleCounts_.resize(std::size_t(n));
      glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, n, sampleCounts_.data());
    }
    if (sampleCounts_.empty() || glGetError() != GL_NO_ERROR) {
      GLint most = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &most);
      sampleCounts_ = {most};
    }
    // Zero is always a candidate, so the list is never empty again and the query is not repeated.
    sampleCounts_.push_back(0);
  }
  // The most the driver has that is no more than asked: a driver with only 4x would otherwise
  // give 4x for 2x, and the preset asking for less would cost as much as the one above it.
  int best = 0;
  for (GLint c : sampleCounts_)
    if (c <= wanted) best = std::max(best, int(c));
  return best;
}

void GpuResources::ensureTarget(RenderTarget& t, glm::ivec2 size, int samples, bool depth, bool readable) {
  // Reduced before the comparison below, since t.samples holds the reduced count; comparing the
  // raw request would rebuild the target at each call whenever the driver offers less.
  samples = supportedSamples(samples);
  // The texture path is single-sampled, so a multisampled target gets a renderbuffer even when
  // readable is asked for.
  readable = readable && samples == 0;
  // Returning here leaves the framebuffer binding alone, while a rebuild leaves t.fbo bound, so
  // callers should not rely on either.
  if (t.fbo && t.size == size && t.samples == samples && (t.depth != 0) == depth && (t.texture != 0) == readable)
    return;
  releaseTarget(t);
  t.size = size;
  t.samples = samples;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (readable) {
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no mip levels here, and the default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  } else {
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  }
  if (depth) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // Depth takes the same sample count as colour; a framebuffer with mixed counts is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    logError("render: offscreen target ", size.x, "x", size.y, " (", samples, " samples) is incomplete");
}

}  // namespace engine
