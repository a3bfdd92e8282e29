#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
Runtime* gCurrent = nullptr;
// Float frame times do not add up to round numbers exactly; a wait of 0.5 s
// must end on the frame that reaches 0.5 s, not one later.
constexpr double kTimeEpsilon = 1e-5;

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
  sequences_.clear();
  invocations_.clear();
  behaviours_.clear();
  active_.reset();
  survivors_.reset();
  if (gCurrent == this) gCurrent = nullptr;
  StaticReset::runAll();
}

Runtime* Runtime::current() { return gCurrent; }

// ---- objects ---------------------------------------------------------------

GameObject& Runtime::createObject(std::string name, Transform* parent) {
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
  if (!building_) flushAwake();
  return obj;
}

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
      to.objects_.push_back(std::move(*it));
      from.objects_.erase(it);
    }
    obj.scene_ = &to;
  }
  for (Transform* c : obj.transform().children()) moveToScene(c->gameObject(), to);
}

void Runtime::forEachObject(const std::function<void(GameObject&)>& fn) const {
  for (Scene* sc : {active_.get(), survivors_.get()})
    for (std::size_t i = 0; i < sc->objects_.size(); ++i) {
      GameObject& o = *sc->objects_[i];
      if (!o.destroyed_) fn(o);
    }
}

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

  building_ = active_.get();
  (*registry_.builder(name))(*this);
  building_ = nullptr;
  flushAwake();
  logInfo("scene \"", name, "\" loaded (", active_->objects_.size(), " objects)");
  for (auto& d : pendingAsync_) *d = true;
  pendingAsync_.clear();
}

// A snapshot, so behaviours made during the walk wait for the next frame; the
// buffer is kept so a frame allocates nothing. Destroys are deferred, so the
// pointers stay valid for the whole walk.
void Runtime::callEach(void (Behaviour::*hook)()) {
  walk_.assign(behaviours_.begin(), behaviours_.end());
  for (Behaviour* b : walk_)
    if (!b->dead_ && b->started_ && b->isActiveAndEnabled()) (b->*hook)();
}

// ---- the frame ----------------------------------------------------------------

// Frame order, written once:
//  1. time advances from the clock; input and app events
//  2. fixed physics steps on scaled time (none at time scale 0), trigger callbacks inside
//  3. main-thread queue drained (callbacks of other threads)
//  4. start for behaviours that have not started
//  5. update
//  6. delayed calls, then resumed waiting sequences (game time, real time, next frame, until)
//  7. lateUpdate
//  8. render
//  9. end-of-frame sequences
// 10. store commit (one transaction if anything was written)
// 11. deferred destroys
// 12. pending scene load
void Runtime::tick() {
  double dt = clock_->frameSeconds();
  time_.unscaledDeltaTime = float(std::min<double>(std::max(0.0, dt), time_.maximumDeltaTime));
  time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += time_.unscaledDeltaTime;
  time_.frameCount++;

  phase("input");
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->pollEvents(*this);
  flushAwake();

  phase("fixed");
  fixedAccumulator_ += time_.deltaTime;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && steps < 32) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    callEach(&Behaviour::fixedUpdate);
    for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->fixedStep(*this, time_.fixedDeltaTime);
  }
  if (steps == 32) fixedAccumulator_ = 0.0;
  float alpha = time_.fixedDeltaTime > 0 ? float(fixedAccumulator_ / time_.fixedDeltaTime) : 0.0f;
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->afterFixedSteps(*this, alpha);

  phase("mainThreadQueue");
  mainQueue_.drain();
  flushAwake();

  phase("start");
  runStarts();

  phase("update");
  callEach(&Behaviour::update);
  flushAwake();

  phase("invokes");
  runInvokes();
  phase("sequences");
  resumeSequences(false);
  flushAwake();

  phase("lateUpdate");
  callEach(&Behaviour::lateUpdate);

  phase("render");
  for (Subsystem* s : std::vector<Subsystem*>(subsystems_)) s->render(*this);

  phase("endOfFrame");
  resumeSequences(true);

  phase("commit");
  commitStore();

  phase("destroy");
  flushDestroys();

  phase("sceneLoad");
  if (!pendingScene_.empty()) {
    if (asyncDelayFrames_ > 0)
      --asyncDelayFrames_;
    else
      doSceneLoad();
  }
}

void Runtime::runFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) tick();
}

void Runtime::runSeconds(double seconds) {
  double end = time_.unscaledTime + seconds - kTimeEpsilon;
  while (time_.unscaledTime < end && !quit_) tick();
}

void Runtime::addSubsystem(Subsystem* s) {
  auto at = std::upper_bound(subsystems_.begin(), subsystems_.end(), s,
                             [](const Subsystem* a, const Subsystem* b) { return a->order() < b->order(); });
  subsystems_.insert(at, s);
}

void Runtime::removeSubsystem(Subsystem* s) { std::erase(subsystems_, s); }

void Runtime::commitStore() {
  if (commitTarget_ && commitTarget_->hasPending()) commitTarget_->commit();
}

}  // namespace engine
