// Pieces the menu scene builders share: the totals bar, a modal panel, a
// loading overlay, a tutorial hint, and binding a control to an operation of
// a controller through a weak handle (so a control never calls a gone one).
#pragma once
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/ui/UiKit.h"

namespace game::menukit {

template <class C>
std::function<void(engine::Button&)> call(C& controller, std::function<void(C&)> fn) {
  engine::Handle<C> h = engine::handleTo(&controller);
  return [h, fn = std::move(fn)](engine::Button&) {
    if (C* c = h.get()) fn(*c);
  };
}
template <class C>
std::function<void(engine::Button&)> dispatch(C& controller) {
  engine::Handle<C> h = engine::handleTo(&controller);
  return [h](engine::Button& b) {
    if (C* c = h.get()) c->ButtonClick(b);
  };
}
struct Totals {
  engine::Text* coins;
  engine::Text* score;
  engine::Text* stars;
};
// Three pills along the top-left: coins, score, stars; the texts get the given names.
Totals totalsBar(engine::GameObject& parent, const std::string& coinsName, const std::string& scoreName,
                 const std::string& starsName, float x = 40.0f);

// A full-screen shade with a centred panel (returned as the panel); the root is `name`.
// With an icon, a round badge carrying it sits on the panel's top edge.
engine::GameObject& modal(engine::GameObject& parent, const std::string& name, glm::vec2 size, const std::string& title,
                          const std::string& icon = "");

struct Overlay {
  engine::GameObject* root;
  engine::Image* bar;
  engine::Text* percent;  // null when the overlay shows no percentage
};
Overlay loadingOverlay(engine::GameObject& parent, const std::string& name, bool withPercent);

// A tutorial hint: a card with a message near `pos`; with an OK button when okName is given.
engine::GameObject& hint(engine::GameObject& parent, const std::string& name, const std::string& message,
                         glm::vec2 anchor, glm::vec2 pos, const std::string& okName,
                         std::function<void(engine::Button&)> onOk);

// The car-locked badge of the garage and the showroom: on the right over the price, so the
// car itself stays in plain view; built hidden, named "_lock".
engine::GameObject& lockBadge(engine::GameObject& parent);

}  // namespace game::menukit
