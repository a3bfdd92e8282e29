/*
 * Holds the world's lifetime and its object bookkeeping: construction sets up an active and a
 * survivors scene, and destruction takes everything down in stages. Objects are owned by their
 * scene's list, so creating, moving and finding them all work on those two lists. destroy() only
 * marks and queues; the memory goes later, when the queue is flushed. Lookups go through
 * forEachObject(), which skips marked objects, so a destroyed object stops being found at once.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
Runtime* gCurrent = nullptr;

// A function-local static is built on first use, so a StaticReset constructed during static
// initialisation in another source file finds the list ready.
std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}
}  // namespace

StaticReset::StaticReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }
void StaticReset::runAll() {
  for (auto& r : resets()) r();
}

Runtime::Runtime(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      active_(std::make_unique<Scene>("", -1)),
      survivors_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  if (gCurrent) logWarn("a second Runtime was created while another one is alive");
  gCurrent = this;
  StaticReset::runAll();
}

Runtime::~Runtime() {
  shuttingDown_ = true;
  commitStore();
  // Hooks first (statics clear their instance in onDestroy), then the memory.
  for (Scene* sc : {active_.get(), survivors_.get()})
    for (auto& o : sc->objects_) o->destroyed_ = true;
  // By index: a hook that builds an object anyway grows the list under us.
  for (std::size_t i = 0; i < behaviours_.size(); ++i) retire(*behaviours_[i]);
  // The lists that refer to behaviours are emptied while the objects they point at still exist.
  sequences_.clear();
  invocations_.clear();
  behaviours_.clear();
  // The services' threads stop first; the objects go next (their components may still leave a
  // service), and the services last.
  while (!teardown_.empty()) {
    // Taken off the list before it runs, so a stop that calls cancelTeardown() or atTeardown()
    // cannot disturb the closure in progress.
    auto stop = std::move(teardown_.back().second);
    teardown_.pop_back();
    stop();
  }
  active_.reset();
  survivors_.reset();
  services_.clear();
  // A Runtime created later may have taken this slot, and its entry must stay.
  if (gCurrent == this) gCurrent = nullptr;
  StaticReset::runAll();
}

// ---- objects ---------------------------------------------------------------

GameObject& Runtime::createObject(std::string name, Transform* parent) {
  // A parent's scene wins over the scene being built, so a child made under a survivor is a
  // survivor too.
  Scene& sc = parent ? parent->gameObject().scene() : (building_ ? *building_ : *active_);
  sc.objects_.push_back(std::make_unique<GameObject>(*this, sc, std::move(name)));
  GameObject& obj = *sc.objects_.back();
  if (parent) obj.transform().setParent(parent);
  return obj;
}

GameObject& Runtime::instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation) {
  GameObject& obj = t.build(*this);
  obj.transform().setPosition(position);
  obj.transform().setRotation(rotation);
  // The transform is set before awake hooks run. During a scene build the flush is left to
  // doSceneLoad(), which wakes the objects once the builder has returned.
  if (!building_) flushAwake();
  return obj;
}

// Marks the whole subtree now but queues only its top, since destroyNow() walks down to the
// children itself. A second call on a marked object does nothing.
void Runtime::destroy(GameObject& obj) {
  if (obj.destroyed_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyed_ = true;
    for (Transform* c : o.transform().children()) mark(c->gameObject());
  };
  mark(obj);
  destroyQueue_.push_back(&obj);
}

void Runtime::dontDestroyOnLoad(GameObject& obj) {
  // The root is moved rather than the object, because a tree has to stay within one scene.
  GameObject* r = obj.root();
  if (&r->scene() == survivors_.get()) return;
  moveToScene(*r, *survivors_);
}

bool Runtime::survivesLoads(const GameObject& obj) const { return &obj.scene() == survivors_.get(); }

void Runtime::moveToScene(GameObject& obj, Scene& to) {
  Scene& from = *obj.scene_;
  if (&from != &to) {
    auto it = std::find_if(from.objects_.begin(), from.objects_.end(), [&](auto& p) { return p.get() == &obj; });
    if (it != from.objects_.end()) {
      // Only the owning pointer changes lists; the object keeps its address, so pointers and
      // handles to it remain good.
      to.objects_.push_back(std::move(*it));
      from.objects_.erase(it);
    }
    obj.scene_ = &to;
  }
  for (Transform* c : obj.transform().children()) moveToScene(c->gameObject(), to);
}

void Runtime::forEachObject(const std::function<void(GameObject&)>& fn) const {
  // Walks by index because fn may create objects and grow the list. The active scene comes first,
  // so its match beats a survivor of the same name.
  for (Scene* sc : {active_.get(), survivors_.get()})
    for (std::size_t i = 0; i < sc->objects_.size(); ++i) {
      GameObject& o = *sc->objects_[i];
      if (!o.destroyed_) fn(o);
    }
}

// Counts marked objects too, until they are freed.
std::size_t Runtime::objectCount() const { return active_->objects_.size() + survivors_->objects_.size(); }

GameObject* Runtime::find(std::string_view name) const {
  GameObject* found = nullptr;
  forEachObject([&](GameObject& o) {
    if (!found && o.activeInHierarchy() && o.name() == name) found = &o;
  });
  return found;
}

GameObject* Runtime::findIncludingInactive(std::string_view name) const {
  GameObject* found = nullptr;
  forEachObject([&](GameObject& o) {
    if (!found && o.name() == name) found = &o;
  });
  return found;
}

GameObject* Runtime::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  forEachObject([&](GameObject& o) {
    if (!found && o.activeInHierarchy() && o.tag() == tag) found = &o;
  });
  return found;
}

std::vector<GameObject*> Runtime::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  forEachObject([&](GameObject& o) {
    if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
  });
  return out;
}

// ---- subsystems and the store ---------------------------------------------

void Runtime::addSubsystem(Subsystem* s) {
  // upper_bound puts equal orders in order of adding: a new 10 joining 0, 10, 20 lands between 10
  // and 20.
  auto at = std::upper_bound(subsystems_.begin(), subsystems_.end(), s,
                             [](const Subsystem* a, const Subsystem* b) { return a->order() < b->order(); });
  subsystems_.insert(at, s);
}

std::size_t Runtime::atTeardown(std::function<void()> stop) {
  teardown_.emplace_back(nextTeardown_, std::move(stop));
  // Ids come from a counter and are not positions, so they stay valid as other entries are
  // removed.
  return nextTeardown_++;
}

void Runtime::cancelTeardown(std::size_t id) {
  std::erase_if(teardown_, [&](auto& t) { return t.first == id; });
}

void Runtime::removeSubsystem(Subsystem* s) { std::erase(subsystems_, s); }

void Runtime::commitStore() {
  if (commitTarget_ && commitTarget_->hasPending()) commitTarget_->commit();
}

}  // namespace engine
