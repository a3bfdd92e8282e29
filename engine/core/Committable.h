// What the frame commits at its end, and on pause, quit and scene change: the
// app's saved state, seen by the core only through these two calls. The
// preference store implements it; the core never includes the store.
#pragma once

namespace engine {

class Committable {
 public:
  virtual ~Committable() = default;
  virtual bool hasPending() const = 0;
  // All pending writes land or none; false (logged by the implementation) keeps them pending.
  virtual bool commit() = 0;
};

}  // namespace engine
