// Base of a scene behaviour that is one of a kind and found through a static
// accessor. The cached reference is a weak handle, so it can never point at
// an object that is gone; the lookup runs again instead.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  // The cached instance; else the first object of type T in the loaded scenes (cached).
  static T* Instance() {
    if (T* p = instance_.get()) return p;
    if (auto* rt = engine::Runtime::current())
      if (T* found = rt->findObjectOfType<T>(true)) {
        instance_ = engine::handleTo(found);
        return found;
      }
    return nullptr;
  }

 protected:
  void awake() override { startUp(); }
  // Survive scene changes and remove the scene copies of all but the first found.
  virtual void startUp() {
    runtime().dontDestroyOnLoad(gameObject());
    auto all = runtime().findObjectsOfType<T>(true);
    for (std::size_t i = 1; i < all.size(); ++i) runtime().destroy(all[i]->gameObject());
  }

 private:
  static inline engine::Handle<T> instance_;
};

}  // namespace game
