/*
 * Steps the window's mode, its size and the frame cap, and writes their present values into three
 * text rows. Each step asks the engine's service for the current value, picks a neighbour, hands
 * it back and calls refresh(), which update() also runs each frame. No setting is copied here, and
 * a step whose service is missing does nothing.
 */
#include "game/menus/DisplayScreen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/MachineSettings.h"
#include "engine/platform/WindowControl.h"

namespace game {

namespace {
// In the order the arrows walk them.
constexpr engine::WindowMode kModes[] = {engine::WindowMode::Windowed, engine::WindowMode::Borderless,
                                         engine::WindowMode::Fullscreen};

const char* modeLabel(engine::WindowMode m) {
  switch (m) {
    case engine::WindowMode::Fullscreen: return "FULLSCREEN";
    case engine::WindowMode::Borderless: return "BORDERLESS";
    default: return "WINDOWED";
  }
}

// Writes only a changed string, since refresh() runs every frame; an empty handle is skipped.
void set(engine::Handle<engine::Text>& h, const std::string& s) {
  if (engine::Text* t = h.get(); t && t->text != s) t->text = s;
}
}  // namespace

const std::vector<int>& DisplayScreen::caps() {
  static const std::vector<int> list = {0, 30, 60, 75, 120, 144, 165, 240};
  return list;
}

// Takes the first cap beyond the current one, so the list has to stay ascending: from 100, up
// gives 120 and down gives 75. At the ends 240 stays 240 and 0 stays 0.
int DisplayScreen::stepCap(double current, int step) {
  const std::vector<int>& list = caps();
  if (step > 0) {
    for (int c : list)
      if (c > current) return c;
    return list.back();
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it < current) return *it;
  return list.front();
}

void DisplayScreen::open() {
  gameObject().setActive(true);
  refresh();
}

void DisplayScreen::stepMode(int step) {
  auto* w = runtime().service<engine::WindowControl>();
  if (!w) return;
  const auto* at = std::find(std::begin(kModes), std::end(kModes), w->mode());
  const int i = at == std::end(kModes) ? 0 : int(at - std::begin(kModes));
  const int n = int(std::size(kModes));
  // The modes wrap round. The remainder keeps its sign in C++, so n is added before the second
  // one: from 0 with step -1, (-1 % 3 + 3) % 3 gives 2.
  w->setMode(kModes[((i + step) % n + n) % n]);
  refresh();
}

void DisplayScreen::stepSize(int step) {
  auto* w = runtime().service<engine::WindowControl>();
  if (!w) return;
  const std::vector<glm::ivec2> sizes = w->resolutions();
  if (sizes.empty()) return;
  // The next offered size larger (or smaller) than the window's own, which a drag may have set anywhere.
  const glm::ivec2 now = w->resolution();
  // Sizes are ranked by pixel count. The first match wins, so it is the nearest one only while the
  // service lists sizes from small to large.
  const auto area = [](glm::ivec2 s) { return long(s.x) * s.y; };
  std::optional<glm::ivec2> next;
  if (step > 0) {
    for (glm::ivec2 s : sizes)
      if (area(s) > area(now)) {
        next = s;
        break;
      }
  } else {
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it)
      if (area(*it) < area(now)) {
        next = *it;
        break;
      }
  }
  if (next) w->setResolution(*next);
  refresh();
}

void DisplayScreen::stepCap(int step) {
  auto* m = runtime().service<engine::MachineSettings>();
  if (!m) return;
  m->fpsCap = stepCap(m->fpsCap, step);
  m->save();
  refresh();
}

void DisplayScreen::update() { refresh(); }

void DisplayScreen::refresh() {
  // F11 and the desktop change the window too: the rows follow what it is, not what was pressed.
  if (auto* w = runtime().service<engine::WindowControl>()) {
    set(modeText, modeLabel(w->mode()));
    const glm::ivec2 r = w->resolution();
    set(sizeText, std::to_string(r.x) + " \u00d7 " + std::to_string(r.y));
  } else {
    set(modeText, "-");
    set(sizeText, "-");
  }
  const auto* m = runtime().service<engine::MachineSettings>();
  // A missing settings service reads as 0 and shows the same text as no cap.
  const double cap = m ? m->fpsCap : 0;
  set(capText, cap > 0 ? std::to_string(int(cap)) + " FPS" : "DISPLAY");
}

}  // namespace game
