/*
 * Builds a 64-bit seed from two draws of the system's random device, and registers the source on
 * its first request.
 */
#include "game/random/RunRandom.h"

#include <memory>

#include "engine/core/Runtime.h"

namespace game {

std::uint64_t RunRandom::freshSeed() {
  std::random_device d;
  return (std::uint64_t(d()) << 32) ^ d();
}

RunRandom& RunRandom::of(engine::Runtime& rt) {
  if (auto* r = rt.service<RunRandom>()) return *r;
  auto r = std::make_shared<RunRandom>(freshSeed());
  rt.setService(r);
  return *r;
}

}  // namespace game
