// Weak reference to a game object or one of its components: reports "gone"
// once the object is destroyed instead of dangling. Copyable, cheap; created
// from any live object or component (GameObject::handle, Component::handle).
#pragma once
#include <memory>

namespace engine {

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* ptr, std::weak_ptr<void> life) : ptr_(ptr), life_(std::move(life)) {}
  template <class U>
  Handle(const Handle<U>& other) : ptr_(other.ptrUnchecked()), life_(other.life()) {}

  T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
  bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }
  bool operator==(const Handle& o) const { return get() == o.get(); }

  T* ptrUnchecked() const { return ptr_; }
  const std::weak_ptr<void>& life() const { return life_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace engine
