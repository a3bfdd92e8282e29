/*
 * Turns action ids into live input checks and hint text. The action table supplies default keys
 * and pad buttons, settings() loads them into the runtime's MachineSettings, and held(), pressed()
 * and keysText() read the current bindings back by action id. Get the settings object from
 * settings() first, so that the actions are defined in it.
 */
#include "game/state/ControlBindings.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace game::controls {

const std::vector<Action>& actions() {
  // Keys and pad buttons are separate lists, so the key "A" steers left while the pad's "a"
  // accelerates. The order counts, as settings() passes the actions on in this order.
  static const std::vector<Action> list = {
      {kAccelerate, "Accelerate", {{"W", "Up"}, {"a"}}},       {kBrake, "Brake", {{"S", "Down"}, {"b"}}},
      {kLeft, "Steer left", {{"A", "Left"}, {"dpleft"}}},      {kRight, "Steer right", {{"D", "Right"}, {"dpright"}}},
      {kNitro, "Nitro", {{"Space"}, {"x", "rightshoulder"}}},  {kPause, "Pause", {{"P"}, {"start"}}},
      {kReset, "Back to the road", {{"Backspace"}, {"back"}}}, {kCamera, "Rear view", {{"C"}, {"y"}}},
  };
  return list;
}

engine::MachineSettings& settings(engine::Runtime& rt) {
  auto* s = rt.service<engine::MachineSettings>();
  if (!s) {
    rt.setService(std::make_shared<engine::MachineSettings>());
    // Looked up again after storing, so s points at the object the runtime holds.
    s = rt.service<engine::MachineSettings>();
  }
  // Defaults go in while no bindings exist, so a repeated call leaves the defined actions alone.
  if (s->bindings().empty()) {
    std::vector<std::pair<std::string, engine::KeyBinding>> defaults;
    for (const Action& a : actions()) defaults.emplace_back(a.id, a.defaults);
    s->defineActions(std::move(defaults));
  }
  return *s;
}

// One match among the action's keys or pad buttons is enough; with both lists empty the answer is
// false.
bool held(const engine::Input& in, const engine::MachineSettings& s, std::string_view action) {
  const engine::KeyBinding& b = s.binding(action);
  for (const std::string& k : b.keys)
    if (in.keyAt(k)) return true;
  for (const std::string& p : b.pad)
    if (in.padButton(p)) return true;
  return false;
}

// Same search as held(), but through the went-down queries, so holding a key does not repeat a
// one-shot action such as pause.
bool pressed(const engine::Input& in, const engine::MachineSettings& s, std::string_view action) {
  const engine::KeyBinding& b = s.binding(action);
  for (const std::string& k : b.keys)
    if (in.keyAtDown(k)) return true;
  for (const std::string& p : b.pad)
    if (in.padButtonDown(p)) return true;
  return false;
}

std::string keyLabel(std::string_view place) {
  if (place == "Left Shift") return "L Shift";
  if (place == "Right Shift") return "R Shift";
  if (place == "Left Ctrl") return "L Ctrl";
  if (place == "Right Ctrl") return "R Ctrl";
  if (place == "Backspace") return "Bksp";
  if (place == "Return") return "Enter";
  return std::string(place);
}

std::string padLabel(std::string_view button) {
  static const std::pair<const char*, const char*> names[] = {{"a", "A"},
                                                              {"b", "B"},
                                                              {"x", "X"},
                                                              {"y", "Y"},
                                                              {"back", "Back"},
                                                              {"start", "Start"},
                                                              {"guide", "Guide"},
                                                              {"leftstick", "L Stick"},
                                                              {"rightstick", "R Stick"},
                                                              {"leftshoulder", "LB"},
                                                              {"rightshoulder", "RB"},
                                                              {"dpup", "D-pad Up"},
                                                              {"dpdown", "D-pad Down"},
                                                              {"dpleft", "D-pad Left"},
                                                              {"dpright", "D-pad Right"}};
  // Comparison is by exact text, and a name outside the table is returned unchanged, so it still
  // has a label.
  for (auto& [id, shown] : names)
    if (button == id) return shown;
  return std::string(button);
}

std::string keysText(const engine::MachineSettings& s, std::string_view action) {
  std::string out;
  // The separator goes in front of a key once out holds text: "W" first, then " / Up", gives "W /
  // Up".
  for (const std::string& k : s.binding(action).keys) out += (out.empty() ? "" : " / ") + keyLabel(k);
  return out;
}

}  // namespace game::controls
