// Who makes the cross-scene managers when a screen asks for one before any
// scene made them. The scene layer knows all three and registers the builder;
// the managers ask through here, so state/ stays below ads/, rewards/ and
// services/. The builder is set per app (a Runtime resets it).
#pragma once
#include <functional>

namespace engine {
class Runtime;
}

namespace game {

void setManagersBuilder(std::function<void(engine::Runtime&)> build);
// Builds the managers' object, kept across scene loads; false when no builder is registered.
bool makeManagers(engine::Runtime& rt);

}  // namespace game
