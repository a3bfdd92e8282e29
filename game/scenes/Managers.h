// The object that carries the three cross-scene managers. The splash scene
// holds it; a run started on another scene gets one made on first use (the
// builder registered with game/state/ManagersBuilder), so the accessors never
// hand a screen a null manager.
#pragma once

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace game {

// Builds the "Managers" object (with its "BrisaHandler" and "CorvinAdsHandler" children) in the scene being built.
engine::GameObject& buildManagers(engine::Runtime& rt);
// Registers the builder the managers use when no loaded scene holds them.
void registerManagersBuilder();

}  // namespace game
