/*
 * Forwards both lookups to the owning object, so neither works inside a component's constructor,
 * where owner_ is still null.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace engine {
Transform& Component::transform() const { return owner_->transform(); }
Runtime& Component::runtime() const { return owner_->runtime(); }
}  // namespace engine
