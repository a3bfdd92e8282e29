// The game's actions a player can bind (drive, nitro, pause, reset, camera),
// with their default keys (by place, so WASD sits under the left hand on any
// layout) and gamepad buttons, kept in the machine's settings (the
// MachineSettings service, which stores them in settings.json). The key layers
// ask here which action a key or button means; this file owns no input.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/MachineSettings.h"

namespace engine {
class Input;
class Runtime;
}  // namespace engine

namespace game::controls {

inline constexpr const char* kAccelerate = "accelerate";
inline constexpr const char* kBrake = "brake";
inline constexpr const char* kLeft = "left";
inline constexpr const char* kRight = "right";
inline constexpr const char* kNitro = "nitro";
inline constexpr const char* kPause = "pause";
inline constexpr const char* kReset = "reset";
inline constexpr const char* kCamera = "camera";

struct Action {
  const char* id;     // its name in settings.json
  const char* label;  // what the controls screen calls it
  engine::KeyBinding defaults;
};
// In the controls screen's order; an earlier action keeps a key the file gives twice.
const std::vector<Action>& actions();

// The runtime's machine settings with these actions defined (made in memory when the app
// gave none, as in tests).
engine::MachineSettings& settings(engine::Runtime& rt);

// Held now / went down this frame, by any of the action's keys or gamepad buttons.
bool held(const engine::Input& in, const engine::MachineSettings& s, std::string_view action);
bool pressed(const engine::Input& in, const engine::MachineSettings& s, std::string_view action);

// A key's name as a keycap shows it ("W", "Up", "Space", "L Shift"), and a pad button's ("A", "Start").
std::string keyLabel(std::string_view place);
std::string padLabel(std::string_view button);
// The action's keys for a hint: "W / Up"; empty when it has none.
std::string keysText(const engine::MachineSettings& s, std::string_view action);

}  // namespace game::controls
