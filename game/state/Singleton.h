// Base of a scene behaviour that is one of a kind, kept across scene loads
// and found through a static accessor. The first one made is the instance; the
// cached reference is a weak handle, so it reports "gone" with its object and
// never points into an unloaded scene or a runtime that has ended. Who makes
// the cross-scene managers is the scene layer's business (game/scenes/Managers):
// the first scene of every run holds them, so the accessor needs no runtime.
#pragma once
#include <cstdlib>
#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

template <class T>
class Singleton : public engine::Behaviour {
 public:
  // The living instance, or null when none has been made (or it has gone).
  static T* Instance() { return instance_.get(); }

  // As Instance(), for the managers that callers never test for null: asking before the
  // scenes made one is a fault of the scene wiring, not something a screen can recover from.
  static T* Ensure() {
    if (T* p = Instance()) return p;
    engine::logError("cross-scene manager ", typeid(T).name(), " asked for before any scene made it");
    std::abort();  // corrupted internal state: nothing sensible can go on
  }

 protected:
  // The first of its kind is the instance from the moment it is made, so a scene that is still
  // being built can already reach it.
  void attached() override {
    if (!instance_.get()) instance_ = engine::handleTo(static_cast<T*>(this));
  }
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
