// The input state of the current frame: touches (the mouse is the first
// touch), the horizontal mouse axis, keys, gamepad axes, buttons and tilt. The
// window fills it from SDL events each frame; headless it is set by scripts and
// tests. The mouse wheel scrolls the UI (UiRouter::wheel); its notches of the
// frame are kept here too, for views that zoom with it.
#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};       // pixels, y up
  glm::vec2 deltaPosition{0.0f};  // pixels moved since the last frame
};

class Input {
 public:
  std::vector<Touch> touches;
  float mouseAxisX = 0.0f;                    // horizontal mouse movement of this frame, in axis units
  float wheelNotches = 0.0f;                  // the mouse wheel's turn this frame (> 0: away from the player)
  glm::vec3 acceleration{0.0f, -1.0f, 0.0f};  // device tilt; desktop emulates it
  bool hasAccelerometer = false;
  bool hasKeyboard = true;  // a desk's machine; a phone port without one hides the keys' names
  float gamepadSteer = 0.0f, gamepadThrottle = 0.0f, gamepadBrake = 0.0f;
  bool gamepadBoost = false;
  // Where the keys lean an emulated tilt (-1 left .. 1 right), for a desktop without an
  // accelerometer; set by the game's key layer, which knows whether its controls are there.
  float tiltKeys = 0.0f;

  int touchCount() const { return int(touches.size()); }
  bool key(const std::string& name) const { return held_.count(name) > 0; }
  bool keyDown(const std::string& name) const { return down_.count(name) > 0; }
  // A key by its name on the board's layout, and by its place ("scancode": SDL's name of
  // the place, so "W" is where W sits on a US board whatever the layout prints there).
  // Bindings go by place. Scripts and tests name a key once: its place has the same name.
  void setKey(const std::string& name, bool held) { setKey(name, held, name); }
  void setKey(const std::string& name, bool held, const std::string& place) {
    set(held_, down_, name, held);
    if (held && !placeHeld_.count(place)) placeOrder_.push_back(place);
    set(placeHeld_, placeDown_, place, held);
  }
  bool keyAt(const std::string& place) const { return placeHeld_.count(place) > 0; }
  bool keyAtDown(const std::string& place) const { return placeDown_.count(place) > 0; }
  // The places that went down this frame, in the order they did (a rebinding takes the first).
  const std::vector<std::string>& placesDown() const { return placeOrder_; }
  const std::vector<std::string>& padButtonsDown() const { return padOrder_; }
  // Gamepad buttons by SDL's controller names ("start", "back", "a", "x", ...);
  // any pad holding one holds it.
  bool padButton(const std::string& name) const { return padHeld_.count(name) > 0; }
  bool padButtonDown(const std::string& name) const { return padDown_.count(name) > 0; }
  void setPadButton(const std::string& name, bool held) {
    if (held && !padHeld_.count(name)) padOrder_.push_back(name);
    set(padHeld_, padDown_, name, held);
  }
  // Called at the start of every frame, before the new events arrive.
  void beginFrame() {
    down_.clear();
    padDown_.clear();
    placeDown_.clear();
    placeOrder_.clear();
    padOrder_.clear();
    mouseAxisX = 0.0f;
    wheelNotches = 0.0f;
    for (auto& t : touches) {
      t.deltaPosition = {0, 0};
      if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
    }
    std::erase_if(touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  }

 private:
  static void set(std::unordered_set<std::string>& held, std::unordered_set<std::string>& down, const std::string& name,
                  bool on) {
    if (on) {
      if (held.insert(name).second) down.insert(name);
    } else {
      held.erase(name);
    }
  }
  std::unordered_set<std::string> held_;
  std::unordered_set<std::string> down_;
  std::unordered_set<std::string> padHeld_;
  std::unordered_set<std::string> padDown_;
  std::unordered_set<std::string> placeHeld_;
  std::unordered_set<std::string> placeDown_;
  std::vector<std::string> placeOrder_, padOrder_;
};

}  // namespace engine
