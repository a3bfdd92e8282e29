// The retained UI widgets: components that hold what a widget shows and what
// it does when used. The renderer draws them and the UI router feeds them
// input; a test or script can use them directly (Button::click).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic : public Component {
 public:
  glm::vec4 color{1, 1, 1, 1};
  bool raycastTarget = true;  // takes part in hit testing
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;  // name of a sprite drawn by our code; empty = flat colour
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;
  bool fillFromEnd = false;  // horizontal: fill from the right; radial: counter-clockwise
  bool preserveAspect = false;
  void setFill(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 28.0f;
  TextAlign align = TextAlign::Center;
  bool bold = false;
  // Best fit: shrink below fontSize, down to minFontSize, until each line fits
  // the rectangle's width, so a label never breaks inside a word.
  bool bestFit = false;
  float minFontSize = 12.0f;
};

// Anything the player can press or drag.
class Selectable : public Component {
 public:
  bool interactable = true;
  Handle<Image> targetGraphic;  // gets the pressed and disabled looks
  glm::vec4 normalColor{1, 1, 1, 1};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
  glm::vec4 disabledColor{0.55f, 0.55f, 0.55f, 0.6f};
  bool pressed = false;      // held down right now
  bool highlighted = false;  // the pointer rests on it (desktop hover)
  bool focused = false;      // the keyboard's focus ring is on it
  bool usable() const;       // active in the hierarchy and interactable
};

class Button : public Selectable {
 public:
  using Handler = std::function<void(Button&)>;
  std::vector<Handler> onClick;
  std::vector<Handler> onPress;    // finger or mouse went down on the button
  std::vector<Handler> onRelease;  // went up again, wherever it is
  // A tap on the button while it is drawn but not interactable (a locked tile saying why);
  // only buttons with such handlers take the touch, others stay a plain greyed-out cover.
  std::vector<Handler> onRefused;
  void addListener(Handler h) { onClick.push_back(std::move(h)); }
  // Press and release in one go, as a tap; false when the button is not usable.
  bool click();
  void press();
  void release(bool inside);
};

class Slider : public Selectable {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  std::vector<std::function<void(float)>> onValueChanged;
  float value() const { return value_; }
  void setValue(float v, bool notify = true);
  float normalized() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f; }
  glm::vec4 fillColor{0.2f, 0.65f, 1.0f, 1.0f};  // the filled part of the bar
  glm::vec4 handleColor{1, 1, 1, 1};

  // A two-axis pad instead of a bar (a colour box): the point under the finger as
  // x and y 0..1 from the bottom left, while it is held. Drawn by its own children.
  bool area = false;
  std::vector<std::function<void(glm::vec2)>> onAreaChanged;
  glm::vec2 areaValue() const { return area_; }
  void setAreaValue(glm::vec2 v, bool notify = true);

 private:
  float value_ = 0.0f;
  glm::vec2 area_{0.0f};
};

class InputField : public Selectable {
 public:
  std::string text;
  std::string placeholder;
  std::size_t characterLimit = 0;  // 0 = none
  bool selectAllOnFocus = false;   // a short value field: the first keystroke replaces it
  std::size_t caret = 0;
  std::size_t selectionAnchor = 0;  // selection is [min(anchor, caret), max)
  bool focused = false;
  float fontSize = 28.0f;
  glm::vec4 textColor{0.1f, 0.1f, 0.12f, 1.0f};
  std::vector<std::function<void(const std::string&)>> onValueChanged;
  std::vector<std::function<void(const std::string&)>> onEndEdit;
  void insert(std::string_view s);
  void backspace();
  void moveCaret(int delta, bool select);
  void selectAll();
  void endEdit();

 private:
  void notify(const std::vector<std::function<void(const std::string&)>>& handlers) const;
};

// A strip that slides its content horizontally (or vertically) under a drag.
class ScrollStrip : public Selectable {
 public:
  Handle<RectTransform> content;
  bool horizontal = true;
  float minOffset = -4000.0f;  // clamp range of the content's anchored position
  float maxOffset = 4000.0f;
  void scrollBy(float units);
};

}  // namespace engine
