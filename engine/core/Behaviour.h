// A scripted component: lifecycle hooks called by the Runtime in the frame
// order, delayed calls by name in game time and waiting sequences. Game
// controllers derive from it; it owns no other object.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace engine {

class Collider;
struct Time;

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}

  // Calls fn after `seconds` of game time (stretched by slow motion, halted at
  // time scale 0); dropped when this object is destroyed.
  void invoke(std::string name, double seconds, std::function<void()> fn);
  void cancelInvoke(std::string_view name);
  void cancelAllInvokes();
  bool isInvoking(std::string_view name) const;

  // Runs the sequence at once up to its first wait; it ends with the object
  // (destroyed or deactivated).
  void startCoroutine(Task task);
  void stopAllCoroutines();

  const Time& time() const;

 private:
  friend class GameObject;
  friend class Runtime;
  void refreshLive();  // pairs onEnable/onDisable with the live state
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;    // onEnable called and not yet matched by onDisable
  bool queued_ = false;  // waiting for the next awake flush
  bool dead_ = false;    // destroyed; dropped from the Runtime's lists at the next compaction
};

}  // namespace engine
