// Input for the UI first, then the game: takes the frame's touches (the
// mouse is touch 0), presses, drags and focuses widgets, and hands back only
// the touches that did not start on the UI. A Subsystem that every runner
// installs (install()): device layers hand it their touches, and scripts and
// tests send theirs through the same hit testing, so a covered button fails
// them as it fails a player. GL-free; it owns no widget and keeps none past a
// scene (weak handles, fingers let go on unload).
//
// Hit testing follows what is drawn: the top-most raycast-target graphic under
// the point wins; inactive objects and raycastTarget=false graphics are not
// there. A non-interactable button still covers what is behind it: the touch is
// the UI's and nothing fires, as players expect from a greyed-out button.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Subsystem.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Runtime;
class GameObject;
class RenderWorld;
class Canvas;

class UiRouter : public Subsystem {
 public:
  explicit UiRouter(Runtime& rt);  // makes the RenderWorld service if there is none
  // Creates the router and registers it as rt's service and subsystem.
  static UiRouter& install(Runtime& rt, glm::vec2 screenPixels = {1280, 720});
  static UiRouter* of(const Runtime& rt);

  // Routes this frame's touches (pixels, y up, screen of the given size);
  // returns the ones the game may see.
  std::vector<Touch> route(const std::vector<Touch>& touches, glm::vec2 screenPixels);
  // Top-most raycast target under a pixel, or null.
  GameObject* hitTest(glm::vec2 pixel, glm::vec2 screenPixels) const;
  GameObject* hitTest(glm::vec2 pixel) const { return hitTest(pixel, screen_); }

  // The input phase: routes the device touches and the sent ones, and puts
  // the game's share into the Input service.
  void pollEvents(Runtime& rt) override;
  void sceneUnloading(Runtime& rt) override;

  // The window's size in pixels (headless: the size the run pretends to have).
  glm::vec2 screen() const { return screen_; }
  void setScreen(glm::vec2 pixels) { screen_ = pixels; }
  // The device layer's touches of this frame, routed in this frame's input phase.
  void setDeviceTouches(std::vector<Touch> touches, glm::vec2 screenPixels);

  // Touches sent by scripts and tests, as a finger would make them. Each is
  // routed when flush() runs or at the next input phase, whichever comes first.
  int touchDown(glm::vec2 pixel);  // returns the new finger's id
  bool touchMove(int finger, glm::vec2 pixel);
  bool touchUp(int finger);
  bool fingerDown(int finger) const { return sent_.count(finger) > 0; }
  bool anyFingerOnUi() const { return !fingers_.empty(); }  // a touch that began on the UI is still down
  // Routes what was sent since the last frame now (scripts and tests run between frames).
  void flush();

  // Where a finger would have to land to use the object: the centre of its
  // rectangle in pixels; empty when it is not drawn on an active canvas.
  std::optional<glm::vec2> centreOf(const GameObject& target) const;
  // Why a touch at the object's centre would not use it (not drawn, covered,
  // not interactable), or an empty text when it would.
  std::string unreachable(const GameObject& target) const;
  // The automatic players' finger: a press (held until touchUp) or a tap on the object where
  // it is drawn, routed at once; nothing is touched when unreachable() says why not, so a
  // covering panel stops them as it stops a player. press() returns the finger or -1.
  int press(const GameObject& target);
  bool tap(const GameObject& target);

  // A turn of the mouse wheel at a pixel (notches > 0: away from the player)
  // scrolls the scroll strip under it, as a drag would; false when none is there.
  bool wheel(glm::vec2 pixel, float notches);
  // Off while the window's devices must not reach the screens (a replay plays).
  bool wheelScrolls = true;

  InputField* focusedField() const { return focused_.get(); }
  void focus(InputField* field);
  // Typing into the focused field; false when no field has the focus.
  bool textInput(std::string_view utf8);
  // Backspace, Delete, Left, Right, Home, End, Return, Escape, ctrl+A; true when a field used the key.
  bool keyInput(const std::string& key, bool shift, bool ctrl);

