/*
 * Builds world-space quads for sprites and live particles on the CPU and hands them to the UI pass
 * to draw. draw() walks both lists, and quad() appends six vertices per item to the alpha-blended
 * or the additive buffer; both buffers are members, emptied and refilled by each draw that finds
 * something listed.
 */
#include "engine/render/EffectsPass.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/private/UiPass.h"
#include "engine/world/RenderWorld.h"

namespace engine {

void EffectsPass::quad(std::vector<UiVertex>& out, glm::vec3 c, glm::vec3 right, glm::vec3 up, const SpriteInfo* s,
                       glm::vec2 white, glm::vec4 col) {
  // With no sprite, all four corners sample the same white point, so the quad shows as plain
  // colour.
  glm::vec2 u0 = s ? s->region.uvMin : white, u1 = s ? s->region.uvMax : u0;
  float mode = s && s->distanceField ? 1.0f : 0.0f;
  std::uint8_t b[4];
  // Clamped first so the result fits a byte; adding 0.5 rounds to nearest, so 0.5 becomes 128.
  for (int k = 0; k < 4; ++k) b[k] = std::uint8_t(std::clamp(col[k], 0.0f, 1.0f) * 255.0f + 0.5f);
  glm::vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
  // v runs down the atlas: the bottom corners take uvMax.y, the top ones uvMin.y.
  glm::vec2 t[4] = {{u0.x, u1.y}, {u1.x, u1.y}, {u1.x, u0.y}, {u0.x, u0.y}};
  for (int k : {0, 1, 2, 0, 2, 3})
    out.push_back(UiVertex{p[k], t[k], {b[0], b[1], b[2], b[3]}, glm::vec4(mode, 0, 0, 0)});
}

void EffectsPass::draw(const RenderWorld& world, const UiPainter& painter, UiPass& ui, const glm::mat4& viewProj,
                       const glm::mat4& view, FrameStats& stats) {
  const auto& sprites = world.list(RenderKind::Sprite);
  const auto& effects = world.list(RenderKind::Particles);
  if (sprites.empty() && effects.empty()) return;
  // glm indexes by column first, so these are the view's first two rows: the camera's right and up
  // in world space. The z flip in Camera::viewFor changes only the third row.
  glm::vec3 camRight{view[0][0], view[1][0], view[2][0]}, camUp{view[0][1], view[1][1], view[2][1]};
  glm::vec2 white = painter.atlas().whiteUv();
  blend_.clear();
  add_.clear();
  for (RenderComponent* c : sprites) {
    auto* s = static_cast<SpriteRenderer*>(c);
    if (!s->enabled || s->color.a <= 0.001f) continue;
    const Transform& t = s->transform();
    glm::vec3 scale = t.localScale;
    glm::vec3 right = (s->billboard ? camRight : t.drawRotation() * glm::vec3(-1, 0, 0)) * (s->size.x * 0.5f * scale.x);
    glm::vec3 up = (s->billboard ? camUp : t.drawRotation() * glm::vec3(0, 1, 0)) * (s->size.y * 0.5f * scale.y);
    quad(s->additive ? add_ : blend_, t.drawPosition(), right, up, painter.sprites().find(s->sprite), white, s->color);
  }
  const SpriteInfo* glow = painter.sprites().find("glow");
  for (RenderComponent* c : effects) {
    auto* e = static_cast<ParticleEffect*>(c);
    for (auto& p : e->particles()) {
      // The floor avoids dividing by a zero lifetime. At age 0.5 of lifetime 2, k is 0.25, so a
      // size going from 1 to 3 is 1.5.
      float k = std::clamp(p.age / std::max(e->lifetime, 1e-3f), 0.0f, 1.0f);
      float size = e->startSize + (e->endSize - e->startSize) * k;
      quad(e->additive ? add_ : blend_, p.position, camRight * size, camUp * size, glow, white,
           glm::mix(e->startColor, e->endColor, k));
    }
  }
  ui.drawWorld(blend_, viewProj, false, stats);
  ui.drawWorld(add_, viewProj, true, stats);
}

}  // namespace engine
