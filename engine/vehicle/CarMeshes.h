// The cars' looks, built in code: a body mesh shaped by the car's body style
// and size (paint, glass, trim, accent and lamps, one sub-mesh each) and a
// wheel mesh (tyre and rim). The car factory hangs them on the car's "Body"
// and wheel children; meshes are shared through a per-runtime cache. Draws
// nothing itself and knows nothing of the physics.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/vehicle/CarSpec.h"

namespace engine {

class Runtime;
class CarVisual;

// The parts of a body. Paint sits at the car's paintMaterialIndex (so a paint
// shop recolours materials[paintMaterialIndex]); the others take the
// remaining slots in this order, and any slot left over is an empty sub-mesh.
enum class CarPart { Paint, Glass, Trim, Accent, HeadLamp, TailLamp, Count };

int carPartSlot(const CarSpec& spec, CarPart part);  // its sub-mesh and material index
MeshRef makeCarBody(const CarSpec& spec);
// How far the wheels' looks stand out sideways from their physics wheels, metres;
// the physics (and so every run) keeps the car's own track.
float carWheelOutset(const CarSpec& spec);
std::vector<Material> carBodyMaterials(const CarSpec& spec);

// Axle along x, centred on the wheel's centre. Sub-mesh 0 the tyre, 1 the rim.
MeshRef makeCarWheel(float radius, float width);
std::vector<Material> carWheelMaterials(const CarSpec& spec);

// Identical cars share their meshes: ten copies of a car upload one body.
class CarMeshCache {
 public:
  static CarMeshCache& of(Runtime& rt);  // the runtime's own, made on first use
  MeshRef body(const CarSpec& spec);
  MeshRef wheel(float radius, float width);
  std::size_t size() const { return meshes_.size(); }

 private:
  std::map<std::string, MeshRef> meshes_;
};

// Puts MeshRenderers on the visual's body and wheels.
void attachCarLooks(Runtime& rt, CarVisual& visual, const CarSpec& spec);

}  // namespace engine
