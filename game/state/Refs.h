// Small helpers the screen controllers use on the references their scene set:
// show or hide through a weak handle, index a list safely, and report at
// start-up which reference is missing, so a broken scene is named in the log
// instead of failing later inside a button handler.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"

namespace game::refs {

inline void show(const engine::Handle<engine::GameObject>& h, bool on = true) {
  if (auto* o = h.get()) o->setActive(on);
}
inline void hide(const engine::Handle<engine::GameObject>& h) { show(h, false); }

template <class T>
T* at(const std::vector<engine::Handle<T>>& v, int i) {
  return (i >= 0 && i < int(v.size())) ? v[std::size_t(i)].get() : nullptr;
}
inline void showAt(const std::vector<engine::Handle<engine::GameObject>>& v, int i, bool on = true) {
  if (auto* o = at(v, i)) o->setActive(on);
}
inline void hideAll(const std::vector<engine::Handle<engine::GameObject>>& v) {
  for (auto& h : v) hide(h);
}

// Collects the scene's missing references of one controller and logs each once.
class Check {
 public:
  Check(std::string owner) : owner_(std::move(owner)) {}
  template <class T>
  Check& one(const engine::Handle<T>& h, std::string_view field) {
    if (!h) fail(std::string("`") + std::string(field) + "` is not set");
    return *this;
  }
  // A list that must hold `size` live entries.
  template <class T>
  Check& list(const std::vector<engine::Handle<T>>& v, std::size_t size, std::string_view field) {
    if (v.size() != size)
      fail("`" + std::string(field) + "` holds " + std::to_string(v.size()) + " entries, expected " +
           std::to_string(size));
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!v[i]) fail("`" + std::string(field) + "[" + std::to_string(i) + "]` is not set");
    return *this;
  }
  void fail(const std::string& what) {
    engine::logError(owner_, ": ", what, " in the scene");
    ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  std::string owner_;
  bool ok_ = true;
};

}  // namespace game::refs
