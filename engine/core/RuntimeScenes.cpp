// Destroys and scene loads: what goes at the end of a frame and how a scene
// replaces the loaded one while survivors stay.
#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// ---- destroys and scene loads ---------------------------------------------------------

void Runtime::destroyNow(GameObject& obj) {
  for (Transform* c : std::vector<Transform*>(obj.transform().children())) destroyNow(c->gameObject());
  obj.destroyed_ = true;
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
    if (!b || b->dead_) continue;
    retire(*b);
    cancelAllInvokes(*b);
    stopSequences(*b);
  }
  obj.transform().setParent(nullptr);
  auto& v = obj.scene_->objects_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &obj; });
  if (it != v.end()) {
    // Freed only after the lists that point at its behaviours are compacted.
    graveyard_.push_back(std::move(*it));
    v.erase(it);
  }
}

// The last hooks of a behaviour whose object goes: onDisable if it was live, onDestroy if it woke.
void Runtime::retire(Behaviour& b) {
  if (b.dead_) return;
  if (b.live_) {
    b.live_ = false;
    b.onDisable();
  }
  if (b.awoken_) b.onDestroy();
  b.dead_ = true;
}

void Runtime::flushDestroys() {
  if (destroyQueue_.empty()) return;
  // Destroy hooks may destroy more; keep going until the queue is empty.
  std::vector<Handle<GameObject>> handles;
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> now;
    now.swap(destroyQueue_);
    for (GameObject* o : now) handles.push_back(o->handle());
    for (auto& h : handles)
      if (GameObject* o = h.get()) destroyNow(*o);
    handles.clear();
  }
  std::erase_if(behaviours_, [](Behaviour* b) { return b->dead_; });
  std::erase_if(awaitingStart_, [](Behaviour* b) { return b->dead_; });
  std::erase_if(awaitingAwake_, [](Behaviour* b) { return b->dead_; });
  std::erase_if(sequences_, [](auto& s) { return s->state.done; });
  graveyard_.clear();
}

bool Runtime::loadScene(std::string_view name) {
  if (!registry_.builder(name)) {
    logError("scene load: no scene named \"", name, "\" is registered (known: ", registry_.names().size(),
             " scenes); staying in \"", activeSceneName(), "\"");
    return false;
  }
  pendingScene_ = std::string(name);
  asyncDelayFrames_ = 0;
  return true;
}

bool Runtime::loadScene(int position) {
  auto name = registry_.nameAt(position);
  if (!name) {
    logError("scene load: build position ", position, " is outside the build list (", registry_.buildList().size(),
             " scenes); staying in \"", activeSceneName(), "\"");
    return false;
  }
  return loadScene(*name);
}

AsyncLoad Runtime::loadSceneAsync(std::string_view name) {
  AsyncLoad op;
  if (loadScene(name)) {
    asyncDelayFrames_ = 1;
    pendingAsync_.push_back(op.done);
  }
  return op;
}

void Runtime::refuseScene(std::string why) {
  logError("scene \"", activeSceneName(), "\" not built: ", why);
  sceneRefusal_ = std::move(why);
}

const std::string& Runtime::activeSceneName() const { return active_->name(); }
int Runtime::activeSceneBuildIndex() const { return active_->buildIndex(); }

void Runtime::doSceneLoad() {
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  commitStore();
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->sceneUnloading(*this);

  // Unload: every object of the active scene goes, survivors stay. Destroy
  // hooks may still make objects (into this scene: they go with it, so walk by
  // index) or destroy survivors (they go now, not at some later flush).
  for (auto& o : active_->objects_) o->destroyed_ = true;
  for (std::size_t done = 0;;) {
    for (; done < active_->objects_.size(); ++done) {
      GameObject& o = *active_->objects_[done];
      o.destroyed_ = true;
      for (std::size_t k = 0; k < o.components_.size(); ++k)
        if (auto* b = dynamic_cast<Behaviour*>(o.components_[k].get())) retire(*b);
    }
    if (destroyQueue_.empty()) break;
    std::vector<GameObject*> now;
    now.swap(destroyQueue_);
    for (GameObject* o : now)
      if (&o->scene() == survivors_.get()) destroyNow(*o);
  }
  std::erase_if(invocations_, [](const Invocation& i) { return !i.owner.alive() || i.owner->dead_; });
  for (auto& s : sequences_)
    if (!s->owner.alive() || s->owner->dead_) s->state.done = true;
  std::erase_if(behaviours_, [](Behaviour* b) { return b->dead_; });
  std::erase_if(awaitingStart_, [](Behaviour* b) { return b->dead_; });
  std::erase_if(awaitingAwake_, [](Behaviour* b) { return b->dead_; });
  std::erase_if(sequences_, [](auto& s) { return s->state.done; });
  graveyard_.clear();
  active_ = std::make_unique<Scene>(name, registry_.positionOf(name));

  sceneRefusal_.clear();
  building_ = active_.get();
  (*registry_.builder(name))(*this);
  building_ = nullptr;
  flushAwake();
  if (sceneRefusal_.empty()) logInfo("scene \"", name, "\" loaded (", active_->objects_.size(), " objects)");
  for (auto& d : pendingAsync_) *d = true;
  pendingAsync_.clear();
}

}  // namespace engine
