/*
 * Turns changes of a behaviour's own flag and its object's state into paired onEnable and
 * onDisable calls, and hands timers and sequences to the Runtime with this behaviour as their
 * owner.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  refreshLive();
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject().activeInHierarchy() && !gameObject().destroyed();
}

void Behaviour::refreshLive() {
  // Before awake, setEnabled only stores the flag and no hook runs.
  if (!awoken_) return;
  bool want = enabled_ && gameObject().activeInHierarchy() && !gameObject().destroyed();
  if (want == live_) return;
  // Set before the hook, so a hook that calls setEnabled is compared with the new state and
  // doesn't fire twice.
  live_ = want;
  if (want)
    onEnable();
  else
    onDisable();
}

void Behaviour::invoke(std::string name, double seconds, std::function<void()> fn) {
  runtime().invoke(*this, std::move(name), seconds, std::move(fn));
}
void Behaviour::cancelInvoke(std::string_view name) { runtime().cancelInvoke(*this, name); }
void Behaviour::cancelAllInvokes() { runtime().cancelAllInvokes(*this); }
bool Behaviour::isInvoking(std::string_view name) const { return runtime().isInvoking(*this, name); }
void Behaviour::startCoroutine(Task task) { runtime().startSequence(*this, std::move(task)); }
void Behaviour::stopAllCoroutines() { runtime().stopSequences(*this); }
const Time& Behaviour::time() const { return runtime().time(); }

}  // namespace engine
