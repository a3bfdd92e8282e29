// Small helpers the scene builders use to lay out UI objects: a canvas, plain
// rectangles, images, texts and buttons, each a named object with its
// RectTransform. They only build; behaviours find and drive what they build.
#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace game::ui {

// Anchor points of the parent rectangle.
inline constexpr glm::vec2 Center{0.5f, 0.5f}, Top{0.5f, 1.0f}, Bottom{0.5f, 0.0f}, Left{0.0f, 0.5f}, Right{1.0f, 0.5f},
    TopLeft{0.0f, 1.0f}, TopRight{1.0f, 1.0f}, BottomLeft{0.0f, 0.0f}, BottomRight{1.0f, 0.0f};

struct Colors {
  static constexpr glm::vec4 white{1, 1, 1, 1}, black{0, 0, 0, 1}, shade{0, 0, 0, 0.6f},
      panel{0.09f, 0.11f, 0.17f, 0.97f}, accent{1.0f, 0.62f, 0.08f, 1}, green{0.16f, 0.72f, 0.32f, 1},
      red{0.88f, 0.24f, 0.24f, 1}, blue{0.17f, 0.48f, 0.93f, 1}, gold{1.0f, 0.82f, 0.2f, 1}, grey{0.5f, 0.5f, 0.55f, 1},
      clear{0, 0, 0, 0},
      // Second-level text, card faces inside panels, the dark ink on light cards, the screens' backdrop.
      dim{0.72f, 0.77f, 0.88f, 1}, card{0.15f, 0.18f, 0.26f, 1}, ink{0.1f, 0.1f, 0.14f, 1},
      night{0.05f, 0.07f, 0.12f, 1}, track{0.05f, 0.06f, 0.1f, 0.9f};
};

engine::GameObject& canvas(engine::Runtime& rt, std::string name, int sortOrder = 0);
// A named, empty rectangle (a group or panel root).
engine::GameObject& node(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size);
// A rectangle stretched over the whole parent.
engine::GameObject& fill(engine::GameObject& parent, std::string name);
engine::Image& image(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                     glm::vec4 color, std::string sprite = "");
engine::Image& fillImage(engine::GameObject& parent, std::string name, glm::vec4 color, std::string sprite = "");
engine::Text& text(engine::GameObject& parent, std::string name, std::string s, glm::vec2 anchor, glm::vec2 pos,
                   glm::vec2 size, float fontSize, glm::vec4 color = Colors::white,
                   engine::TextAlign align = engine::TextAlign::Center);
// A button with a background image and an optional label child named "<name>Label".
engine::Button& button(engine::GameObject& parent, std::string name, std::string label, glm::vec2 anchor, glm::vec2 pos,
                       glm::vec2 size, glm::vec4 color, std::function<void(engine::Button&)> onClick = {},
                       std::string sprite = "");
// A decoration: an image that never takes presses, so it cannot shadow a control or the 3D drag.
engine::Image& deco(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                    glm::vec4 color, std::string sprite = "");
// A decoration spanning the parent's width at its top (top = true) or bottom edge.
engine::Image& band(engine::GameObject& parent, std::string name, bool top, float offset, float height, glm::vec4 color,
                    std::string sprite = "");
// A button drawn as a coloured plate (circle or rounded) with a white icon on it, named "<name>Icon".
engine::Button& iconButton(engine::GameObject& parent, std::string name, std::string icon, glm::vec2 anchor,
                           glm::vec2 pos, glm::vec2 size, glm::vec4 color, std::function<void(engine::Button&)> onClick,
                           bool round = true);
// The label child a button() made, or null.
engine::Text* labelOf(engine::Button& b);
// A text with a soft dark copy behind it (named "<name>Shadow"), for titles over the 3D view.
engine::Text& shadowedText(engine::GameObject& parent, std::string name, std::string s, glm::vec2 anchor, glm::vec2 pos,
                           glm::vec2 size, float fontSize, glm::vec4 color, float drop = 4.0f);
// A horizontal fill bar: a track image and the filling image on top (returned).
engine::Image& bar(engine::GameObject& parent, std::string name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                   glm::vec4 track, glm::vec4 color, float fill = 0.0f);

}  // namespace game::ui
