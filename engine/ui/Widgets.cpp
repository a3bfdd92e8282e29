#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/TextEditing.h"

namespace engine {

bool Selectable::usable() const {
  return interactable && gameObject().activeInHierarchy() && !gameObject().destroyed();
}

bool Button::click() {
  if (!usable()) return false;
  press();
  release(true);
  return true;
}

void Button::press() {
  if (!usable()) return;
  pressed = true;
  for (auto& h : std::vector<Handler>(onPress)) h(*this);
}

void Button::release(bool inside) {
  if (!pressed) return;
  pressed = false;
  for (auto& h : std::vector<Handler>(onRelease)) h(*this);
  // Handlers get the button itself so one handler can serve a whole panel by name.
  if (inside && usable())
    for (auto& h : std::vector<Handler>(onClick)) h(*this);
}

void Slider::setValue(float v, bool notify) {
  v = std::clamp(v, minValue, maxValue);
  if (v == value_) return;
  value_ = v;
  if (notify)
    for (auto& f : std::vector<std::function<void(float)>>(onValueChanged)) f(value_);
}

void Slider::setAreaValue(glm::vec2 v, bool notify) {
  v = glm::clamp(v, glm::vec2(0.0f), glm::vec2(1.0f));
  if (v == area_) return;
  area_ = v;
  if (notify)
    for (auto& f : std::vector<std::function<void(glm::vec2)>>(onAreaChanged)) f(area_);
}

// As with buttons: a handler may add or remove handlers, or change the text, while the
// others run; each gets the text as it was when the change happened.
void InputField::notify(const std::vector<std::function<void(const std::string&)>>& handlers) const {
  const std::string now = text;
  for (auto& f : std::vector<std::function<void(const std::string&)>>(handlers)) f(now);
}

void InputField::insert(std::string_view s) { textedit::insert(*this, s); }

void InputField::backspace() {
  std::size_t a = std::min(selectionAnchor, caret), b = std::max(selectionAnchor, caret);
  if (a == b) {
    if (a == 0) return;
    a -= 1;
  }
  text.erase(a, b - a);
  caret = selectionAnchor = a;
  notify(onValueChanged);
}

void InputField::moveCaret(int delta, bool select) {
  long c = long(caret) + delta;
  caret = std::size_t(std::clamp<long>(c, 0, long(text.size())));
  if (!select) selectionAnchor = caret;
}

void InputField::selectAll() {
  selectionAnchor = 0;
  caret = text.size();
}

void InputField::endEdit() {
  focused = false;
  notify(onEndEdit);
}

void ScrollStrip::scrollBy(float units) {
  RectTransform* c = content.get();
  if (!c) return;
  float& v = horizontal ? c->anchoredPosition.x : c->anchoredPosition.y;
  v = std::clamp(v + units, minOffset, maxOffset);
}

}  // namespace engine
