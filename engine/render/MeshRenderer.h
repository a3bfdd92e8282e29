// Draws a Mesh at its object's transform with one Material per sub-mesh (the
// last material repeats when there are fewer). The mesh is shared; the GPU copy
// is the renderer's business.
#pragma once
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/world/RenderWorld.h"

namespace engine {

class MeshRenderer : public RenderComponent {
 public:
  MeshRenderer() : RenderComponent(RenderKind::Mesh) {}
  MeshRenderer(MeshRef m, Material mat)
      : RenderComponent(RenderKind::Mesh), mesh(std::move(m)), materials{std::move(mat)} {}
  MeshRef mesh;
  std::vector<Material> materials{Material{}};
  bool enabled = true;
  bool castShadows = true;

  Material& material(std::size_t i = 0) { return materials.at(i); }
};

}  // namespace engine
