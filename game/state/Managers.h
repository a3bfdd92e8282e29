// The object that carries the three cross-scene managers. The splash scene
// holds it; a run started on another scene gets one made on first use, so
// the accessors never hand a screen a null manager.
#pragma once

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine
namespace Tessiro {
class AdManager;
}

namespace game {
class RewardManager;
class ZephManager;

struct ManagerSet {
  Tessiro::AdManager* ads;
  RewardManager* rewards;
  ZephManager* services;
};

// Builds the "Managers" object (with its "BrisaHandler" and "CorvinAdsHandler" children) in the scene being built.
engine::GameObject& buildManagers(engine::Runtime& rt);
// Finds the managers, making them first if no loaded scene holds them.
ManagerSet ensureManagers();

}  // namespace game
