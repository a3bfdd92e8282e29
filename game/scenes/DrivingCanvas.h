// The driving controls every driving scene shares: the "VrocCanvas" with the
// pedals, steering buttons, steering-scheme switches, "Paus", the nitro button
// "NOS" and the HUD, and the player car template (tagged "Player", with the
// player's driver, the trigger handler, "CoinsMover" and "NosPartical").
// Built by the level scene builder's code; the scene keeps what it returns.
#pragma once
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/CarSpec.h"

namespace game {

struct DrivingCanvas {
  engine::Handle<engine::GameObject> canvas;  // "VrocCanvas"
  engine::Handle<engine::GameObject> tildaybtn, steeringbtn, LRbtn;
  engine::Handle<engine::GameObject> hudTop, map;  // timer and coins; the track map
  engine::Handle<engine::Text> levelCoins, speedText;
};

// `click` receives "Tilday", "Steering", "LRbtn" and "Paus"; the pedals and the
// steering buttons drive the object tagged "Player".
DrivingCanvas buildDrivingCanvas(engine::Runtime& rt, std::function<void(engine::Button&)> click);
engine::Template playerCarTemplate(const engine::CarSpec& spec);

}  // namespace game
