// Scrolls the main texture of its object's mesh renderer with game time
// (it stands still while the game is paused). Set up by the scene builders.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace game {

class ScrollTexture : public engine::Behaviour {
 public:
  float m_XValue = 0.0f, m_YValue = 0.0f;  // texture units per second
  engine::MeshRenderer* m_mesh = nullptr;  // the own renderer; lives and dies with this object
  void awake() override { m_mesh = gameObject().getComponent<engine::MeshRenderer>(); }
  void update() override {
    if (!m_mesh || m_mesh->materials.empty()) return;
    const float t = float(time().time);
    m_mesh->materials[0].textureOffset = {t * m_XValue, t * m_YValue};
  }
};

}  // namespace game
