// Input for the UI first, then the game: takes the frame's touches (the
// mouse is touch 0), presses, drags and focuses widgets, and hands back only
// the touches that did not start on the UI. Created by the window's input
// layer (or a test) over a Runtime; GL-free.
//
// Hit testing follows what is drawn: the top-most raycast-target graphic under
// the point wins; inactive objects and raycastTarget=false graphics are not
// there. A non-interactable button still covers what is behind it: the touch is
// the UI's and nothing fires, as players expect from a greyed-out button.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Runtime;
class GameObject;
class RenderWorld;
class Canvas;

class UiRouter {
 public:
  explicit UiRouter(Runtime& rt);  // makes the RenderWorld service if there is none
  // Routes this frame's touches (pixels, y up, screen of the given size);
  // returns the ones the game may see.
  std::vector<Touch> route(const std::vector<Touch>& touches, glm::vec2 screenPixels);
  // Top-most raycast target under a pixel, or null.
  GameObject* hitTest(glm::vec2 pixel, glm::vec2 screenPixels) const;

  InputField* focusedField() const { return focused_.get(); }
  void focus(InputField* field);
  // Typing into the focused field; false when no field has the focus.
  bool textInput(std::string_view utf8);
  // Backspace, Delete, Left, Right, Home, End, Return, Escape, ctrl+A; true when a field used the key.
  bool keyInput(const std::string& key, bool shift, bool ctrl);

  // Canvas units a press may travel inside a scroll strip before it becomes a drag.
  float dragThreshold = 12.0f;

 private:
  enum class Grab { Blocked, Button, Slider, Scroll, Field };
  struct Finger {
    Grab grab = Grab::Blocked;
    Handle<Button> button;
    Handle<Slider> slider;
    Handle<ScrollStrip> scroll;
    glm::vec2 start{0}, last{0};  // canvas units
    Canvas* canvas = nullptr;
  };
  struct Hit {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    glm::vec2 point{0};  // canvas units
  };
  Hit hit(glm::vec2 pixel, glm::vec2 screen) const;
  void began(const Touch& t, glm::vec2 screen);
  void moved(Finger& f, glm::vec2 point);
  void ended(Finger& f, const Touch& t, glm::vec2 screen, bool canceled);
  void setSlider(Slider& s, glm::vec2 point) const;
  glm::vec2 toCanvas(glm::vec2 pixel, glm::vec2 screen, const Canvas& c) const;

  Runtime& rt_;
  RenderWorld* world_;
  std::unordered_map<int, Finger> fingers_;  // touches that began on the UI
  Handle<InputField> focused_;
};

}  // namespace engine
