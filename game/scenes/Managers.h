// The object that carries the three cross-scene managers. The splash scene
// holds it; a run started on another scene gets it made as that scene is built
// (every other scene of the game asks for it first), so the accessors never
// hand a screen a null manager. It lives in the runtime's kept objects and
// goes with the runtime.
#pragma once

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace game {

// Builds the "Managers" object (with its "BrisaHandler" and "CorvinAdsHandler" children) in the scene being built.
engine::GameObject& buildManagers(engine::Runtime& rt);
// Builds the "Managers" object, kept across scene loads, unless the managers already live.
void ensureManagers(engine::Runtime& rt);

}  // namespace game
