/*
 * Measures a frame as the steady clock's advance since the previous reading; the first reading is
 * taken at construction, so the first frame counts from there.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine {
namespace {
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : last_(nowNs()) {}

double RealClock::frameSeconds() {
  std::int64_t n = nowNs();
  double s = double(n - last_) * 1e-9;
  last_ = n;
  return s;
}

}  // namespace engine
