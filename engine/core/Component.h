// Base of everything attached to a GameObject (behaviours, renderers, UI
// widgets, colliders). Owned by its object; never outlives it.
#pragma once
#include "engine/core/Handle.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Runtime& runtime() const;
  // Called when the owning object's active-in-hierarchy state flips (after behaviours' hooks).
  virtual void activeChanged(bool) {}
  // Called once, right after the component joined its object (fields not set yet);
  // renderers use it to join the render registry without a per-frame scan.
  virtual void attached() {}

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

}  // namespace engine
