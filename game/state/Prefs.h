// Typed access to the running app's preference store through the key
// catalogue. A thin view: the store itself belongs to the app.
#pragma once
#include "engine/store/PrefStore.h"
#include "game/state/PrefKey.h"

namespace game {

class Prefs {
 public:
  explicit Prefs(engine::PrefStore& s) : s_(&s) {}
  int32_t get(const PrefKey<int32_t>& k) const { return s_->getInt(k.name); }
  float get(const PrefKey<float>& k) const { return s_->getFloat(k.name); }
  std::string get(const PrefKey<std::string>& k) const { return s_->getString(k.name); }
  void set(const PrefKey<int32_t>& k, int32_t v) { s_->setInt(k.name, v); }
  void set(const PrefKey<float>& k, float v) { s_->setFloat(k.name, v); }
  void set(const PrefKey<std::string>& k, std::string_view v) { s_->setString(k.name, v); }
  template <class T>
  bool has(const PrefKey<T>& k) const {
    return s_->hasKey(k.name);
  }
  // Writes the first value only when the key does not exist yet.
  template <class T>
  void createIfMissing(const PrefKey<T>& k) {
    if (!has(k)) set(k, k.first);
  }
  engine::PrefStore& store() { return *s_; }

 private:
  engine::PrefStore* s_;
};

// The store of the running app (an in-memory one if the app set none).
Prefs prefs();

}  // namespace game
