// Typed access to the running app's preference store through the key
// catalogue. A thin view: the store itself belongs to the app.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/store/PrefStore.h"
#include "game/state/PrefKey.h"

namespace engine {
class Runtime;
}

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
  // True when the save has no row for the key at all. A row that is there but could not be read
  // is not absent: first-run values never go over it (the store keeps it for repair).
  template <class T>
  bool absent(const PrefKey<T>& k) const {
    return !s_->hasKey(k.name) && !s_->unreadable(k.name);
  }
  // A first-run write: v lands only on a key that is absent from the save. Groups guarded by one
  // key use it for every member, so one unreadable guard cannot reset the rest of its group.
  template <class T, class V>
  void setFirst(const PrefKey<T>& k, const V& v) {
    if (absent(k)) set(k, v);
  }
  // Writes the first value only when the key does not exist yet.
  template <class T>
  void createIfMissing(const PrefKey<T>& k) {
    setFirst(k, k.first);
  }
  // Adds to a whole-number key without wrapping: the store keeps 32 bits, so a wallet, score or
  // star total that would pass them stays at the largest (or smallest) value. Returns it.
  int32_t addSaturating(const PrefKey<int32_t>& k, int64_t delta) {
    const int64_t sum = std::clamp<int64_t>(int64_t(get(k)) + delta, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max());
    set(k, int32_t(sum));
    return int32_t(sum);
  }
  engine::PrefStore& store() { return *s_; }

 private:
  engine::PrefStore* s_;
};

// The store of the runtime a scene or behaviour runs on (an in-memory one if it has none).
Prefs prefs(engine::Runtime& rt);

}  // namespace game
