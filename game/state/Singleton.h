// Base of a scene behaviour that is one of a kind, kept across scene loads
// and found through a static accessor. The cached reference is a weak handle,
// so it can never point at an object that is gone; the lookup runs again
// instead. The cross-scene managers use Ensure(), which never hands back null.
#pragma once
#include <cstdlib>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/state/ManagersBuilder.h"
#include "game/state/RunningApp.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  // The cached instance; else the first object of type T in the loaded scenes (cached).
  static T* Instance() {
    if (T* p = instance_.get()) return p;
    if (auto* rt = runningApp())
      if (T* found = rt->findObjectOfType<T>(true)) {
        instance_ = engine::handleTo(found);
        return found;
      }
    return nullptr;
  }

  // As Instance(), but a manager asked for before any scene made the managers
  // gets them made now (or, with no builder registered, an object of its own).
  static T* Ensure() {
    if (T* p = Instance()) return p;
    engine::Runtime* rt = runningApp();
    if (!rt) {
      engine::logError("cross-scene manager asked for with no app running");
      std::abort();  // corrupted internal state: nothing sensible can go on
    }
    if (makeManagers(*rt))
      if (T* p = Instance()) return p;
    engine::GameObject& obj = rt->createObject("Managers");
    T& made = obj.template addComponent<T>();
    rt->dontDestroyOnLoad(obj);
    instance_ = engine::handleTo(&made);
    return &made;
  }

 protected:
  void awake() override { startUp(); }
  // Survive scene changes. A copy that a scene brings while one already lives
  // goes with its object: the living one keeps its state.
  virtual void startUp() {
    T* self = static_cast<T*>(this);
    if (T* kept = Instance(); kept && kept != self) {
      runtime().destroy(gameObject());
      return;
    }
    instance_ = engine::handleTo(self);
    runtime().dontDestroyOnLoad(gameObject());
  }
  // True when startUp kept this one (false: it is a copy on its way out).
  bool isTheInstance() const { return instance_.get() == static_cast<const T*>(this); }

 private:
  static inline engine::Handle<T> instance_;
};

}  // namespace game
