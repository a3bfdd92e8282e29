/*
 * Turns the settings JSON into checked values, keeps them in memory and writes them back. load()
 * or parse() feeds the document to read(), which sets the fields that pass their checks, reports
 * the others through problem() and keeps the whole document in raw_. Bindings wait there until
 * defineActions() names the actions, and fitWindow() later drops window values that the connected
 * displays cannot hold. text() lays the current values over raw_, so unknown fields come through,
 * and save() writes that text only when it differs in value from written_. Problems also steer
 * saving: lossy_ makes save() copy the original bytes first, and writable_ stops writing
 * altogether.
 */
#include "engine/platform/MachineSettings.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include <SDL.h>

#include "engine/io/DataFile.h"
#include "engine/io/FileWrite.h"

namespace engine {

using Json = nlohmann::json;

namespace {

// Bounds only what the file may say, 0 to 63; fitWindow() checks the number against the displays
// that are really connected.
constexpr int kMaxDisplays = 64;
// The frame pacer's range (render/FramePacer.h), which this layer cannot include.
constexpr double kMinFps = 5.0, kMaxFps = 1000.0;
// The part of a window that must show on some display for the player to grab it again.
constexpr int kGrabWidth = 64, kGrabHeight = 32;

// Ends a message with the offending value; it needs a value, so a member that may be absent goes
// through given() instead.
std::string found(const Json& v) { return ", found " + shortJson(v); }

std::string given(const Json* v) { return v ? found(*v) : std::string(", found nothing"); }

// A reader's message without the file name it starts with (ours adds it again).
std::string withoutFile(const std::string& message, const std::string& shown) {
  // The search is pinned to position 0, so this is a prefix test: with shown "settings.json",
  // "settings.json: too big" becomes "too big", the 2 skipping the colon and space. A message
  // without the prefix passes through whole.
  return message.rfind(shown + ": ", 0) == 0 ? message.substr(shown.size() + 2) : message;
}

std::string sizeText(glm::ivec2 s) { return std::to_string(s.x) + "x" + std::to_string(s.y); }

// The pointer leads into obj itself, so it holds only while obj is alive and unchanged. A member
// that is present with the value null gives a non-null pointer, which is how callers tell "null"
// from "left out".
const Json* member(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// Going from name to scancode and back gives one spelling per key, so "w" and "W" both become "W"
// and bindings can be compared as plain strings. An empty result means SDL knows no such key. The
// copy into a std::string is there because SDL needs a terminated string and a string_view does
// not promise one.
std::string canonicalKey(std::string_view name) {
  const SDL_Scancode code = SDL_GetScancodeFromName(std::string(name).c_str());
  return code == SDL_SCANCODE_UNKNOWN ? std::string() : SDL_GetScancodeName(code);
}

// The same round trip for gamepad buttons, with empty again meaning unknown. SDL may return null
// for the name, and building a std::string from null is undefined, hence the test at the end.
std::string canonicalPadButton(std::string_view name) {
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(std::string(name).c_str());
  if (b == SDL_CONTROLLER_BUTTON_INVALID) return {};
  const char* s = SDL_GameControllerGetStringForButton(b);
  return s ? s : std::string();
}

bool contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

// These words are also the file format: text() writes them and parseWindowMode() compares against
// them, so changing one makes files that hold the old word fail to parse.
const char* windowModeName(WindowMode mode) {
  switch (mode) {
    case WindowMode::Fullscreen: return "fullscreen";
    case WindowMode::Borderless: return "borderless";
    default: return "windowed";
  }
}

// The match is exact, case included. On failure `out` is left untouched, which readWindow() relies
// on to keep the default mode when the word is wrong.
bool parseWindowMode(std::string_view text, WindowMode& out) {
  for (WindowMode m : {WindowMode::Windowed, WindowMode::Fullscreen, WindowMode::Borderless})
    if (text == windowModeName(m)) {
      out = m;
      return true;
    }
  return false;
}

// An XDG_CONFIG_HOME that is unset, empty or relative falls through to HOME. When neither helps,
// the empty path makes writable() false, so the settings live in memory only.
std::filesystem::path MachineSettings::defaultFile() {
  // Relative values are invalid by the XDG rules and must be ignored.
  if (const char* v = std::getenv("XDG_CONFIG_HOME"); v && *v == '/')
    return std::filesystem::path(v) / "stuntline/settings.json";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".config/stuntline/settings.json";
  return {};
}

// The wording decides what happens on disk: a message ending in exactly "; ignored" leaves lossy_
// alone, and any other ending makes the next write keep a .bad copy first. Keep that ending for
// values that text() carries over, and off those it replaces.
void MachineSettings::problem(const std::string& field, const std::string& what) {
  // An unknown field stays in the file; anything else is replaced when the file is next written.
  if (!what.ends_with("; ignored")) lossy_ = true;
  std::string line = shown_ + ": " + (field.empty() ? "" : field + ": ") + what;
  logWarn("settings: ", line);
  problems_.push_back(std::move(line));
}

MachineSettings MachineSettings::load(const std::filesystem::path& file) {
  MachineSettings s;
  s.file_ = file;
  s.shown_ = file.string();
  std::error_code ec;
  // Looks at the path itself without following a link, so a link whose target is gone does not
  // count as a missing file and goes on to the read, rather than being taken for a first start.
  // The error_code form keeps a failed lookup from throwing.
  const auto status = std::filesystem::symlink_status(file, ec);
  // A missing file is no problem and logs nothing. written_ stays empty, so the first save() skips
  // its comparison and writes.
  if (status.type() == std::filesystem::file_type::not_found) return s;
  std::string bytes;
  try {
    bytes = readDataFile(file, kMaxFileBytes, s.shown_);
  } catch (const DataFileError& e) {
    // Not ours to replace: what we cannot read we cannot keep a copy of either.
    s.writable_ = false;
    s.problem(
        "", withoutFile(e.what(), s.shown_) + "; every setting takes its default and this run does not write the file");
    return s;
  }
  Json doc;
  try {
    doc = parseDataJson(bytes, s.shown_);
  } catch (const DataFileError& e) {
    s.original_ = bytes;
    // written_ takes the text even though it does not parse: save() tries to parse it, catches the
    // failure and goes on to write, after original_ has been copied aside.
    s.written_ = bytes;
    s.problem("", withoutFile(e.what(), s.shown_) +
                      "; every setting takes its default, and the file is copied to settings.json.bad before the "
                      "game next writes it");
    return s;
  }
  // Both start as the same bytes but part later: written_ follows each successful write and is
  // what save() compares with, while original_ stays as read until it is copied or dropped.
  s.written_ = bytes;
  s.original_ = bytes;
  s.read(doc);
  return s;
}

// file_ stays empty here, so writable() is false and save() returns true without touching the
// disk.
MachineSettings MachineSettings::parse(std::string_view text, const std::string& shown) {
  MachineSettings s;
  s.shown_ = shown;
  try {
    s.read(parseDataJson(text, shown));
  } catch (const DataFileError& e) {
    s.problem("", withoutFile(e.what(), shown) + "; every setting takes its default");
  }
  return s;
}

// Each field is judged alone: a bad one keeps the initial value from the class and the next is
// still read. A document that is not an object leaves raw_ as the empty object, so nothing of it
// reaches text().
void MachineSettings::read(const Json& doc) {
  if (!doc.is_object()) {
    problem("", "expected an object of settings" + found(doc) + "; every setting takes its default");
    return;
  }
  // Kept whole, bad values included. text() later overwrites the known fields, and defineActions()
  // reads the bindings from here.
  raw_ = doc;
  for (auto& [key, v] : doc.items())
    if (key != "version" && key != "window" && key != "fpsCap" && key != "logLevel" && key != "bindings")
      problem(key, "not a setting of this game (window, fpsCap, logLevel, bindings); ignored");

  if (const Json* w = member(doc, "window")) {
    if (!w->is_object()) {
      problem("window", "expected an object" + found(*w) + "; the window's defaults are used (as on a first start)");
    } else {
      readWindow(*w);
    }
  }
  if (const Json* f = member(doc, "fpsCap")) {
    // The type test comes first because get<double>() throws on a string or an object. 0 is let
    // through apart from the range: 0, 5 and 59.94 pass, while 3 and 1001 are refused and leave
    // fpsCap at 0.
    const bool ok =
        f->is_number() && (f->get<double>() == 0.0 || (f->get<double>() >= kMinFps && f->get<double>() <= kMaxFps));
    if (ok)
      fpsCap = f->get<double>();
    else
      problem("fpsCap", "expected 0 (the display's refresh) or " + std::to_string(int(kMinFps)) + " to " +
                            std::to_string(int(kMaxFps)) + " frames per second" + found(*f) +
                            "; the display's refresh is used");
  }
  if (const Json* l = member(doc, "logLevel")) {
    LogLevel level{};
    if (l->is_string() && parseLogLevel(l->get<std::string>(), level))
      logLevel = level;
    else
      problem("logLevel", "expected \"debug\", \"info\", \"warn\" or \"error\"" + found(*l) + "; \"warn\" is used");
  }
  // Only the shape is checked at this point, since the action names are not known until
  // defineActions(), which reads the section again from raw_.
  if (const Json* b = member(doc, "bindings"); b && !b->is_object())
    problem("bindings", "expected an object of actions" + found(*b) + "; every action's default keys are used");
}

void MachineSettings::readWindow(const Json& w) {
  for (auto& [key, v] : w.items())
    if (key != "mode" && key != "display" && key != "x" && key != "y" && key != "width" && key != "height" &&
        key != "maximized" && key != "resolution")
      problem("window." + key,
              "not a window setting (mode, display, x, y, width, height, maximized, resolution); ignored");
  // A wrong type or an unknown word leaves window.mode at its initial Windowed, which is what the
  // message promises.
  if (const Json* m = member(w, "mode")) {
    if (!m->is_string() || !parseWindowMode(m->get<std::string>(), window.mode))
      problem("window.mode",
              "expected \"windowed\", \"fullscreen\" or \"borderless\"" + found(*m) + "; \"windowed\" is used");
  }
  if (const Json* d = member(w, "display")) {
    if (wholeNumberIn(*d, 0, kMaxDisplays - 1))
      window.display = d->get<int>();
    else
      problem("window.display", "expected a display number from 0 to " + std::to_string(kMaxDisplays - 1) + found(*d) +
                                    "; the first display is used");
  }
  const Json *x = member(w, "x"), *y = member(w, "y");
  if (x || y) {
    // Accepts a null pointer, so one test covers both a missing and a bad coordinate. A place is
    // used only as a pair: {"x": 100} alone fails on y, and the message names window.y with "found
    // nothing". When both are bad, x is named.
    auto place = [](const Json* v) { return v && wholeNumberIn(*v, -kMaxCoordinate, kMaxCoordinate); };
    if (place(x) && place(y))
      window.position = glm::ivec2(x->get<int>(), y->get<int>());
    else
      problem(place(x) ? "window.y" : "window.x",
              "expected x and y, whole numbers from " + std::to_string(-kMaxCoordinate) + " to " +
                  std::to_string(kMaxCoordinate) + given(place(x) ? y : x) + "; the default place is used (centred)");
  }
  const Json *wd = member(w, "width"), *ht = member(w, "height");
  if (wd || ht) {
    // A pair like the position, but starting at 1, since a window of zero or negative size makes
    // no sense. If both fail, the width is the one named.
    const bool wOk = wd && wholeNumberIn(*wd, 1, kMaxCoordinate), hOk = ht && wholeNumberIn(*ht, 1, kMaxCoordinate);
    if (wOk && hOk)
      window.size = glm::ivec2(wd->get<int>(), ht->get<int>());
    else
      problem(!wOk ? "window.width" : "window.height",
              "expected width and height, whole numbers from 1 to " + std::to_string(kMaxCoordinate) +
                  given(!wOk ? wd : ht) + "; the default size is used (the largest 16:9 its display holds)");
  }
  if (const Json* m = member(w, "maximized")) {
    if (m->is_boolean())
      window.maximized = m->get<bool>();
    else
      problem("window.maximized", "expected true or false" + found(*m) + "; false is used");
  }
  // null means the display's own resolution, the same as leaving the field out, and it is what
  // text() writes when none is chosen.
  if (const Json* r = member(w, "resolution"); r && !r->is_null()) {
    const Json* rw = r->is_object() ? member(*r, "width") : nullptr;
    const Json* rh = r->is_object() ? member(*r, "height") : nullptr;
    // Exactly two members are accepted. An extra one could not be kept, because text() builds this
    // object anew from the two numbers.
    if (rw && rh && r->size() == 2 && wholeNumberIn(*rw, 1, kMaxCoordinate) && wholeNumberIn(*rh, 1, kMaxCoordinate))
      window.resolution = glm::ivec2(rw->get<int>(), rh->get<int>());
    else
      problem("window.resolution", "expected {\"width\": W, \"height\": H} or null" + found(*r) +
                                       "; the default is used (the display's own resolution)");
  }
}

// The checks run in order: the size must be settled before the place, which is tested with
// whatever size is left. A value that fails is reset, so calling again with the same displays
// reports nothing new.
void MachineSettings::fitWindow(const std::vector<DisplayArea>& displays, glm::ivec2 minSize) {
  // With no displays there is nothing to judge against, so the settings are kept rather than
  // thrown away.
  if (displays.empty()) return;
  if (window.display >= int(displays.size())) {
    problem("window.display", "display " + std::to_string(window.display) + " is not connected (this machine has " +
                                  std::to_string(displays.size()) + "); the first display is used");
    window.display = 0;
  }
  if (window.size) {
    const glm::ivec2 s = *window.size;
    glm::ivec2 largest{0};
    bool fits = false;
    // The size must fit on one display, though not necessarily the chosen one. largest takes each
    // axis separately and so cannot answer this: 1920x1080 beside 1080x1920 gives 1920x1920, yet
    // 1500x1500 fits on neither.
    for (const DisplayArea& d : displays) {
      largest = glm::max(largest, d.size);
      fits = fits || (s.x <= d.size.x && s.y <= d.size.y);
    }
    if (s.x < minSize.x || s.y < minSize.y) {
      problem(s.x < minSize.x ? "window.width" : "window.height",
              sizeText(s) + " is under the smallest window the menus read in (" + sizeText(minSize) +
                  "); the default size is used");
      window.size.reset();
    } else if (!fits) {
      problem(s.x > largest.x ? "window.width" : "window.height",
              sizeText(s) + " is larger than every display (the largest is " + sizeText(largest) +
                  "); the default size is used");
      window.size.reset();
    }
  }
  if (window.position) {
    const glm::ivec2 p = *window.position;
    // When the size is left to its default, minSize is used for the visibility test.
    const glm::ivec2 s = window.size.value_or(minSize);
    bool seen = false;
    for (const DisplayArea& d : displays) {
      // lo and hi are the corners of the overlap between window and display; a negative difference
      // means they do not touch. On a 1920x1080 display at the origin, a 1280x720 window at x 1856
      // shows 64 pixels and stays, while at x 1900 it shows 20 and loses its place. The min() lets
      // a window smaller than the grab area pass when it shows whole.
      const glm::ivec2 lo = glm::max(p, d.position), hi = glm::min(p + s, d.position + d.size);
      seen = seen || (hi.x - lo.x >= std::min(kGrabWidth, s.x) && hi.y - lo.y >= std::min(kGrabHeight, s.y));
    }
    if (!seen) {
      problem("window.x",
              "(" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                  ") puts the window off every display; the default place is used (centred on its display)");
      window.position.reset();
    }
  }
}

// Keys and buttons are judged separately, so a bad key list still leaves a good pad list in use.
// nullopt means the value was no object at all, and the caller then takes both defaults.
std::optional<KeyBinding> MachineSettings::checked(const std::string& action, const Json& v,
                                                   const std::vector<std::pair<std::string, KeyBinding>>& earlier) {
  const std::string at = "bindings." + action;
  if (!v.is_object()) {
    problem(at, "expected {\"keys\": [...], \"pad\": [...]}" + found(v) + "; the default keys are used");
    return std::nullopt;
  }
  for (auto& [key, x] : v.items())
    if (key != "keys" && key != "pad") problem(at + "." + key, "not part of a binding (keys, pad); ignored");
  KeyBinding out;
  bool keysOk = true, padOk = true;
  // One bad entry fails the whole list, including the good names before it, because the caller
  // swaps in the default for a failed list. An empty array is not a failure: ok stays true and the
  // action ends up with no keys on purpose.
  auto list = [&](const char* name, bool pad, std::vector<std::string>& into, bool& ok) {
    const Json* l = member(v, name);
    if (!l) {
      ok = false;  // left out: the default
      return;
    }
    const std::string field = at + "." + name;
    if (!l->is_array()) {
      problem(field, "expected a list of " + std::string(pad ? "gamepad button" : "key") + " names" + found(*l) +
                         "; the default is used");
      ok = false;
      return;
    }
    for (std::size_t i = 0; i < l->size() && ok; ++i) {
      const Json& e = (*l)[i];
      const std::string where = field + "[" + std::to_string(i) + "]";
      // From here on `name` is the canonical spelling and hides the parameter of that name. An
      // entry that is not a string also gives an empty name, so one test below catches both cases
      // and the message tells them apart.
      const std::string name =
          e.is_string() ? (pad ? canonicalPadButton(e.get<std::string>()) : canonicalKey(e.get<std::string>()))
                        : std::string();
      if (name.empty()) {
        problem(where,
                (e.is_string() ? "no " + std::string(pad ? "gamepad button" : "key") + " is called " + shortJson(e)
                               : "expected a " + std::string(pad ? "gamepad button" : "key") + " name" + found(e)) +
                    "; the default " + (pad ? "buttons" : "keys") + " of " + action + " are used");
        ok = false;
        break;
      }
      if (!pad)
        if (const char* why = reservedKey(name)) {
          problem(where, "\"" + name + "\": " + why + "; the default keys of " + action + " are used");
          ok = false;
          break;
        }
      // `earlier` holds only what the file gave to the actions before this one, so a key clashes
      // here with a choice and not with a default. Lists still marked unset cannot match a real
      // name.
      for (auto& [other, b] : earlier)
        if (contains(pad ? b.pad : b.keys, name)) {
          problem(where, "\"" + name + "\" is already bound to " + other + "; the default " +
                             (pad ? "buttons" : "keys") + " of " + action + " are used");
          ok = false;
        }
      // A name repeated within one list is dropped silently, since it harms nothing.
      if (ok && !contains(into, name)) into.push_back(name);
    }
  };
  list("keys", false, out.keys, keysOk);
  list("pad", true, out.pad, padOk);
  // A list that failed is marked by a sentinel the caller replaces with the default.
  if (!keysOk) out.keys = {"\x01"};
  if (!padOk) out.pad = {"\x01"};
  return out;
}

void MachineSettings::defineActions(std::vector<std::pair<std::string, KeyBinding>> defaults) {
  defaults_ = std::move(defaults);
  bindings_.clear();
  const Json* section = raw_.is_object() ? member(raw_, "bindings") : nullptr;
  // read() has already reported a section of the wrong type, so here it just counts as absent.
  if (section && !section->is_object()) section = nullptr;
  if (section)
    for (auto& [name, v] : section->items()) {
      // The unknown action stays in raw_ and text() writes it back, so its message ends in ";
      // ignored".
      if (std::none_of(defaults_.begin(), defaults_.end(), [&](auto& d) { return d.first == name; })) {
        std::string known;
        for (auto& d : defaults_) known += (known.empty() ? "" : ", ") + d.first;
        problem("bindings." + name, "no such action (" + known + "); ignored");
      }
    }
  // The file's own choices first, in the actions' order (an earlier action keeps a shared key);
  // then the defaults fill what the file left out, less the keys the file gave elsewhere.
  const std::string kUnset = "\x01";
  std::vector<std::pair<std::string, KeyBinding>> chosen;
  for (auto& [action, def] : defaults_) {
    // Both lists start out unset, so an action the file omits and one that checked() refuses are
    // treated alike in the second pass.
    KeyBinding b{{kUnset}, {kUnset}};
    if (const Json* v = section ? member(*section, action.c_str()) : nullptr)
      if (auto c = checked(action, *v, chosen)) b = *c;
    chosen.emplace_back(action, b);
  }
  // Searches the file's choices and also the defaults filled in so far, because the second pass
  // writes straight into `chosen`.
  auto taken = [&](bool pad, const std::string& name) {
    for (auto& [a, b] : chosen)
      if (contains(pad ? b.pad : b.keys, name)) return true;
    return false;
  };
  // Must start only after every file choice is in. Say jump defaults to Space, brake comes later,
  // and the file gives brake Space but says nothing of jump: jump then finds Space taken and ends
  // up with no key. Filling defaults in the first pass would have let jump take Space from the
  // player's choice.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    KeyBinding& b = chosen[i].second;
    const KeyBinding& def = defaults_[i].second;
    for (bool pad : {false, true}) {
      std::vector<std::string>& list = pad ? b.pad : b.keys;
      // A list the file set, even to empty, is left alone; only the mark asks for defaults.
      if (list != std::vector<std::string>{kUnset}) continue;
      list.clear();
      std::vector<std::string> fill;
      for (const std::string& k : pad ? def.pad : def.keys) {
        const std::string name = pad ? canonicalPadButton(k) : canonicalKey(k);
        // taken() cannot see `fill` until it is moved into the list, so repeats within one default
        // list need their own check.
        if (!name.empty() && !taken(pad, name) && !contains(fill, name)) fill.push_back(name);
      }
      list = std::move(fill);
    }
  }
  bindings_ = std::move(chosen);
}

const KeyBinding& MachineSettings::binding(std::string_view action) const {
  // Static, so that the returned reference stays valid when the action is not found. References to
  // real bindings point into bindings_ and do not outlive the next defineActions() or
  // resetBindings().
  static const KeyBinding none;
  for (auto& [a, b] : bindings_)
    if (a == action) return b;
  return none;
}

const KeyBinding& MachineSettings::defaultBinding(std::string_view action) const {
  static const KeyBinding none;
  for (auto& [a, b] : defaults_)
    if (a == action) return b;
  return none;
}

// The key is made canonical first, so any spelling SDL accepts finds its action. There is at most
// one holder, because defineActions() and setBinding() both refuse to share a key.
std::optional<std::string> MachineSettings::actionOfKey(std::string_view key) const {
  const std::string name = canonicalKey(key);
  for (auto& [a, b] : bindings_)
    if (!name.empty() && contains(b.keys, name)) return a;
  return std::nullopt;
}

std::optional<std::string> MachineSettings::actionOfPadButton(std::string_view button) const {
  const std::string name = canonicalPadButton(button);
  for (auto& [a, b] : bindings_)
    if (!name.empty() && contains(b.pad, name)) return a;
  return std::nullopt;
}

// Works only after defineActions(), since bindings_ is empty before it. The new lists are built in
// `clean` and moved in at the very end, so an early return leaves the old binding whole. To move a
// key from one action to another, first set the holder without it. Empty lists are accepted and
// unbind the action.
std::string MachineSettings::setBinding(std::string_view action, KeyBinding binding) {
  auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](auto& b) { return b.first == action; });
  if (it == bindings_.end()) return "no such action: " + std::string(action);
  KeyBinding clean;
  for (bool pad : {false, true})
    for (const std::string& k : pad ? binding.pad : binding.keys) {
      const std::string name = pad ? canonicalPadButton(k) : canonicalKey(k);
      if (name.empty()) return "no " + std::string(pad ? "gamepad button" : "key") + " is called \"" + k + "\"";
      if (const char* why = pad ? nullptr : reservedKey(name)) return "\"" + name + "\": " + why;
      // A key this same action already holds is no conflict, so a binding can be set again with
      // some of its old keys.
      if (auto holder = pad ? actionOfPadButton(name) : actionOfKey(name); holder && *holder != action)
        return "\"" + name + "\" is already bound to " + *holder;
      std::vector<std::string>& into = pad ? clean.pad : clean.keys;
      if (!contains(into, name)) into.push_back(name);
    }
  it->second = std::move(clean);
  return {};
}

