#include "engine/ui/UiRouter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

template <class T>
T* inParents(GameObject* o, GameObject* stop) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (auto* t = o->getComponent<T>()) return t;
    if (o == stop) break;
  }
  return nullptr;
}

bool isUnder(GameObject* o, GameObject* ancestor) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    if (o == ancestor) return true;
  return false;
}

}  // namespace

UiRouter::UiRouter(Runtime& rt) : rt_(rt), world_(rt.service<RenderWorld>()) {
  if (!world_) {
    auto w = std::make_shared<RenderWorld>();
    rt.setService(w);
    world_ = w.get();
    world_->adoptExisting(rt);
  }
}

glm::vec2 UiRouter::toCanvas(glm::vec2 pixel, glm::vec2 screen, const Canvas& c) const {
  return pixel / Canvas::scaleFor(screen, c.referenceSize);
}

UiRouter::Hit UiRouter::hit(glm::vec2 pixel, glm::vec2 screen) const {
  Hit best;
  for (Canvas* canvas : drawOrderCanvases(*world_)) {
    canvas->fitTo(screen);
    glm::vec2 p = toCanvas(pixel, screen, *canvas);
    walkCanvas(*canvas, [&](const UiNode& n) {
      if (n.clipped && !n.clip.contains(p)) return true;
      if (!n.rect.contains(p)) return true;
      for (auto& c : n.object->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) {
          // Later in drawing order is on top.
          best = {n.object, canvas, p};
          break;
        }
      return true;
    });
  }
  return best;
}

GameObject* UiRouter::hitTest(glm::vec2 pixel, glm::vec2 screen) const { return hit(pixel, screen).object; }

std::vector<Touch> UiRouter::route(const std::vector<Touch>& touches, glm::vec2 screen) {
  std::vector<Touch> game;
  for (const Touch& t : touches) {
    auto it = fingers_.find(t.fingerId);
    if (t.phase == TouchPhase::Began) {
      if (it != fingers_.end()) {
        ended(it->second, t, screen, true);
        fingers_.erase(it);
      }
      began(t, screen);
      if (!fingers_.count(t.fingerId)) game.push_back(t);
      continue;
    }
    if (it == fingers_.end()) {
      game.push_back(t);
      continue;
    }
    Finger& f = it->second;
    glm::vec2 p = f.canvas ? toCanvas(t.position, screen, *f.canvas) : t.position;
    if (t.phase == TouchPhase::Moved) moved(f, p);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      ended(f, t, screen, t.phase == TouchPhase::Canceled);
      fingers_.erase(it);
      continue;
    }
    // A held button whose panel went away lets go (hold controls must not stick).
    if (f.grab == Grab::Button && f.button && !f.button->usable()) {
      f.button->release(false);
      f.grab = Grab::Blocked;
    }
  }
  return game;
}

void UiRouter::began(const Touch& t, glm::vec2 screen) {
  Hit h = hit(t.position, screen);
  if (!h.object) {
    if (focused_) focus(nullptr);
    return;
  }
  Finger f;
  f.start = f.last = h.point;
  f.canvas = h.canvas;
  GameObject* root = &h.canvas->gameObject();
  Selectable* sel = inParents<Selectable>(h.object, root);
  f.scroll = handleTo(inParents<ScrollStrip>(h.object, root));
  if (sel && sel->usable()) {
    if (auto* b = dynamic_cast<Button*>(sel)) {
      f.grab = Grab::Button;
      f.button = handleTo(b);
      b->press();
    } else if (auto* s = dynamic_cast<Slider*>(sel)) {
      f.grab = Grab::Slider;
      f.slider = handleTo(s);
      setSlider(*s, h.point);
    } else if (auto* field = dynamic_cast<InputField*>(sel)) {
      f.grab = Grab::Field;
      focus(field);
    } else if (dynamic_cast<ScrollStrip*>(sel)) {
      f.grab = Grab::Scroll;
    }
  }
  if (f.grab != Grab::Field && focused_) focus(nullptr);
  fingers_[t.fingerId] = f;
}

void UiRouter::moved(Finger& f, glm::vec2 p) {
  glm::vec2 delta = p - f.last;
  f.last = p;
  if (f.grab == Grab::Button && f.scroll && f.scroll->usable()) {
    // A press that travels along the strip was the start of a drag after all.
    float along = f.scroll->horizontal ? p.x - f.start.x : p.y - f.start.y;
    if (std::abs(along) > dragThreshold) {
      if (f.button) f.button->release(false);
      f.grab = Grab::Scroll;
      delta = p - f.start;
    }
  }
  if (f.grab == Grab::Slider && f.slider && f.slider->usable()) setSlider(*f.slider, p);
  if (f.grab == Grab::Scroll && f.scroll && f.scroll->usable())
    f.scroll->scrollBy(f.scroll->horizontal ? delta.x : delta.y);
}

void UiRouter::ended(Finger& f, const Touch& t, glm::vec2 screen, bool canceled) {
  if (f.grab != Grab::Button || !f.button) return;
  bool inside = false;
  if (!canceled) {
    GameObject* under = hitTest(t.position, screen);
    inside = under && isUnder(under, &f.button->gameObject());
  }
  f.button->release(inside);
}

void UiRouter::setSlider(Slider& s, glm::vec2 p) const {
  Rect r;
  bool found = false;
  for (Canvas* canvas : drawOrderCanvases(*world_))
    walkCanvas(*canvas, [&](const UiNode& n) {
      if (n.object == &s.gameObject()) {
        r = n.rect;
        found = true;
        return false;
      }
      return !found;
    });
  if (!found || r.w <= 0) return;
  float t = std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f);
  if (s.area) {
    if (r.h > 0) s.setAreaValue({t, std::clamp((p.y - r.y) / r.h, 0.0f, 1.0f)});
    return;
  }
  s.setValue(s.minValue + t * (s.maxValue - s.minValue));
}

void UiRouter::focus(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) return;
  if (old) old->endEdit();
  focused_ = handleTo(field);
  if (field) {
    field->focused = true;
    field->caret = field->selectionAnchor = field->text.size();
    if (field->selectAllOnFocus) field->selectionAnchor = 0;
  }
}

bool UiRouter::textInput(std::string_view utf8) {
  InputField* f = focused_.get();
  if (!f || !f->usable()) return false;
  f->insert(utf8);
  return true;
}

bool UiRouter::keyInput(const std::string& key, bool shift, bool ctrl) {
  InputField* f = focused_.get();
  if (!f || !f->usable()) return false;
  if (key == "Return" || key == "Escape" || key == "Keypad Enter") {
    focus(nullptr);
    return true;
  }
  return textedit::key(*f, key, shift, ctrl, rt_.service<Clipboard>());
}

}  // namespace engine
