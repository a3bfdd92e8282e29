/*
 * Labels a scene's on-screen driving controls with their bound keys. addKeycaps searches the
 * canvas for the named controls, builds a plate with an empty text on those it finds and records
 * their handles in one Keycaps behaviour. start() then goes through those records, fills the texts
 * from the bindings, sizes the plates and hides those with nothing to show.
 */
#include "game/race/Keycaps.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "game/state/ControlBindings.h"
#include "game/ui/UiKit.h"

namespace game {

namespace {
// Depth-first search that returns the first match, or null; root's own name is not tested.
engine::GameObject* under(engine::GameObject& root, std::string_view name) {
  for (engine::Transform* c : root.transform().children()) {
    if (c->gameObject().name() == name) return &c->gameObject();
    if (auto* found = under(c->gameObject(), name)) return found;
  }
  return nullptr;
}
constexpr float kCapHeight = 30, kCapFont = 18, kHintHeight = 34, kHintFont = 19;
}  // namespace

void Keycaps::start() {
  auto* in = runtime().service<engine::Input>();
  // Without an Input service a keyboard is assumed, so the caps still show.
  const bool keyboard = !in || in->hasKeyboard;
  const engine::MachineSettings& keys = controls::settings(runtime());
  for (const Cap& c : caps) {
    engine::GameObject* plate = c.plate.get();
    engine::Text* label = c.label.get();
    if (!plate || !label) continue;
    // A cap shows the action's first key; a hint names them all.
    const engine::KeyBinding& b = keys.binding(c.action);
    std::string text = c.hint ? controls::keysText(keys, c.action)
                              : (b.keys.empty() ? std::string() : controls::keyLabel(b.keys.front()));
    // An action with no key bound gives an empty text, and its plate is hidden.
    plate->setActive(keyboard && !text.empty());
    if (c.hint && !text.empty()) text = "KEY  " + text;
    label->text = text;
    // The plate hugs its text: a rough em width a character, as the caps are short.
    const float font = c.hint ? kHintFont : kCapFont;
    // A cap "W" comes to 18 + 0.62 * 18 = 29.2 and is raised to 34; a hint "KEY  W / Up" has 11
    // characters and gets about 147.6.
    const float width = std::max(c.hint ? 120.0f : 34.0f, 18.0f + 0.62f * font * float(text.size()));
    if (auto* r = plate->getComponent<engine::RectTransform>()) r->sizeDelta.x = width;
    if (auto* r = label->gameObject().getComponent<engine::RectTransform>()) r->sizeDelta.x = width;
  }
}

void addKeycaps(engine::GameObject& root) {
  using namespace ui;
  struct Where {
    const char* object;
    const char* action;
    bool hint;
  };
  static constexpr Where kWhere[] = {
      {"accelarator", controls::kAccelerate, false},
      {"brake", controls::kBrake, false},
      {"left", controls::kLeft, false},
      {"right", controls::kRight, false},
      {"NOS", controls::kNitro, false},
      {"Paus", controls::kPause, false},
      {"LevelTut0", controls::kAccelerate, true},
      {"LevelTut1", controls::kNitro, true},
  };
  auto& caps = root.addComponent<Keycaps>();
  for (const Where& w : kWhere) {
    engine::GameObject* o = under(root, w.object);
    // Scenes need not have every control; a missing one just gets no label.
    if (!o) continue;
    const std::string name = std::string(w.object) + "Key";
    // A cap sits on its button's top edge; a hint's line hangs under its card.
    engine::Image& plate = w.hint
                               ? deco(*o, name, Bottom, {0, -kHintHeight * 0.5f - 6}, {120, kHintHeight},
                                      {0.02f, 0.03f, 0.07f, 0.88f}, "pill")
                               : deco(*o, name, Top, {0, 0}, {34, kCapHeight}, {0.02f, 0.03f, 0.07f, 0.85f}, "rounded");
    engine::Text& t =
        text(plate.gameObject(), name + "Text", "", Center, {0, 0}, {120, w.hint ? kHintHeight : kCapHeight},
             w.hint ? kHintFont : kCapFont, w.hint ? Colors::gold : Colors::white);
    t.bold = true;
    // Handles let start() skip a label whose objects are gone by then.
    caps.caps.push_back({w.action, w.hint, plate.gameObject().handle(), engine::handleTo(&t)});
  }
}

}  // namespace game
