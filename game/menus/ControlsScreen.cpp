/*
 * Shows the current key and gamepad bindings and lets the player replace one at a time. listen
 * notes the action and slot being rebound, update waits for a press in a later frame and hands it
 * to bind, and the returned line becomes the status text before the cells are redrawn. A negative
 * slot stands for the gamepad; zero and up index an action's list of keys. waitAction_ is cleared
 * by a taken press, cancel, open and onDisable, which ends the capture.
 */
#include "game/menus/ControlsScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/state/ControlBindings.h"

namespace game {

namespace {
const char* labelOf(std::string_view action) {
  for (const controls::Action& a : controls::actions())
    if (action == a.id) return a.label;
  return "?";
}
// Keys the game keeps for itself: back, the frame figures, full screen, the screenshot.
const char* reserved(std::string_view place) {
  if (place == "Escape") return "Esc is kept for back";
  if (place == "F3" || place == "F11" || place == "F12") return "F3, F11 and F12 are kept for the window";
  return nullptr;
}
void drop(std::vector<std::string>& list, const std::string& what) { std::erase(list, what); }
}  // namespace

void ControlsScreen::open() {
  gameObject().setActive(true);
  waitAction_.clear();
  if (auto* c = capture.get()) c->setActive(false);
  say("");
  refresh();
}

void ControlsScreen::refresh() {
  const engine::MachineSettings& s = controls::settings(runtime());
  for (const Cell& c : cells) {
    engine::Text* t = c.label.get();
    if (!t) continue;
    const engine::KeyBinding& b = s.binding(c.action);
    // A gamepad cell lists all of the action's buttons, while a key cell shows only its own slot;
    // either shows "-" when there is nothing.
    if (c.slot < 0) {
      std::string pads;
      for (const std::string& p : b.pad) pads += (pads.empty() ? "" : " / ") + controls::padLabel(p);
      t->text = pads.empty() ? "-" : pads;
    } else {
      t->text = std::size_t(c.slot) < b.keys.size() ? controls::keyLabel(b.keys[std::size_t(c.slot)]) : "-";
    }
  }
}

void ControlsScreen::say(const std::string& line) {
  if (auto* t = status.get()) t->text = line;
}

void ControlsScreen::listen(const std::string& action, int slot) {
  waitAction_ = action;
  waitSlot_ = slot;
  // The press that opened the capture may still be reported in this frame, so update takes input
  // only from a later one.
  waitFrom_ = time().frameCount;
  if (auto* t = captureText.get())
    t->text = std::string(slot < 0 ? "Press a gamepad button for " : "Press a key for ") + labelOf(action);
  if (auto* c = capture.get()) c->setActive(true);
}

void ControlsScreen::cancel() {
  if (!listening()) return;
  waitAction_.clear();
  if (auto* c = capture.get()) c->setActive(false);
  say("Nothing changed");
}

std::string ControlsScreen::bind(const std::string& action, int slot, const std::string& what) {
  engine::MachineSettings& s = controls::settings(runtime());
  const bool pad = slot < 0;
  const std::string shown = pad ? controls::padLabel(what) : controls::keyLabel(what);
  // These refusals come before any binding is touched; the reserved names apply to the keyboard
  // only.
  if (!pad)
    if (const char* why = reserved(what)) return std::string(why) + "; nothing changed";
  if (!pad && !engine::MachineSettings::keyExists(what)) return "That key has no name here; nothing changed";
  if (pad && !engine::MachineSettings::padButtonExists(what)) return "That button has no name here; nothing changed";

  // Two actions never share a key: the one asked for takes it, the other gives it up.
  std::string line;
  const auto holder = pad ? s.actionOfPadButton(what) : s.actionOfKey(what);
  if (holder && *holder != action) {
    // The holder's binding is edited as a copy and takes effect only through setBinding.
    engine::KeyBinding theirs = s.binding(*holder);
    drop(pad ? theirs.pad : theirs.keys, what);
    s.setBinding(*holder, theirs);
    line = shown + " moved from " + labelOf(*holder) + " to " + labelOf(action);
    if ((pad ? theirs.pad : theirs.keys).empty())
      line += std::string("; ") + labelOf(*holder) + " has no " + (pad ? "button" : "key") + " now";
  } else {
    line = std::string(labelOf(action)) + ": " + shown;
  }
  engine::KeyBinding mine = s.binding(action);
  if (pad) {
    mine.pad = {what};
  } else {
    // Dropping the key first keeps it from being listed twice. With keys {W, Up}, binding W to
    // slot 1 leaves {Up}; slot 1 is then past the end, so W is appended and the result is {Up, W}.
    drop(mine.keys, what);
    if (std::size_t(slot) < mine.keys.size())
      mine.keys[std::size_t(slot)] = what;
    else
      mine.keys.push_back(what);
  }
  if (std::string err = s.setBinding(action, mine); !err.empty()) {
    engine::logWarn("controls: ", err);
    return err + "; nothing changed";
  }
  store();
  return line;
}

void ControlsScreen::resetToDefaults() {
  // Ends a pending capture first, so the next press is not bound over the defaults.
  cancel();
  controls::settings(runtime()).resetBindings();
  store();
  refresh();
  say("Every key and button is back to its default");
}

void ControlsScreen::store() {
  // The file is written at once, so a crash a moment later keeps the change.
  if (!controls::settings(runtime()).save()) say("The settings file could not be written; see the log");
}

void ControlsScreen::update() {
  if (!listening() || time().frameCount <= waitFrom_) return;
  auto* in = runtime().service<engine::Input>();
  if (!in) return;
  std::string got;
  if (waitSlot_ < 0) {
    if (!in->padButtonsDown().empty()) got = in->padButtonsDown().front();
  } else {
    // When several keys go down in one frame, the first one listed other than Escape is taken.
    for (const std::string& k : in->placesDown())
      if (k != "Escape") {  // Esc is the router's back: CANCEL takes it
        got = k;
        break;
      }
  }
  if (got.empty()) return;
  // Copied because waitAction_ is emptied before bind needs the name; waitSlot_ keeps its value
  // and can be passed directly.
  const std::string action = waitAction_;
  waitAction_.clear();
  if (auto* c = capture.get()) c->setActive(false);
  say(bind(action, waitSlot_, got));
  refresh();
}

// Leaving the screen in mid-capture drops the wait without touching a binding, so it is not still
// pending when the screen comes back.
void ControlsScreen::onDisable() {
  waitAction_.clear();
  if (auto* c = capture.get()) c->setActive(false);
}

}  // namespace game
