/*
 * Routes touches to UI widgets first and leaves the rest to the game. Device touches and sent ones
 * meet in pollEvents(), while flush() sends the sent ones early; both go through route(), which
 * has began() look up what lies under a new finger. A finger that lands on the UI is kept in
 * fingers_, and until it lifts its events go to what it grabbed and not to the game; one that
 * began elsewhere stays the game's even when it crosses a widget. Touches arrive in pixels, but
 * widgets are compared with them in canvas units.
 */
#include "engine/ui/UiRouter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/UiTree.h"
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

// Nearest T on `o` or above it. `stop` itself is still searched, so a component on the canvas
// object is found too.
template <class T>
T* inParents(GameObject* o, GameObject* stop) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
    if (auto* t = o->getComponent<T>()) return t;
    if (o == stop) break;
  }
  return nullptr;
}

// An object counts as under itself, so a hit on a button's own graphic or on its label both match
// the button.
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
    // A RenderWorld made this late has to take in what rt already holds.
    world_->adoptExisting(rt);
  }
}

// `r` is local, so the returned reference lives only as long as rt keeps the service.
UiRouter& UiRouter::install(Runtime& rt, glm::vec2 screenPixels) {
  auto r = std::make_shared<UiRouter>(rt);
  r->screen_ = screenPixels;
  rt.setService(r);
  rt.addSubsystem(r.get());
  return *r;
}

UiRouter* UiRouter::of(const Runtime& rt) { return rt.service<UiRouter>(); }

// Replaces the list: a second call before pollEvents() drops the first one's touches. The new size
// also serves flush() and the queries made between frames.
void UiRouter::setDeviceTouches(std::vector<Touch> touches, glm::vec2 screenPixels) {
  device_ = std::move(touches);
  screen_ = screenPixels;
}

void UiRouter::pollEvents(Runtime& rt) {
  std::vector<Touch> all = std::move(device_);
  device_.clear();
  // Covers events already flushed as well as those still queued. The Stationary touches this leads
  // to matter: route() notices that a held button became unusable only when its finger has an
  // event.
  auto hasEvent = [&](int id) {
    if (std::find(movedThisFrame_.begin(), movedThisFrame_.end(), id) != movedThisFrame_.end()) return true;
    return std::any_of(pending_.begin(), pending_.end(), [&](const Touch& t) { return t.fingerId == id; });
  };
  // A sent finger that is still down and did nothing since the last frame is stationary, as a held one is.
  for (auto& [id, t] : sent_)
    if (!hasEvent(id)) all.push_back({id, TouchPhase::Stationary, t.position, {0, 0}});
  all.insert(all.end(), pending_.begin(), pending_.end());
  // Emptied before routing, because a widget's handler may send touches while route() runs; those
  // then queue here instead of changing the list being walked.
  pending_.clear();
  // A press anywhere puts the keyboard's ring away, as desktop menus do.
  for (const Touch& t : all)
    if (t.phase == TouchPhase::Began) setFocus(nullptr);
  std::vector<Touch> game = route(all, screen_);
  // Keys come after the touches, so they act on the panels as this frame's touches left them.
  if (Input* in = rt.service<Input>()) keyboard(*in);
  refreshHover();
  if (Input* in = rt.service<Input>()) {
    // Replaces last frame's touches. carry_ is read only now, after the keyboard step, so a flush
    // during that step is included.
    in->touches = std::move(carry_);
    in->touches.insert(in->touches.end(), game.begin(), game.end());
  }
  carry_.clear();
  movedThisFrame_.clear();
}

void UiRouter::flush() {
  if (pending_.empty()) return;
  std::vector<Touch> now = std::move(pending_);
  pending_.clear();
  std::vector<Touch> game = route(now, screen_);
  carry_.insert(carry_.end(), game.begin(), game.end());
  // Keeps pollEvents() from adding a Stationary for a finger that already had an event this frame.
  for (const Touch& t : now) movedThisFrame_.push_back(t.fingerId);
}

int UiRouter::touchDown(glm::vec2 pixel) {
  int id = nextFinger_++;
  Touch t{id, TouchPhase::Began, pixel, {0, 0}};
  sent_[id] = t;
  pending_.push_back(t);
  return id;
}

bool UiRouter::touchMove(int finger, glm::vec2 pixel) {
  auto it = sent_.find(finger);
  if (it == sent_.end()) return false;
  // The step is measured from the last sent position, not from the press: 100 to 130 to 135 gives
  // 30, then 5.
  pending_.push_back({finger, TouchPhase::Moved, pixel, pixel - it->second.position});
  it->second.position = pixel;
  return true;
}

bool UiRouter::touchUp(int finger) {
  auto it = sent_.find(finger);
  if (it == sent_.end()) return false;
  pending_.push_back({finger, TouchPhase::Ended, it->second.position, {0, 0}});
  // The finger is gone from sent_ at once, though its Ended waits in pending_ until the next
  // routing.
  sent_.erase(it);
  return true;
}

