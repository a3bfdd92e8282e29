// A 64-bit summary of everything the 3D passes read: the target size and
// preset, the look, the light, every camera, mesh renderer and sprite. Equal
// signatures on two frames mean the same 3D picture, so the renderer can show
// the last one again instead of shading every pixel anew (an idle menu).
// Live particles always differ. GL-free; computed by GlRenderer each frame.
#pragma once
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class RenderWorld;
class RenderSettings;
struct LightInfo;
struct QualityPreset;

// 0 when the picture cannot be reused (particles in flight).
std::uint64_t sceneSignature(const RenderWorld& world, const RenderSettings& look, const QualityPreset& q,
                             const LightInfo& light, glm::ivec2 size);

}  // namespace engine
