// The registry of what can be drawn right now: renderers, cameras, lights,
// particle effects and canvases join it while their object is active and leave
// when it goes inactive or dies, so a frame walks only live things. A runtime
// service set up by whoever draws or routes UI; headless runs have none, and
// then the components cost nothing at all.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class RenderWorld;

enum class RenderKind { Mesh, Camera, Light, Sprite, Particles, Canvas, Count };

// Base of the components the renderer and the UI router look for.
class RenderComponent : public Component {
 public:
  explicit RenderComponent(RenderKind kind) : kind_(kind) {}
  ~RenderComponent() override;
  void attached() override;
  void activeChanged(bool on) override;
  RenderKind renderKind() const { return kind_; }
  bool registered() const { return index_ >= 0; }
  std::size_t creationOrder() const { return order_; }

 private:
  friend class RenderWorld;
  RenderKind kind_;
  RenderWorld* world_ = nullptr;
  int index_ = -1;
  std::size_t order_ = 0;  // creation order, so canvases of equal sort order keep it
};

class RenderWorld {
 public:
  ~RenderWorld();
  // Takes in the components of objects made before the world existed.
  void adoptExisting(Runtime& rt);
  const std::vector<RenderComponent*>& list(RenderKind k) const { return lists_[int(k)]; }
  std::size_t count(RenderKind k) const { return lists_[int(k)].size(); }

  void join(RenderComponent& c);
  void leave(RenderComponent& c);

 private:
  std::vector<RenderComponent*> lists_[int(RenderKind::Count)];
};

}  // namespace engine