  // The keyboard and the pointer over the menus, read from the Input service in
  // the input phase. The focus ring moves over the buttons a finger could press
  // now (so only the top panel's): Tab and Shift+Tab in reading order, the arrows
  // to the nearest one that way. Enter (or Space) taps the focused button at its
  // centre, as a finger would; with no ring yet, Enter and the arrows only put
  // it on the panel's main button, so the first key shows where a press goes. Esc ("back") taps the first reachable
  // button named in backButtons. While hold controls show (the driving buttons), the arrows and Space are the game's,
  // not the ring's.
  std::vector<std::string> backButtons;
  std::vector<GameObject*> pressable() const;  // reading order: rows top to bottom, then left to right
  GameObject* focusedButton() const;
  bool focusNext(bool backwards);
  bool focusToward(glm::vec2 direction);  // x right, y up
  // The panel's main button: the biggest one a finger could press now (the first
  // of equals in reading order). Enter or an arrow with no ring yet lands there.
  GameObject* mainButton() const;
  bool pressFocused();
  bool back();
  // The pointer moved to a pixel (empty: it left the window); hover follows it.
  void pointerAt(std::optional<glm::vec2> pixel);
  // The pointer rests on something a click would press (the hand cursor's cue).
  bool pointerOverPressable() const { return hovered_.get() != nullptr; }
  // Sees every batch of touches just before it is routed (the replay recorder listens here).
  std::function<void(const std::vector<Touch>&)> routeObserver;

  // Canvas units a press may travel inside a scroll strip before it becomes a drag.
  float dragThreshold = 12.0f;
  // Canvas units one wheel notch scrolls: most of a list row, as desktop lists do.
  float wheelStep = 80.0f;

 private:
  enum class Grab { Blocked, Button, Refused, Slider, Scroll, Field };
  struct Finger {
    Grab grab = Grab::Blocked;
    Handle<Button> button;
    Handle<Slider> slider;
    Handle<ScrollStrip> scroll;
    glm::vec2 start{0}, last{0};  // canvas units
    Handle<Canvas> canvas;        // a finger can outlive the scene it began in
  };
  struct Hit {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    glm::vec2 point{0};  // canvas units
  };
  Hit hit(glm::vec2 pixel, glm::vec2 screen) const;
  struct Placed {
    glm::vec2 centre{0};        // pixels
    glm::vec2 size{0};          // pixels
    bool scrolledAway = false;  // the centre lies outside its scroll strip's view
  };
  std::optional<Placed> placed(const GameObject& target) const;
  void began(const Touch& t, glm::vec2 screen);
  void moved(Finger& f, glm::vec2 point);
  void ended(Finger& f, const Touch& t, glm::vec2 screen, bool canceled);
  void setSlider(Slider& s, glm::vec2 point) const;
  glm::vec2 toCanvas(glm::vec2 pixel, glm::vec2 screen, const Canvas& c) const;

  void keyboard(const Input& in);
  void setFocus(Selectable* s);
  void refreshHover();
  bool tapAt(GameObject& target);
  bool holdControlsShown() const;

  Runtime& rt_;
  Handle<Selectable> ring_;     // the keyboard's focus
  Handle<Selectable> hovered_;  // under the pointer, usable
  std::optional<glm::vec2> pointer_;
  RenderWorld* world_;
  std::unordered_map<int, Finger> fingers_;  // touches that began on the UI
  Handle<InputField> focused_;
  glm::vec2 screen_{1280, 720};
  std::vector<Touch> device_;        // this frame's, from the window
  std::map<int, Touch> sent_;        // sent fingers that are down, by id
  std::vector<Touch> pending_;       // sent since the last routing, in order
  std::vector<Touch> carry_;         // the game's share of touches flushed between frames
  std::vector<int> movedThisFrame_;  // sent fingers that already had an event this frame
  int nextFinger_ = 1000;            // clear of the mouse (0) and device fingers
};

}  // namespace engine