// The scene's widgets are about to go: a finger held on one lets go (a hold
// control sees its release) and stays the UI's until it lifts, touching nothing.
void UiRouter::sceneUnloading(Runtime& rt) {
  for (auto& [id, f] : fingers_) {
    Canvas* c = f.canvas.get();
    if (c && rt.survivesLoads(c->gameObject())) continue;
    if (f.grab == Grab::Button && f.button) f.button->release(false);
    if (f.grab == Grab::Slider && f.slider) f.slider->pressed = false;
    // The entry stays in fingers_ as Blocked, with empty handles; erasing it would hand the rest
    // of the touch to the game.
    f = Finger{};
  }
}

std::optional<UiRouter::Placed> UiRouter::placed(const GameObject& target) const {
  if (!target.activeInHierarchy()) return std::nullopt;
  std::optional<Placed> out;
  for (Canvas* canvas : drawOrderCanvases(*world_)) {
    canvas->fitTo(screen_);
    // Node rectangles are in canvas units: at scale 2, a centre at 125 lies at pixel 250.
    float scale = Canvas::scaleFor(screen_, canvas->referenceSize);
    walkCanvas(*canvas, [&](const UiNode& n) {
      if (n.object != &target) return true;
      glm::vec2 c{n.rect.x + n.rect.w * 0.5f, n.rect.y + n.rect.h * 0.5f};
      out = Placed{c * scale, glm::vec2{n.rect.w, n.rect.h} * scale, n.clipped && !n.clip.contains(c)};
      return false;
    });
    if (out) break;
  }
  return out;
}

std::optional<glm::vec2> UiRouter::centreOf(const GameObject& target) const {
  auto p = placed(target);
  return p ? std::optional<glm::vec2>(p->centre) : std::nullopt;
}

std::string UiRouter::unreachable(const GameObject& target) const {
  if (!target.activeInHierarchy()) return "is inactive";
  auto p = placed(target);
  if (!p) return "is not drawn on an active canvas";
  if (p->scrolledAway) return "is scrolled out of view in its strip";
  const glm::vec2* at = &p->centre;
  // The far edges are outside: on a 1280 wide screen, x = 1280 is already out.
  if (at->x < 0 || at->y < 0 || at->x >= screen_.x || at->y >= screen_.y) return "lies outside the window";
  Hit h = hit(*at, screen_);
  if (!h.object) return "takes no touches (nothing under its centre is a raycast target)";
  if (!isUnder(h.object, const_cast<GameObject*>(&target))) return "is covered by \"" + h.object->name() + "\"";
  Selectable* want = target.getComponent<Selectable>();
  if (!want) return {};
  // A smaller button inside the target passes the isUnder() test but would take the press itself,
  // so the nearest Selectable must be the target's own.
  Selectable* got = inParents<Selectable>(h.object, &h.canvas->gameObject());
  if (got != want) return "is covered by \"" + (got ? got->gameObject() : *h.object).name() + "\"";
  if (!want->usable()) return "is not interactable";
  return {};
}

glm::vec2 UiRouter::toCanvas(glm::vec2 pixel, glm::vec2 screen, const Canvas& c) const {
  return pixel / Canvas::scaleFor(screen, c.referenceSize);
}

