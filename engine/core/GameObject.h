// A named, tagged object in a scene: its Transform, its components and its
// active flag. Created and owned by the Runtime's scenes (Runtime::createObject);
// destroyed only through Runtime::destroy, at the end of the frame.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Behaviour;

// Owns its components, and they share its one life_ token, so every handle to the object or to a
// component expires at the same moment.
class GameObject {
 public:
  GameObject(Runtime& rt, Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Runtime& runtime() const { return *runtime_; }
  Scene& scene() const { return *scene_; }

  // The object's own switch; activeInHierarchy also needs every ancestor to be on. A child
  // switched on under an inactive parent has true here and false there.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);
  bool destroyed() const { return destroyed_; }

  // By the time the reference is returned, the component is registered and attached() has run, so
  // fields the caller sets now were not visible to it. The reference survives later additions,
  // because the vector moves only the owning pointers.
  template <class T, class... A>
  T& addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // The first match in the order of attachment, or null. The cast also finds classes derived from
  // T.
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first over this object and its descendants.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    // An inactive object hides its whole subtree, as nothing below it can be active.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Handle<GameObject> handle() { return Handle<GameObject>(this, life_); }
  // The component must belong to this object, or the handle would follow the wrong lifetime;
  // handleTo picks the owner itself.
  template <class T>
  Handle<T> handleOf(T& component) {
    return Handle<T>(&component, life_);
  }

 private:
  friend class Runtime;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  void parentChanged();
  void updateActiveInHierarchy();
  GameObject* root();

  Runtime* runtime_;
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  // Only its existence matters, not the number: handles hold weak references to it.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  bool activeSelf_ = true;
  // Cached result of updateActiveInHierarchy; true is right for a new object without a parent.
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
};

// Handle for a component of a live object.
template <class T>
Handle<T> handleTo(T* component) {
  if (!component) return {};
  return component->gameObject().handleOf(*component);
}

}  // namespace engine
