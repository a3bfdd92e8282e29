// The procedural meshes the game's scenes are built from: boxes, ramps,
// cylinders, ground planes, road strips (curved, banked, climbing) and loops.
// Pure functions returning a new Mesh; y is up, +z is forward, units are metres
// and uvs are in metres too (a material's textureScale sets the tiling).
#pragma once
#include "engine/render/Mesh.h"

namespace engine {

// Centred on the origin.
MeshRef makeBox(glm::vec3 size);
// A ramp rising along +z from height 0 at z = -d/2 to size.y at z = +d/2; base on y = 0.
MeshRef makeWedge(glm::vec3 size);
// Axis along y, centred on the origin.
MeshRef makeCylinder(float radius, float height, int segments = 24);
// On y = 0, facing up.
MeshRef makePlane(float width, float depth);

struct RoadStripShape {
  float length = 20.0f;
  float width = 8.0f;
  float curveDegrees = 0.0f;      // heading change over the length, positive turns toward +x
  float bankStartDegrees = 0.0f;  // roll at the start, positive lifts the -x edge (banks a +x turn)
  float bankEndDegrees = 0.0f;
  float rise = 0.0f;       // height gained over the length
  float thickness = 0.4f;  // 0: top surface only
  int segments = 16;
};

// Where a strip ends, so the next piece can be placed there.
struct RoadFrame {
  glm::vec3 position{0.0f};
  float headingDegrees = 0.0f;  // about +y, 0 = +z
  float bankDegrees = 0.0f;
};

// Starts at the origin heading +z. Sub-mesh 0 is the driving surface, 1 the sides and underside.
MeshRef makeRoadStrip(const RoadStripShape& shape);
RoadFrame roadStripEnd(const RoadStripShape& shape);

// A full vertical loop entered at the origin heading +z, driving surface inside.
// `sideShift` moves the exit sideways (along +x) so it clears the entry.
MeshRef makeLoop(float radius, float width, float sideShift, int segments = 48, float thickness = 0.4f);

}  // namespace engine
