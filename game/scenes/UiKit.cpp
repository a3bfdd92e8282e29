/*
 * Makes UI objects in layers. node and fill create a child with a placed or a stretched
 * RectTransform, image, fillImage and text put a graphic on such a child, and button and bar
 * combine those. The functions return references to what they made, so a caller can set more
 * fields or parent further children to it. Children are created through their parent's runtime, so
 * only canvas is passed one.
 */
#include "game/scenes/UiKit.h"

namespace game::ui {

engine::GameObject& canvas(engine::Runtime& rt, std::string name, int sortOrder) {
  auto& o = rt.createObject(std::move(name));
  o.addComponent<engine::Canvas>().sortOrder = sortOrder;
  o.addComponent<engine::RectTransform>().stretch();
  return o;
}

engine::GameObject& node(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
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
  // Built before name is moved into image below, since a moved-from string has no dependable
  // content.
  std::string labelName = name + "Label";
  auto& img = image(parent, std::move(name), anchor, pos, size, color, std::move(sprite));
  auto& b = img.gameObject().addComponent<engine::Button>();
  b.targetGraphic = engine::handleTo(&img);
  b.normalColor = color;
  // Darkens the colour by a quarter and keeps alpha: a channel of 0.8 becomes 0.6, and a
  // translucent button stays as translucent when pressed.
  b.pressedColor = color * glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
  // An empty std::function is not registered, because calling one would throw
  // std::bad_function_call.
  if (onClick) b.addListener(std::move(onClick));
  if (!label.empty()) {
    // The font is 45 percent of the button's height, capped at 34: a height of 68 gives 30.6,
    // while 96 would give 43.2 and gets 34.
    auto& t = text(img.gameObject(), labelName, std::move(label), Center, {0, 0}, size, std::min(34.0f, size.y * 0.45f));
    t.bold = true;
  }
  return b;
}

engine::Image& bar(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                   glm::vec4 track, glm::vec4 color, float fillAmount) {
  // name is still needed for the front image, so the track's name is composed before the move on
  // the next line.
  auto& back = image(parent, name + "Track", anchor, pos, size, track);
  auto& front = fillImage(back.gameObject(), std::move(name), color);
  front.fillMethod = engine::FillMethod::Horizontal;
  front.fillAmount = fillAmount;
  return front;
}

}  // namespace game::ui
