/*
 * Builds a corner group with a heading and a row of link buttons taken from the services settings.
 * Openlink receives the addresses and opens them, while MarketingIconScript receives the heading
 * and each button in one list, so they are handled together.
 */
#include "game/scenes/CrossPromotionKit.h"

#include <string>

#include "game/scenes/MenuKit.h"
#include "game/services/MarketingIconScript.h"
#include "game/services/Openlink.h"
#include "game/services/ServicesSettings.h"
#include "game/ui/UiKit.h"

namespace game::scenes {

engine::GameObject& crossPromotion(engine::GameObject& parent) {
  using namespace ui;
  const auto& titles = servicesSettings(parent.runtime()).crossPromotion;
  auto& root = node(parent, "MoreGames", BottomRight, {-168, 84}, {300, 150});
  auto& links = root.addComponent<Openlink>();
  auto& icons = root.addComponent<MarketingIconScript>();

  auto& heading = text(root, "MoreGamesLabel", "MORE GAMES", Top, {0, -14}, {300, 26}, 18, {1, 1, 1, 0.85f});
  heading.bold = true;
  icons.marketingICONS.push_back(heading.gameObject().handle());

  static constexpr const char* kIcons[] = {"car", "wheel", "nitro"};
  static constexpr glm::vec4 kPlates[] = {{0.93f, 0.42f, 0.12f, 1}, {0.55f, 0.3f, 0.85f, 1}, {0.1f, 0.62f, 0.6f, 1}};
  // Each link has its own method, so the button's index picks one from this table.
  void (Openlink::*open[])() = {&Openlink::OpenLink1, &Openlink::OpenLink2, &Openlink::OpenLink3};
  // Stops at the shorter list. The icon, plate and method tables hold three entries, so
  // links.links must not be longer than that unless they grow too.
  for (std::size_t i = 0; i < titles.size() && i < links.links.size(); ++i) {
    links.links[i] = titles[i].url;
    // Copied for the handler, since the table is local to this call.
    auto fn = open[i];
    auto& b = iconButton(root, "PromoGame" + std::to_string(i + 1), kIcons[i], Bottom, {-98.0f + 98.0f * float(i), 40},
                         {76, 76}, kPlates[i], menukit::call<Openlink>(links, [fn](Openlink& l) { (l.*fn)(); }));
    icons.marketingICONS.push_back(b.gameObject().handle());
  }
  return root;
}

}  // namespace game::scenes
