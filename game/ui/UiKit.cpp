/*
 * Builds UI pieces as game objects with their components already set up, from a bare rectangle to
 * a complete button. The helpers stack: node() and fill() place a rectangle, the image and text
 * helpers add something to draw, and the rest combine those. Child objects take their names from
 * the name passed in, and labelOf() depends on that to find a button's label.
 */
#include "game/ui/UiKit.h"

#include <algorithm>

namespace game::ui {

engine::GameObject& canvas(engine::Runtime& rt, std::string name, int sortOrder) {
  auto& o = rt.createObject(std::move(name));
  o.addComponent<engine::Canvas>().sortOrder = sortOrder;
  o.addComponent<engine::RectTransform>().stretch();
  return o;
}

engine::GameObject& node(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos,
                         glm::vec2 size) {
  auto& o = parent.runtime().createObject(std::move(name), &parent.transform());
  o.addComponent<engine::RectTransform>().at(anchor, pos, size);
  return o;
}

engine::GameObject& fill(engine::GameObject& parent, std::string name) {
  auto& o = parent.runtime().createObject(std::move(name), &parent.transform());
  o.addComponent<engine::RectTransform>().stretch();
  return o;
}

engine::Image& image(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                     glm::vec4 color, std::string sprite) {
  auto& img = node(parent, std::move(name), anchor, pos, size).addComponent<engine::Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  return img;
}

engine::Image& fillImage(engine::GameObject& parent, std::string name, glm::vec4 color, std::string sprite) {
  auto& img = fill(parent, std::move(name)).addComponent<engine::Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  return img;
}

engine::Text& text(engine::GameObject& parent, std::string name, std::string s, glm::vec2 anchor, glm::vec2 pos,
                   glm::vec2 size, float fontSize, glm::vec4 color, engine::TextAlign align) {
  auto& t = node(parent, std::move(name), anchor, pos, size).addComponent<engine::Text>();
  t.text = std::move(s);
  t.fontSize = fontSize;
  t.color = color;
  t.align = align;
  return t;
}

engine::Button& button(engine::GameObject& parent, std::string name, std::string label, glm::vec2 anchor, glm::vec2 pos,
                       glm::vec2 size, glm::vec4 color, std::function<void(engine::Button&)> onClick,
                       std::string sprite) {
  // Built before `name` is moved into image(), which leaves it unspecified.
  std::string labelName = name + "Label";
  auto& img = image(parent, std::move(name), anchor, pos, size, color, std::move(sprite));
  auto& b = img.gameObject().addComponent<engine::Button>();
  b.targetGraphic = engine::handleTo(&img);
  b.normalColor = color;
  // The alpha factor is 1, so a translucent button stays just as see-through while pressed.
  b.pressedColor = color * glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
  if (onClick) b.addListener(std::move(onClick));
  // Plates get a soft top highlight; icon buttons stay clean.
  const std::string& sp = img.sprite;
  if (sp.empty() || sp == "rounded" || sp == "rounded_small" || sp == "pill") {
    // The gloss takes 42% of the height, at most 40: a button 80 tall gets 33.6, one 100 tall gets
    // 40.
    const float gh = std::min(size.y * 0.42f, 40.0f);
    deco(img.gameObject(), labelName + "Gloss", Top, {0, -5 - gh * 0.5f}, {size.x - 10, gh}, {1, 1, 1, 0.12f},
         sp.empty() ? "rounded_small" : sp);
  }
  // An empty label adds no Text at all. Otherwise the font starts at 45% of the height, at most
  // 34: a button 60 tall starts at 27 and may shrink to 14.
  if (!label.empty()) {
    // Best fit: a long label shrinks on one line rather than breaking a word.
    auto& t = text(img.gameObject(), labelName, std::move(label), Center, {0, 0}, {size.x - 18, size.y},
                   std::min(34.0f, size.y * 0.45f));
    t.bold = true;
    t.bestFit = true;
    t.minFontSize = 14;
  }
  return b;
}

engine::Image& deco(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                    glm::vec4 color, std::string sprite) {
  auto& img = image(parent, std::move(name), anchor, pos, size, color, std::move(sprite));
  // Decoration must not catch touches, or a gloss or icon lying over a button would take its
  // press.
  img.raycastTarget = false;
  return img;
}

engine::Image& band(engine::GameObject& parent, std::string name, bool top, float offset, float height, glm::vec4 color,
                    std::string sprite) {
  auto& img = deco(parent, std::move(name), top ? Top : Bottom, {0, top ? -offset : offset}, {0, height}, color,
                   std::move(sprite));
  auto* rt = img.gameObject().getComponent<engine::RectTransform>();
  // Anchoring to both sides stretches the band across its parent, which is why deco() was given
  // width 0.
  rt->anchorMin.x = 0;
  rt->anchorMax.x = 1;
  // The pivot sits on the edge nearest the parent's, so `offset` is the gap between them: at the
  // top, offset 20 and height 100 cover 20 to 120 below the parent's edge.
  rt->pivot = {0.5f, top ? 1.0f : 0.0f};
  return img;
}

engine::Button& iconButton(engine::GameObject& parent, std::string name, std::string icon, glm::vec2 anchor,
                           glm::vec2 pos, glm::vec2 size, glm::vec4 color, std::function<void(engine::Button&)> onClick,
                           bool round) {
  std::string iconName = name + "Icon";
  auto& b =
      button(parent, std::move(name), "", anchor, pos, size, color, std::move(onClick), round ? "circle" : "rounded");
  // button() adds its gloss to "rounded" but not to "circle", so the round kind gets one here.
  if (round)
    deco(b.gameObject(), iconName + "Gloss", Top, {0, -size.y * 0.27f}, {size.x * 0.52f, size.y * 0.24f},
         {1, 1, 1, 0.16f}, "pill");
  auto& i = deco(b.gameObject(), std::move(iconName), Center, {0, 0}, size * 0.52f, Colors::white, std::move(icon));
  i.preserveAspect = true;
  return b;
}

// Checks direct children for an exact name: button "Play" needs a child "PlayLabel", and
// "PlayLabelGloss" does not match. Renaming the button's object breaks the lookup. Null for a
// button made without a label, such as an icon button.
engine::Text* labelOf(engine::Button& b) {
  const std::string want = b.gameObject().name() + "Label";
  for (engine::Transform* ch : b.gameObject().transform().children())
    if (ch->gameObject().name() == want) return ch->gameObject().getComponent<engine::Text>();
  return nullptr;
}

engine::Text& shadowedText(engine::GameObject& parent, std::string name, std::string s, glm::vec2 anchor, glm::vec2 pos,
                           glm::vec2 size, float fontSize, glm::vec4 color, float drop) {
  // The shadow gets copies because the front text moves from `name` and `s`. Only the front text
  // is returned, so changing its words later leaves the shadow's as they were.
  auto& sh = text(parent, name + "Shadow", s, anchor, pos + glm::vec2(0, -drop), size, fontSize, {0, 0, 0, 0.45f});
  sh.bold = true;
  auto& t = text(parent, std::move(name), std::move(s), anchor, pos, size, fontSize, color);
  t.bold = true;
  return t;
}

engine::Image& bar(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                   glm::vec4 track, glm::vec4 color, float fillAmount) {
  // The track is the parent and keeps the full length; the returned image is the filled part, so a
  // caller moves the bar through its fillAmount.
  auto& back = image(parent, name + "Track", anchor, pos, size, track, "pill");
  auto& front = fillImage(back.gameObject(), std::move(name), color, "pill");
  front.fillMethod = engine::FillMethod::Horizontal;
  front.fillAmount = fillAmount;
  return front;
}

}  // namespace game::ui
