/*
 * Keeps one list of component pointers per kind; each component holds its own slot in index_,
 * where -1 means it is in no list. Attaching and activity changes drive join and leave, and both
 * return early when there is nothing to change.
 */
#include "engine/world/RenderWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

RenderComponent::~RenderComponent() {
  if (world_) world_->leave(*this);
}

void RenderComponent::attached() {
  static std::size_t created = 0;
  order_ = created++;
  world_ = runtime().service<RenderWorld>();
  if (world_ && gameObject().activeInHierarchy()) world_->join(*this);
}

void RenderComponent::activeChanged(bool on) {
  if (!world_) return;
  if (on)
    world_->join(*this);
  else
    world_->leave(*this);
}

RenderWorld::~RenderWorld() {
  for (auto& l : lists_)
    for (RenderComponent* c : l) {
      // A component can outlive the world; clearing world_ keeps its destructor from calling into
      // a dead one.
      c->world_ = nullptr;
      c->index_ = -1;
    }
}

void RenderWorld::adoptExisting(Runtime& rt) {
  rt.forEachObject([&](GameObject& o) {
    for (auto& comp : o.components())
      if (auto* rc = dynamic_cast<RenderComponent*>(comp.get()); rc && !rc->world_) {
        rc->world_ = this;
        if (o.activeInHierarchy()) join(*rc);
      }
  });
}

void RenderWorld::join(RenderComponent& c) {
  if (c.index_ >= 0) return;
  c.world_ = this;
  auto& l = lists_[int(c.kind_)];
  c.index_ = int(l.size());
  l.push_back(&c);
}

// Constant-time removal: taking B out of [A, B, C] moves C into slot 1, so list order is not
// creation order.
void RenderWorld::leave(RenderComponent& c) {
  if (c.index_ < 0) return;
  auto& l = lists_[int(c.kind_)];
  RenderComponent* last = l.back();
  l[std::size_t(c.index_)] = last;
  last->index_ = c.index_;
  l.pop_back();
  c.index_ = -1;
}

}  // namespace engine
