// How behaviours wake, start, wait for delayed calls and run waiting
// sequences: the per-behaviour bookkeeping of the Runtime.
#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// ---- lifecycle ---------------------------------------------------------------

void Runtime::registerBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  b->queued_ = true;
  awaitingAwake_.push_back(b);
}

// Awake runs once the creator has set the fields: at the end of a scene build
// or a template, or at the next frame phase for objects made loose.
void Runtime::flushAwake() {
  while (!awaitingAwake_.empty()) {
    std::vector<Behaviour*> now;
    now.swap(awaitingAwake_);
    for (Behaviour* b : now) {
      b->queued_ = false;
      if (b->dead_ || b->awoken_) continue;
      if (b->gameObject().activeInHierarchy()) awakeBehaviour(b);
      // An inactive object wakes on its first activation.
    }
  }
}

void Runtime::awakeBehaviour(Behaviour* b) {
  b->awoken_ = true;
  b->awake();
  b->refreshLive();
  awaitingStart_.push_back(b);
}

void Runtime::objectActivationChanged(GameObject& obj) {
  bool now = obj.activeInHierarchy();
  // By index: an awake or onEnable hook may add a component to this object.
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      if (b->dead_) continue;
      if (!b->awoken_) {
        // Activation wakes at once, as the creator has set the fields by then.
        if (now && !building_) awakeBehaviour(b);
      } else {
        b->refreshLive();
      }
      if (!now) stopSequences(*b);
    }
    c->activeChanged(now);
  }
}

void Runtime::runStarts() {
  std::vector<Behaviour*> now;
  now.swap(awaitingStart_);
  for (Behaviour* b : now) {
    if (b->dead_ || b->started_) continue;
    if (!b->isActiveAndEnabled()) {
      awaitingStart_.push_back(b);  // starts when it is first enabled
      continue;
    }
    b->started_ = true;
    b->start();
  }
}

// ---- delayed calls -------------------------------------------------------------

void Runtime::invoke(Behaviour& owner, std::string name, double seconds, std::function<void()> fn) {
  invocations_.push_back(
      {handleTo(&owner), &owner, std::move(name), time_.time + std::max(0.0, seconds), invokeOrder_++, std::move(fn)});
}

void Runtime::cancelInvoke(const Behaviour& owner, std::string_view name) {
  std::erase_if(invocations_, [&](const Invocation& i) { return i.ownerPtr == &owner && i.name == name; });
}

void Runtime::cancelAllInvokes(const Behaviour& owner) {
  std::erase_if(invocations_, [&](const Invocation& i) { return i.ownerPtr == &owner; });
}

bool Runtime::isInvoking(const Behaviour& owner, std::string_view name) const {
  return std::any_of(invocations_.begin(), invocations_.end(),
                     [&](const Invocation& i) { return i.ownerPtr == &owner && i.name == name && i.owner.alive(); });
}

void Runtime::runInvokes() {
  std::vector<Invocation> due;
  for (auto it = invocations_.begin(); it != invocations_.end();) {
    if (!it->owner.alive() || it->owner->dead_) {
      it = invocations_.erase(it);
    } else if (it->due <= time_.time + kTimeEpsilon) {
      due.push_back(std::move(*it));
      it = invocations_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(),
            [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  for (auto& inv : due) {
    // A call cancelled or dropped by an earlier call of the same frame does not run.
    if (inv.owner.alive() && !inv.owner->dead_ && !inv.owner->gameObject().destroyed()) inv.fn();
  }
}

// ---- waiting sequences -----------------------------------------------------------

void Runtime::startSequence(Behaviour& owner, Task task) {
  if (!task.valid()) return;
  if (!owner.gameObject().activeInHierarchy()) {
    logWarn("sequence not started: object \"", owner.gameObject().name(), "\" is inactive");
    return;
  }
  auto s = std::make_unique<Sequence>();
  s->owner = handleTo(&owner);
  s->ownerPtr = &owner;
  s->state.runtime = this;
  s->state.current = task.handle();
  task.handle().promise().seq = &s->state;
  s->root = std::move(task);
  Sequence& ref = *s;
  sequences_.push_back(std::move(s));
  resume(ref);
}

void Runtime::stopSequences(const Behaviour& owner) {
  for (auto& s : sequences_)
    if (s->ownerPtr == &owner) s->state.done = true;
}

void Runtime::resume(Sequence& s) {
  s.state.wait = WaitKind::None;
  s.state.predicate = nullptr;
  s.state.current.resume();
}

void Runtime::resumeSequences(bool endOfFrame) {
  std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Sequence& s = *sequences_[i];
    SequenceState& st = s.state;
    if (st.done) continue;
    if (!s.owner.alive() || s.owner->dead_) {
      st.done = true;
      continue;
    }
    bool ready = false;
    switch (st.wait) {
      case WaitKind::GameSeconds: ready = !endOfFrame && time_.time + kTimeEpsilon >= st.until; break;
      case WaitKind::RealSeconds: ready = !endOfFrame && time_.unscaledTime + kTimeEpsilon >= st.until; break;
      case WaitKind::NextFrame: ready = !endOfFrame && time_.frameCount > st.frame; break;
      case WaitKind::EndOfFrame: ready = endOfFrame; break;
      case WaitKind::Until: ready = !endOfFrame && st.predicate && st.predicate(); break;
      case WaitKind::None: break;
    }
    if (ready) resume(s);
  }
  std::erase_if(sequences_, [](auto& s) { return s->state.done; });
}

}  // namespace engine