void MachineSettings::resetBindings() {
  auto defaults = defaults_;
  // Without this, defineActions() would read the file's choices from raw_ again and nothing would
  // be reset. It also drops the unknown actions kept there.
  raw_.erase("bindings");
  defineActions(std::move(defaults));
}

const char* MachineSettings::reservedKey(std::string_view scancodeName) {
  // Made canonical before comparing, so other spellings of a kept key are caught as well. An
  // unknown name becomes empty and counts as not reserved; keyExists() answers that question.
  const std::string name = canonicalKey(scancodeName);
  if (name == "Escape") return "Esc is kept for back";
  if (name == "F3" || name == "F11" || name == "F12") return "F3, F11 and F12 are kept for the window";
  return nullptr;
}

bool MachineSettings::keyExists(std::string_view scancodeName) { return !canonicalKey(scancodeName).empty(); }
bool MachineSettings::padButtonExists(std::string_view buttonName) { return !canonicalPadButton(buttonName).empty(); }

// Starts from the document as read and replaces only what the game knows, at the top level and
// inside the window object alike.
std::string MachineSettings::text() const {
  Json doc = raw_.is_object() ? raw_ : Json::object();
  doc["version"] = 1;
  Json w = doc.contains("window") && doc["window"].is_object() ? doc["window"] : Json::object();
  w["mode"] = windowModeName(window.mode);
  w["display"] = window.display;
  // For these four, the default is written by leaving them out. Without the erase, a place or size
  // that was refused or reset would come back from raw_.
  for (const char* k : {"x", "y", "width", "height"}) w.erase(k);
  if (window.position) w["x"] = window.position->x, w["y"] = window.position->y;
  if (window.size) w["width"] = window.size->x, w["height"] = window.size->y;
  w["maximized"] = window.maximized;
  w["resolution"] =
      window.resolution ? Json{{"width", window.resolution->x}, {"height", window.resolution->y}} : Json(nullptr);
  doc["window"] = w;
  doc["fpsCap"] = fpsCap;
  // A whole cap is written as an integer, so 60 appears as 60 and not 60.0, while 59.94 stays a
  // fraction.
  if (fpsCap == double(int(fpsCap))) doc["fpsCap"] = int(fpsCap);
  static const char* const levels[] = {"debug", "info", "warn", "error"};
  // The enum value is the index, so LogLevel must count from zero in this same order. A level that
  // was never set is written as "warn", and the next load then sees it as set.
  doc["logLevel"] = levels[int(logLevel.value_or(LogLevel::Warn))];
  // Until the actions are defined there is nothing checked to write, so the bindings section goes
  // out just as it was read.
  if (!defaults_.empty()) {
    Json b = doc.contains("bindings") && doc["bindings"].is_object() ? doc["bindings"] : Json::object();
    for (auto& [action, binding] : bindings_) b[action] = Json{{"keys", binding.keys}, {"pad", binding.pad}};
    doc["bindings"] = b;
  }
  return doc.dump(2) + "\n";
}

