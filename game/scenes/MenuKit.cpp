/*
 * Builds ready-made groups of widgets for the menu scenes and returns the parts a caller has to
 * fill in, show or hide later. The names passed in become the prefixes of the parts' names, so
 * groups made under different names stay apart. The hint and the lock badge come back hidden,
 * while the modal panel and the loading overlay come back active and their callers hide them.
 * Nothing is kept here between calls.
 */
#include "game/scenes/MenuKit.h"

#include "engine/ui/UiModal.h"

namespace game::menukit {

using namespace game::ui;

Totals totalsBar(engine::GameObject& parent, const std::string& coinsName, const std::string& scoreName,
                 const std::string& starsName, float x) {
  // Positions give an element's centre, so x + 330 with a width of 660 puts the bar's left edge at
  // x: 120 makes it run from 120 to 780.
  auto& bar = node(parent, coinsName + "Bar", TopLeft, {x + 330, -50}, {660, 64});
  auto pill = [&](const std::string& name, const std::string& icon, glm::vec4 iconColor, float px) {
    // A faint rim a little larger than the pill lifts it off bright 3D backdrops.
    deco(bar, name + "PillRim", Left, {px + 100, 0}, {204, 58}, {1, 1, 1, 0.1f}, "pill");
    // A pill is 200 wide and the next starts 220 further on, which leaves gaps of 20; the last one
    // ends at 640, inside the bar's 660.
    auto& back = image(bar, name + "Pill", Left, {px + 100, 0}, {200, 54}, {0.02f, 0.03f, 0.07f, 0.72f}, "pill");
    deco(back.gameObject(), name + "IconDisc", Left, {27, 0}, {46, 46}, {1, 1, 1, 0.08f}, "circle");
    image(back.gameObject(), name + "Icon", Left, {27, 0}, {38, 38}, iconColor, icon).raycastTarget = false;
    // Centred at 115 and 130 wide, the number runs from 50 to 180, just clear of the icon disc
    // that ends at 50. Best fit shrinks a long total instead of letting it run out of the pill.
    auto& t = text(back.gameObject(), name, "0", Left, {115, 0}, {130, 44}, 28, Colors::white, engine::TextAlign::Left);
    t.bold = true;
    t.bestFit = true;
    t.minFontSize = 16;
    return &t;
  };
  Totals out{};
  out.coins = pill(coinsName, "coin", Colors::gold, 0);
  out.score = pill(scoreName, "trophy", Colors::accent, 220);
  out.stars = pill(starsName, "star", Colors::gold, 440);
  return out;
}

engine::GameObject& modal(engine::GameObject& parent, const std::string& name, glm::vec2 size, const std::string& title,
                          const std::string& icon) {
  // The shade is the root and carries the modal behaviour, but the inner panel is what gets
  // returned. A caller that wants to hide the whole thing must go up to the panel's parent, as
  // hiding the panel alone would leave the shade up.
  auto& shade = fillImage(parent, name, {0.01f, 0.02f, 0.05f, 0.72f});
  shade.gameObject().addComponent<engine::UiModal>();
  // The shadow and the rim are siblings of the panel, made before it and slightly larger, so only
  // their edges show: the rim by 3 units on each side, the shadow mostly below.
  deco(shade.gameObject(), name + "Drop", Center, {0, -8}, size + glm::vec2(10, 10), {0, 0, 0, 0.3f}, "rounded");
  deco(shade.gameObject(), name + "Rim", Center, {0, 0}, size + glm::vec2(6, 6), {1, 1, 1, 0.12f}, "rounded");
  auto& panel = image(shade.gameObject(), name + "Box", Center, {0, 0}, size, Colors::panel, "rounded");
  // A lighter header strip and an accent rule under it mark the title area on every panel alike.
  deco(panel.gameObject(), name + "Header", Top, {0, -48}, {size.x - 16, 84}, {1, 1, 1, 0.05f}, "rounded");
  // The rule takes 40% of the width up to a limit of 220: a panel 500 wide gets 200, one 560 wide
  // would get 224 and is held to 220.
  deco(panel.gameObject(), name + "Rule", Top, {0, -94}, {std::min(220.0f, size.x * 0.4f), 4}, Colors::accent, "pill");
  if (!icon.empty()) {
    deco(panel.gameObject(), name + "Badge", Top, {0, 10}, {88, 88}, Colors::accent, "circle");
    deco(panel.gameObject(), name + "BadgeIcon", Top, {0, 10}, {46, 46}, Colors::white, icon).preserveAspect = true;
  }
  if (!title.empty()) {
    // The badge reaches 34 units below the panel's top edge (10 - 44), so a title under it sits 8
    // lower and is set smaller.
    auto& t = text(panel.gameObject(), name + "Title", title, Top, {0, icon.empty() ? -48.0f : -56.0f},
                   {size.x - 60, 56}, icon.empty() ? 40.0f : 36.0f, Colors::accent);
    t.bold = true;
    t.bestFit = true;
    t.minFontSize = 22;
  }
  return panel.gameObject();
}

Overlay loadingOverlay(engine::GameObject& parent, const std::string& name, bool withPercent) {
  auto& shade = fillImage(parent, name, Colors::night, "gradient");
  deco(shade.gameObject(), name + "Glow", Center, {0, 110}, {760, 420}, {1.0f, 0.55f, 0.1f, 0.14f}, "glow");
  deco(shade.gameObject(), name + "Wheel", Center, {-150, 150}, {70, 70}, {1, 1, 1, 0.25f}, "wheel");
  deco(shade.gameObject(), name + "Car", Center, {0, 150}, {170, 170}, Colors::accent, "car").preserveAspect = true;
  deco(shade.gameObject(), name + "Bolt", Center, {150, 150}, {70, 70}, {1, 1, 1, 0.25f}, "lightning");
  text(shade.gameObject(), name + "Label", "LOADING", Center, {0, 42}, {600, 60}, 44, Colors::white).bold = true;
  deco(shade.gameObject(), name + "BarRim", Center, {0, -20}, {652, 34}, {1, 1, 1, 0.1f}, "pill");
  auto& b = bar(shade.gameObject(), name + "Bar", Center, {0, -20}, {640, 24}, Colors::track, Colors::accent);
  engine::Text* pct = nullptr;
  if (withPercent) {
    pct = &text(shade.gameObject(), name + "Text", "", Center, {0, -66}, {300, 40}, 28, Colors::gold);
    pct->bold = true;
  }
  deco(shade.gameObject(), name + "TipIcon", Bottom, {-334, 60}, {32, 32}, Colors::accent, "info");
  text(shade.gameObject(), name + "Tip", "Tip: hold nitro on straights, let go before the ramps.", Bottom, {40, 60},
       {700, 40}, 24, Colors::dim, engine::TextAlign::Left);
  return {&shade.gameObject(), &b, pct};
}

engine::GameObject& hint(engine::GameObject& parent, const std::string& name, const std::string& message,
                         glm::vec2 anchor, glm::vec2 pos, const std::string& okName,
                         std::function<void(engine::Button&)> onOk) {
  // The name of the button decides the kind of hint: an empty one gives a short card without a
  // button, and onOk is then ignored.
  const bool withOk = !okName.empty();
  const glm::vec2 size{480, withOk ? 210.0f : 112.0f};
  auto& card = image(parent, name, anchor, pos, size, {0.99f, 0.97f, 0.92f, 0.98f}, "rounded");
  // A pointing hint must not swallow the press on the control it points at.
  card.raycastTarget = withOk;
  auto& g = card.gameObject();
  deco(g, name + "Stripe", Left, {7, 0}, {10, size.y - 28}, Colors::accent, "pill");
  // Offsets run down from the top, so half the height is the middle. A plain card gives -56, its
  // centre; one with OK gives -105 + 46 = -59, level with the message rather than the button.
  deco(g, name + "Badge", TopLeft, {46, -size.y * 0.5f + (withOk ? 46.0f : 0.0f)}, {50, 50}, Colors::accent, "circle");
  deco(g, name + "BadgeIcon", TopLeft, {46, -size.y * 0.5f + (withOk ? 46.0f : 0.0f)}, {28, 28}, Colors::white, "info");
  auto& t =
      text(g, name + "Text", message, withOk ? Top : Center, {30, withOk ? -64.0f : 0.0f}, {370, 96}, 25, Colors::ink);
  t.bold = true;
  if (withOk) {
    button(g, okName, "OK", Bottom, {0, 42}, {170, 62}, Colors::green, std::move(onOk), "rounded");
    // A hint with OK is a dialog: the keys keep to it until it is answered.
    g.addComponent<engine::UiModal>();
  }
  g.setActive(false);
  return g;
}

engine::GameObject& lockBadge(engine::GameObject& parent) {
  auto& lock = image(parent, "_lock", Right, {-150, -30}, {50, 50}, {1, 1, 1, 0.95f}, "lock");
  // The badge lies over other content, so it must not catch presses meant for what is under it.
  lock.raycastTarget = false;
  lock.preserveAspect = true;
  deco(lock.gameObject(), "LockRing", Center, {0, 0}, {88, 88}, {1, 1, 1, 0.5f}, "ring");
  deco(lock.gameObject(), "LockTextPlate", Bottom, {0, -42}, {150, 34}, {0.02f, 0.03f, 0.07f, 0.75f}, "pill");
  text(lock.gameObject(), "LockText", "LOCKED", Bottom, {0, -42}, {170, 30}, 21, Colors::white).bold = true;
  lock.gameObject().setActive(false);
  return lock.gameObject();
}

}  // namespace game::menukit
