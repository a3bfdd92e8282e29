// The app's one world: loaded scenes and their objects, time, delayed calls,
// waiting sequences, the main-thread queue, the platform services and the
// frame loop. Created by the app (windowed or headless) or by a test; one
// exists at a time, and code reaches it only through what it was handed
// (a component's runtime(), a builder's argument): there is no global lookup.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Committable.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace engine {

class Behaviour;
class PrefStore;

// A "prefab": builds one object (with children) when instantiated.
struct Template {
  std::string name;
  std::function<GameObject&(Runtime&)> build;
};

// Statics that live for the whole run of the app register how to reset
// themselves, so every Runtime (every test) starts from first values.
class StaticReset {
 public:
  explicit StaticReset(std::function<void()> reset);
  static void runAll();
};

struct AsyncLoad {
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
  bool isDone() const { return *done; }
};

class Runtime {
 public:
  explicit Runtime(std::unique_ptr<Clock> clock = std::make_unique<FixedClock>());
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Objects. New objects go into the scene being built, else the active scene.
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  GameObject& instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation);
  void destroy(GameObject& obj);
  void dontDestroyOnLoad(GameObject& obj);
  bool survivesLoads(const GameObject& obj) const;

  GameObject* find(std::string_view name) const;  // active objects only
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  // Any object by name, active or not (for tests and the harness).
  GameObject* findIncludingInactive(std::string_view name) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    forEachObject([&](GameObject& o) {
      if (found || (!includeInactive && !o.activeInHierarchy())) return;
      found = o.getComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachObject([&](GameObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return;
      for (T* c : o.getComponents<T>()) out.push_back(c);
    });
    return out;
  }
  void forEachObject(const std::function<void(GameObject&)>& fn) const;
  std::size_t objectCount() const;

  // Scenes.
  SceneRegistry& scenes() { return registry_; }
  // Replaces the loaded scenes at the end of the frame; survivors stay.
  bool loadScene(std::string_view name);
  bool loadScene(int buildPosition);
  // Finishes on a later frame, so the old scene keeps running meanwhile.
  AsyncLoad loadSceneAsync(std::string_view name);
  const std::string& activeSceneName() const;
  int activeSceneBuildIndex() const;
  bool sceneLoadPending() const { return !pendingScene_.empty(); }
  // A scene builder that cannot build what the save asks for says why (one error line) and
  // builds nothing; the refusal stays readable until the next load, so a headless run can fail.
  void refuseScene(std::string why);
  const std::string& sceneRefusal() const { return sceneRefusal_; }

  // Time and the frame.
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void setClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
  void tick();  // one whole frame, in the frame order of RuntimeLoop.cpp
  void runFrames(int frames);
  void runSeconds(double gameSeconds);  // by unscaled time, so it ends at time scale 0 too
  // Scaled time carried to the next fixed step: a replay starts its run with the recorded one.
  double fixedPhase() const { return fixedAccumulator_; }
  void setFixedPhase(double carried) { fixedAccumulator_ = carried; }
  bool quitRequested() const { return quit_; }
  // True while the Runtime tears itself down: hooks must not build new objects then.
  bool shuttingDown() const { return shuttingDown_; }
  void requestQuit() { quit_ = true; }

  // Delayed calls and sequences (Behaviour forwards here).
  void invoke(Behaviour& owner, std::string name, double seconds, std::function<void()> fn);
  void cancelInvoke(const Behaviour& owner, std::string_view name);
  void cancelAllInvokes(const Behaviour& owner);
  bool isInvoking(const Behaviour& owner, std::string_view name) const;
  void startSequence(Behaviour& owner, Task task);
  void stopSequences(const Behaviour& owner);
  std::size_t sequenceCount() const { return sequences_.size(); }

  MainThreadQueue& mainThread() { return mainQueue_; }

  // Services by type, set up once by the app (real or null implementations).
  template <class T>
  void setService(std::shared_ptr<T> s) {
    services_.set<T>(std::move(s));
  }
  template <class T>
  T* service() const {
    return services_.get<T>();
  }
  // Called as the Runtime goes, after the behaviours' last hooks and before the services are
  // released: a service with a thread stops it here, so nothing posts into a queue that is gone
  // however long someone else keeps the service. Last added, first called.
  std::size_t atTeardown(std::function<void()> stop);
  void cancelTeardown(std::size_t id);
  void addSubsystem(Subsystem* s);  // placed by Subsystem::order()
  void removeSubsystem(Subsystem* s);

  // The saved state: read by the game through store(), committed by the frame
  // through its Committable side only. A template, so the core never needs the
  // store's definition: the caller that hands one in has it.
  PrefStore* store() const { return store_; }
  template <class Store>
  void setStore(Store* s) {
    store_ = s;
    commitTarget_ = s;
  }
  void commitStore();  // pause, quit and scene change call it too

  // Frame-order probe for the test that pins the order.
  std::function<void(std::string_view)> framePhaseProbe;

 private:
  friend class GameObject;
  friend class Behaviour;
  // Float frame times do not add up to round numbers exactly; a wait of 0.5 s
  // must end on the frame that reaches 0.5 s, not one later.
  static constexpr double kTimeEpsilon = 1e-5;
  struct Invocation {
    Handle<Behaviour> owner;
    const Behaviour* ownerPtr;
    std::string name;
    double due;
    std::uint64_t order;
    std::function<void()> fn;
  };
  struct Sequence {
    Handle<Behaviour> owner;
    const Behaviour* ownerPtr;
    Task root;
    SequenceState state;
  };

  void registerBehaviour(Behaviour* b);
  void flushAwake();
  void awakeBehaviour(Behaviour* b);
  void objectActivationChanged(GameObject& obj);
  void runStarts();
  void runInvokes();
  void resumeSequences(bool endOfFrame);
  void resume(Sequence& s);
  void flushDestroys();
  void destroyNow(GameObject& obj);
  void retire(Behaviour& b);
  void callEach(void (Behaviour::*hook)());
  void doSceneLoad();
  void phase(std::string_view name) {
    if (framePhaseProbe) framePhaseProbe(name);
  }
  Scene& sceneOf(GameObject& obj) const;
  void moveToScene(GameObject& obj, Scene& to);

  std::unique_ptr<Clock> clock_;
  Time time_;
  double fixedAccumulator_ = 0.0;
  SceneRegistry registry_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  Scene* building_ = nullptr;
  std::string pendingScene_;
  std::string sceneRefusal_;
  std::vector<std::shared_ptr<bool>> pendingAsync_;
  int asyncDelayFrames_ = 0;

  std::vector<Behaviour*> behaviours_;     // every live behaviour, in creation order
  std::vector<Behaviour*> walk_;           // reused snapshot of behaviours_ for the per-frame walks
  std::vector<Behaviour*> awaitingAwake_;  // added since the last flush
  std::vector<Behaviour*> awaitingStart_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed this frame, freed at the end of the flush
  std::vector<Invocation> invocations_;
  std::uint64_t invokeOrder_ = 0;
  std::vector<std::unique_ptr<Sequence>> sequences_;
  MainThreadQueue mainQueue_;
  ServiceRegistry services_;
  std::vector<Subsystem*> subsystems_;
  std::vector<std::pair<std::size_t, std::function<void()>>> teardown_;
  std::size_t nextTeardown_ = 0;
  PrefStore* store_ = nullptr;
  Committable* commitTarget_ = nullptr;
  bool quit_ = false;
  bool shuttingDown_ = false;
  bool inUpdate_ = false;
};

}  // namespace engine
