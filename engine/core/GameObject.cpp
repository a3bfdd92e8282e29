/*
 * Keeps an object's components, parent links and effective active state consistent as it is built,
 * moved and destroyed.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"

namespace engine {

GameObject::GameObject(Runtime& rt, Scene& scene, std::string name)
    : runtime_(&rt), scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  life_.reset();  // handles report "gone" from here on
  if (transform_.parent_) transform_.parent_->detachChild(&transform_);
  // Children are not deleted here, only cut loose, so none keeps a pointer to a dead parent.
  for (Transform* c : transform_.children_) c->parent_ = nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  // The owner is set first, so registration and attached() can already use gameObject().
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) runtime_->registerBehaviour(b);
  raw->attached();
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  updateActiveInHierarchy();
}

void GameObject::parentChanged() {
  // A child follows its root into the scene that owns it.
  GameObject* r = root();
  if (&r->scene() != scene_) runtime_->moveToScene(*this, r->scene());
  updateActiveInHierarchy();
}

GameObject* GameObject::root() {
  Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return &t->gameObject();
}

void GameObject::updateActiveInHierarchy() {
  bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy();
  bool now = activeSelf_ && parentActive;
  // Descendants depend on this value alone, so an unchanged one ends the walk.
  if (now == activeInHierarchy_) {
    return;
  }
  activeInHierarchy_ = now;
  runtime_->objectActivationChanged(*this);
  // Runs after the new state is stored, since children read it, and over a copy, so changes to the
  // child list can't break the loop.
  for (Transform* c : std::vector<Transform*>(transform_.children())) c->gameObject().updateActiveInHierarchy();
}

}  // namespace engine
