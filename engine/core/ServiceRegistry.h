// The platform services of one Runtime, found by their type: set up once by
// the app (real or null implementations) and released in the reverse order of
// their setting, so a service made from another goes first.
#pragma once
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class ServiceRegistry {
 public:
  ServiceRegistry() = default;
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;
  ~ServiceRegistry() { clear(); }

  template <class T>
  void set(std::shared_ptr<T> s) {
    for (auto& [type, held] : held_)
      if (type == typeid(T)) {
        held = std::move(s);
        return;
      }
    held_.emplace_back(typeid(T), std::move(s));
  }
  template <class T>
  T* get() const {
    for (auto& [type, held] : held_)
      if (type == typeid(T)) return static_cast<T*>(held.get());
    return nullptr;
  }
  // Last set, first released.
  void clear() {
    while (!held_.empty()) {
      auto last = std::move(held_.back().second);
      held_.pop_back();
      last.reset();
    }
  }

 private:
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> held_;
};

}  // namespace engine