// The order protects the player's file: compare, copy the old bytes aside if values would be lost,
// and only then replace it. The caller may call this freely, as an unchanged state costs no write.
bool MachineSettings::save() {
  if (!writable()) return true;
  const std::string next = text();
  // Compared as values: a file the player laid out by hand is not rewritten for its spacing.
  if (!written_.empty()) {
    try {
      if (Json::parse(written_) == Json::parse(next)) return true;
    } catch (const Json::exception&) {}
  }
  std::error_code ec;
  // The error is not looked at here, since a folder that cannot be made shows up in the writes
  // that follow.
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (lossy_ && !original_.empty()) {
    const std::filesystem::path bad = file_.string() + ".bad";
    if (std::string err = replaceFileAtomically(bad, original_); !err.empty()) {
      logWarn("settings: cannot keep a copy of ", shown_, " as ", bad.string(), " (", err,
              "); the file is left as it is");
      // Without a copy the bad values would be gone for good, so writing stops for the rest of the
      // run instead of being tried again at the next save.
      writable_ = false;
      return false;
    }
    logWarn("settings: ", shown_, " had problems; the file as it was is kept as ", bad.string());
  }
  // The copy is made at most once per load. Clearing the bytes keeps a later save from copying
  // them again.
  original_.clear();
  if (std::string err = replaceFileAtomically(file_, next); !err.empty()) {
    // Said once: a read-only home would otherwise say it at every move of the window.
    if (err != lastError_) logWarn("settings: cannot write ", shown_, " (", err, ")");
    lastError_ = err;
    return false;
  }
  // Updated only after a successful write, so a failed one still differs from the file and the
  // next save() tries again.
  written_ = next;
  lastError_.clear();
  return true;
}

}  // namespace engine