// Walks everything without an early exit and lets each match overwrite the last, so the result is
// the top-most one. The point returned is in the units of the canvas that was hit.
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
  if (routeObserver) routeObserver(touches);
  std::vector<Touch> game;
  for (const Touch& t : touches) {
    auto it = fingers_.find(t.fingerId);
    if (t.phase == TouchPhase::Began) {
      if (it != fingers_.end()) {
        // The same id pressed again without a lift: the old press is ended as canceled, so its
        // button does not count it as let go inside.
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
    Canvas* fc = f.canvas.get();
    // Uses the canvas the finger began on, whatever lies under it now, so start and last stay
    // comparable.
    glm::vec2 p = fc ? toCanvas(t.position, screen, *fc) : t.position;
    if (t.phase == TouchPhase::Moved) moved(f, p);
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      ended(f, t, screen, t.phase == TouchPhase::Canceled);
      fingers_.erase(it);
      continue;
    }
    // A held button whose panel went away lets go (hold controls must not stick).
    if (f.grab == Grab::Button && f.button && !f.button->usable()) {
      f.button->release(false);
      // Blocked keeps the finger the UI's, lets the button go only once, and makes the later lift
      // do nothing.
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
  f.canvas = handleTo(h.canvas);
  GameObject* root = &h.canvas->gameObject();
  Selectable* sel = inParents<Selectable>(h.object, root);
  // Remembered even when a button is grabbed, so moved() can still turn the press into a drag.
  f.scroll = handleTo(inParents<ScrollStrip>(h.object, root));
  if (sel && sel->usable()) {
    if (auto* b = dynamic_cast<Button*>(sel)) {
      f.grab = Grab::Button;
      f.button = handleTo(b);
      b->press();
    } else if (auto* s = dynamic_cast<Slider*>(sel)) {
      f.grab = Grab::Slider;
      f.slider = handleTo(s);
      s->pressed = true;
      // The value jumps to the finger on the press, before it moves.
      setSlider(*s, h.point);
    } else if (auto* field = dynamic_cast<InputField*>(sel)) {
      f.grab = Grab::Field;
      focus(field);
    } else if (dynamic_cast<ScrollStrip*>(sel)) {
      f.grab = Grab::Scroll;
    }
  } else if (auto* b = dynamic_cast<Button*>(sel); b && !b->onRefused.empty() && b->gameObject().activeInHierarchy()) {
    f.grab = Grab::Refused;
    f.button = handleTo(b);
  }
  // Touching anything but a field ends the editing; a press on another field has already switched
  // the focus.
  if (f.grab != Grab::Field && focused_) focus(nullptr);
  // Stored even when nothing was grabbed: this entry is what withholds the touch from the game.
  fingers_[t.fingerId] = f;
}

void UiRouter::moved(Finger& f, glm::vec2 p) {
  glm::vec2 delta = p - f.last;
  f.last = p;
  if ((f.grab == Grab::Button || f.grab == Grab::Refused) && f.scroll && f.scroll->usable()) {
    // A press that travels along the strip was the start of a drag after all.
    float along = f.scroll->horizontal ? p.x - f.start.x : p.y - f.start.y;
    // With the threshold at 12, a press at 100 is still a press at 108 and becomes a drag at 113.
    if (std::abs(along) > dragThreshold) {
      if (f.button && f.grab == Grab::Button) f.button->release(false);
      f.grab = Grab::Scroll;
      // Counted from the start, so the strip catches up: in that case it scrolls 13, not the last
      // 5.
      delta = p - f.start;
    }
  }
  if (f.grab == Grab::Slider && f.slider && f.slider->usable()) setSlider(*f.slider, p);
  if (f.grab == Grab::Scroll && f.scroll && f.scroll->usable())
    f.scroll->scrollBy(f.scroll->horizontal ? delta.x : delta.y);
}

void UiRouter::ended(Finger& f, const Touch& t, glm::vec2 screen, bool canceled) {
  if (f.grab == Grab::Slider && f.slider) f.slider->pressed = false;
  if ((f.grab != Grab::Button && f.grab != Grab::Refused) || !f.button) return;
  bool inside = false;
  if (!canceled) {
    // Tested afresh at the lift, so a panel that has since covered the button makes the release
    // count as outside.
    GameObject* under = hitTest(t.position, screen);
    inside = under && isUnder(under, &f.button->gameObject());
  }
  if (f.grab == Grab::Button) return f.button->release(inside);
  // Still refused where it was let go: the button says why (it may have opened meanwhile).
  if (Button* b = f.button.get(); inside && !b->usable() && b->gameObject().activeInHierarchy())
    for (auto& h : std::vector<Button::Handler>(b->onRefused)) h(*b);
}

// With wheelStep at 80, one notch away scrolls a vertical strip by -80 and a horizontal one by
// +80. wheelScrolls is not read here.
bool UiRouter::wheel(glm::vec2 pixel, float notches) {
  if (notches == 0) return false;
  Hit h = hit(pixel, screen_);
  if (!h.object) return false;
  ScrollStrip* strip = inParents<ScrollStrip>(h.object, &h.canvas->gameObject());
  if (!strip || !strip->usable()) return false;
  // The wheel turned away shows what lies above (vertical) or to the left (horizontal).
  strip->scrollBy((strip->horizontal ? 1.0f : -1.0f) * notches * wheelStep);
  return true;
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
  // Not drawn or without width: the value stays, and the division below is avoided.
  if (!found || r.w <= 0) return;
  // Past either end the value sticks there. For x 200 and width 400, a finger at 300 gives 0.25,
  // which is 15 on a slider from 10 to 30.
  float t = std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f);
  if (s.area) {
    if (r.h > 0) s.setAreaValue({t, std::clamp((p.y - r.y) / r.h, 0.0f, 1.0f)});
    return;
  }
  s.setValue(s.minValue + t * (s.maxValue - s.minValue));
}

void UiRouter::focus(InputField* field) {
  InputField* old = focused_.get();
  // Pressing the field that already has the focus keeps its caret and selection.
  if (old == field) return;
  if (old) old->endEdit();
  focused_ = handleTo(field);
  if (field) {
    field->focused = true;
    // Equal caret and anchor mean no selection; moving the anchor to 0 selects the whole text.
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

int UiRouter::press(const GameObject& target) {
  if (!unreachable(target).empty()) return -1;
  // The empty unreachable() text guarantees that centreOf() has a value here.
  const int finger = touchDown(*centreOf(target));
  flush();
  return finger;
}

bool UiRouter::tap(const GameObject& target) {
  const int finger = press(target);
  if (finger < 0) return false;
  // Down and up are routed as two batches, so the button is pressed before its release is judged.
  touchUp(finger);
  flush();
  return true;
}

}  // namespace engine
