// The router's keyboard and pointer side: the focus ring, Enter, Esc and hover.
// Every press here is a tap at the button's centre sent like a finger's, so a
// covered or hidden button refuses a key as it refuses a touch.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UiModal.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/UiTree.h"
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {
// Buttons whose centres are this close in height read as one row.
constexpr float kRowPixels = 24.0f;
}  // namespace

std::vector<GameObject*> UiRouter::pressable() const {
  struct At {
    GameObject* object;
    glm::vec2 centre;
  };
  std::vector<At> found;
  // The top dialog's buttons and what is drawn after it: nothing under it, even where no shade covers it.
  std::size_t from = 0;
  for (Canvas* canvas : drawOrderCanvases(*world_)) {
    canvas->fitTo(screen_);
    walkCanvas(*canvas, [&](const UiNode& n) {
      if (n.object->getComponent<UiModal>()) from = found.size();
      if (auto* b = n.object->getComponent<Button>(); b && b->usable()) found.push_back({n.object, {}});
      return true;
    });
  }
  found.erase(found.begin(), found.begin() + std::ptrdiff_t(from));
  std::vector<At> reach;
  for (const At& a : found)
    if (unreachable(*a.object).empty()) reach.push_back({a.object, *centreOf(*a.object)});
  std::stable_sort(reach.begin(), reach.end(), [](const At& a, const At& b) {
    if (std::fabs(a.centre.y - b.centre.y) > kRowPixels) return a.centre.y > b.centre.y;  // y is up
    return a.centre.x < b.centre.x;
  });
  std::vector<GameObject*> out;
  for (const At& a : reach) out.push_back(a.object);
  return out;
}

GameObject* UiRouter::focusedButton() const {
  Selectable* s = ring_.get();
  return s ? &s->gameObject() : nullptr;
}

void UiRouter::setFocus(Selectable* s) {
  if (Selectable* old = ring_.get()) old->focused = false;
  ring_ = handleTo(s);
  if (s) s->focused = true;
}

bool UiRouter::focusNext(bool backwards) {
  std::vector<GameObject*> list = pressable();
  if (list.empty()) {
    setFocus(nullptr);
    return false;
  }
  auto it = std::find(list.begin(), list.end(), focusedButton());
  std::size_t i;
  if (it == list.end())
    i = backwards ? list.size() - 1 : 0;
  else
    i = (std::size_t(it - list.begin()) + (backwards ? list.size() - 1 : 1)) % list.size();
  setFocus(list[i]->getComponent<Selectable>());
  return true;
}

bool UiRouter::focusToward(glm::vec2 direction) {
  GameObject* from = focusedButton();
  if (!from || !unreachable(*from).empty()) return focusNext(false);
  const glm::vec2 at = *centreOf(*from), dir = glm::normalize(direction);
  GameObject* best = nullptr;
  float bestScore = 0;
  for (GameObject* o : pressable()) {
    if (o == from) continue;
    const glm::vec2 d = *centreOf(*o) - at;
    const float along = glm::dot(d, dir);
    if (along <= 1.0f) continue;
    // Nearest that way, with a sideways step costing more than a straight one.
    const float score = along + 2.0f * std::fabs(d.x * dir.y - d.y * dir.x);
    if (!best || score < bestScore) best = o, bestScore = score;
  }
  if (best) setFocus(best->getComponent<Selectable>());
  return best != nullptr;
}

GameObject* UiRouter::mainButton() const {
  GameObject* best = nullptr;
  float bestArea = 0;
  for (GameObject* o : pressable()) {
    const glm::vec2 size = placed(*o)->size;
    if (size.x * size.y > bestArea + 1.0f) best = o, bestArea = size.x * size.y;
  }
  return best;
}

bool UiRouter::tapAt(GameObject& target) {
  if (!unreachable(target).empty()) return false;
  const int finger = touchDown(*centreOf(target));
  touchUp(finger);
  flush();
  return true;
}

bool UiRouter::pressFocused() {
  GameObject* f = focusedButton();
  return f && tapAt(*f);
}

bool UiRouter::back() {
  const std::vector<GameObject*> list = pressable();
  for (const std::string& name : backButtons)
    for (GameObject* o : list)
      if (o->name() == name) return tapAt(*o);
  return false;
}

bool UiRouter::holdControlsShown() const {
  for (GameObject* o : pressable())
    if (auto* b = o->getComponent<Button>(); b && !b->onPress.empty()) return true;
  return false;
}

void UiRouter::keyboard(const Input& in) {
  // The ring leaves a button that went away or was covered.
  if (GameObject* f = focusedButton(); f && !unreachable(*f).empty()) setFocus(nullptr);
  // A quick Shift+Tab can come and go inside one slow frame: a Shift pressed this frame counts too.
  const bool shift =
      in.key("Left Shift") || in.key("Right Shift") || in.keyDown("Left Shift") || in.keyDown("Right Shift");
  if (in.keyDown("Tab")) focusNext(shift);
  const bool arrows = in.keyDown("Up") || in.keyDown("Down") || in.keyDown("Left") || in.keyDown("Right");
  const bool space = in.keyDown("Space");
  const bool driving = (arrows || space) && holdControlsShown();
  const bool enter = in.keyDown("Return") || in.keyDown("Keypad Enter") || (space && !driving);
  if (!focusedButton() && !in.keyDown("Tab") && ((arrows && !driving) || enter) && !holdControlsShown()) {
    // A new panel has no ring: the first key shows it on the main button and presses nothing.
    if (GameObject* m = mainButton()) {
      setFocus(m->getComponent<Selectable>());
      if (in.keyDown("Escape") || in.keyDown("AC Back")) back();
      return;
    }
  }
  if (arrows && !driving) {
    if (in.keyDown("Up")) focusToward({0, 1});
    if (in.keyDown("Down")) focusToward({0, -1});
    if (in.keyDown("Left")) focusToward({-1, 0});
    if (in.keyDown("Right")) focusToward({1, 0});
  }
  if (enter) pressFocused();
  if (in.keyDown("Escape") || in.keyDown("AC Back")) back();
}

void UiRouter::pointerAt(std::optional<glm::vec2> pixel) { pointer_ = pixel; }

void UiRouter::refreshHover() {
  Selectable* now = nullptr;
  if (pointer_) {
    Hit h = hit(*pointer_, screen_);
    for (GameObject* o = h.object; o && !now;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
      if (auto* s = o->getComponent<Selectable>()) now = s->usable() ? s : nullptr;
      if (h.canvas && o == &h.canvas->gameObject()) break;
      if (o->getComponent<Selectable>()) break;
    }
  }
  if (now == hovered_.get()) return;
  if (Selectable* old = hovered_.get()) old->highlighted = false;
  hovered_ = handleTo(now);
  if (now) now->highlighted = true;
}

}  // namespace engine
