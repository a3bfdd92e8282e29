#include "game/scenes/MenuKit.h"

namespace game::menukit {

using namespace game::ui;

Totals totalsBar(engine::GameObject& parent, const std::string& coinsName, const std::string& scoreName,
                 const std::string& starsName, float x) {
  auto& bar = node(parent, coinsName + "Bar", TopLeft, {x + 330, -50}, {660, 64});
  auto pill = [&](const std::string& name, const std::string& icon, glm::vec4 iconColor, float px) {
    auto& back = image(bar, name + "Pill", Left, {px + 100, 0}, {200, 54}, Colors::shade, "pill");
    image(back.gameObject(), name + "Icon", Left, {27, 0}, {40, 40}, iconColor, icon).raycastTarget = false;
    auto& t = text(back.gameObject(), name, "0", Left, {115, 0}, {130, 44}, 28, Colors::white, engine::TextAlign::Left);
    t.bold = true;
    return &t;
  };
  Totals out{};
  out.coins = pill(coinsName, "coin", Colors::gold, 0);
  out.score = pill(scoreName, "trophy", Colors::accent, 220);
  out.stars = pill(starsName, "star", Colors::gold, 440);
  return out;
}

engine::GameObject& modal(engine::GameObject& parent, const std::string& name, glm::vec2 size, const std::string& title) {
  auto& shade = fillImage(parent, name, Colors::shade);
  auto& panel = image(shade.gameObject(), name + "Box", Center, {0, 0}, size, Colors::panel, "rounded");
  if (!title.empty())
    text(panel.gameObject(), name + "Title", title, Top, {0, -48}, {size.x - 40, 56}, 40, Colors::accent).bold = true;
  return panel.gameObject();
}

Overlay loadingOverlay(engine::GameObject& parent, const std::string& name, bool withPercent) {
  auto& shade = fillImage(parent, name, {0.03f, 0.04f, 0.07f, 0.96f}, "gradient");
  text(shade.gameObject(), name + "Label", "LOADING", Center, {0, 60}, {600, 60}, 44, Colors::white).bold = true;
  auto& b = bar(shade.gameObject(), name + "Bar", Center, {0, -10}, {640, 26}, {0.15f, 0.17f, 0.22f, 1}, Colors::accent);
  engine::Text* pct = nullptr;
  if (withPercent) pct = &text(shade.gameObject(), name + "Text", "", Center, {0, -60}, {300, 40}, 28);
  text(shade.gameObject(), name + "Tip", "Tip: hold nitro on straights, let go before the ramps.", Bottom, {0, 60},
       {1000, 40}, 24, {0.7f, 0.75f, 0.85f, 1});
  return {&shade.gameObject(), &b, pct};
}

engine::GameObject& hint(engine::GameObject& parent, const std::string& name, const std::string& message,
                         glm::vec2 anchor, glm::vec2 pos, const std::string& okName,
                         std::function<void(engine::Button&)> onOk) {
  const bool withOk = !okName.empty();
  auto& card = image(parent, name, anchor, pos, {460, withOk ? 200.0f : 110.0f}, {0.98f, 0.96f, 0.9f, 0.97f}, "rounded");
  // A pointing hint must not swallow the press on the control it points at.
  card.raycastTarget = withOk;
  auto& t = text(card.gameObject(), name + "Text", message, Top, {0, withOk ? -62.0f : -55.0f}, {420, 90}, 26,
                 {0.1f, 0.1f, 0.14f, 1});
  t.bold = true;
  if (withOk) button(card.gameObject(), okName, "OK", Bottom, {0, 44}, {160, 62}, Colors::green, std::move(onOk));
  card.gameObject().setActive(false);
  return card.gameObject();
}

}  // namespace game::menukit
