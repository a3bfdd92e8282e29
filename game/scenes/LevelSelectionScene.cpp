// Both level selection scenes ("LevelSelction" and "LevelSelctionImpossibe"):
// totals, a scrolling strip of fifteen level buttons with lock signs and
// three stars each, the back button, the tutorial hint and the overlay.
#include <string>

#include "game/flow/SceneNames.h"
#include "game/menus/levelselection.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"

namespace game {

void buildLevelSelectionScene(engine::Runtime& rt, std::string_view sceneName) {
  using namespace ui;
  using menukit::call;
  using Ctl = levelselection;
  const bool stunt = sceneName == scenes::LevelSelctionImpossibe;
  auto& ctlObj = rt.createObject("levelselection");
  auto& ctl = ctlObj.addComponent<Ctl>();

  auto& c = canvas(rt, "LevelCanvas");
  fillImage(c, "Background", stunt ? glm::vec4{0.12f, 0.05f, 0.08f, 1} : glm::vec4{0.05f, 0.08f, 0.14f, 1}, "gradient");
  auto totals = menukit::totalsBar(c, "Coins", "Score", "Stars", 120);
  ctl.upperlayerText = {engine::handleTo(totals.coins), engine::handleTo(totals.score), engine::handleTo(totals.stars)};
  button(c, "Back", "", TopLeft, {60, -50}, {72, 72}, Colors::blue, call<Ctl>(ctl, [](Ctl& l) { l.backBtn(); }), "back");
  text(c, "LevelTitle", stunt ? "IMPOSSIBLE STUNTS" : "GT RACING", Top, {0, -140}, {900, 70}, 56, Colors::accent).bold = true;

  // Five big buttons per page, three pages side by side; the strip scrolls sideways.
  constexpr float kButton = 200, kGapX = 236, kPage = 1180;
  auto& viewport = node(c, "LevelStrip", Center, {0, -60}, {1180, 460});
  auto& strip = viewport.addComponent<engine::ScrollStrip>();
  auto& content = node(viewport, "container", Left, {0, 0}, {kPage * 3, 460});
  auto* rect = content.getComponent<engine::RectTransform>();
  // Pivot on the left edge, so a stored strip offset of 0 shows the first page.
  rect->pivot = {0.0f, 0.5f};
  strip.content = engine::handleTo(rect);
  strip.minOffset = -kPage * 2;
  strip.maxOffset = 0;
  ctl.container = engine::handleTo(rect);

  for (int i = 0; i < Ctl::kLevels; ++i) {
    const int page = i / 5, col = i % 5;
    const int n = i + 1;
    const float x = kPage * float(page) + 118 + kGapX * float(col);
    auto& b = button(content, "Level" + std::to_string(n), std::to_string(n), Left, {x, 30}, {kButton, kButton},
                     stunt ? Colors::red : Colors::blue, call<Ctl>(ctl, [i](Ctl& l) { l.levelClick(i); }), "rounded");
    auto& g = b.gameObject();
    ctl.levels.push_back(g.handle());
    auto& lock = image(g, "locked" + std::to_string(n), Center, {0, 0}, {kButton, kButton}, {0, 0, 0, 0.65f}, "lock");
    lock.raycastTarget = false;
    ctl.locked.push_back(lock.gameObject().handle());
    Stars::List& stars = *ctl._levelStar.level(n);
    for (int k = 0; k < 3; ++k) {
      auto& s = image(g, "Star" + std::to_string(n) + "_" + std::to_string(k), Bottom, {-50.0f + 50.0f * k, -34}, {44, 44},
                      Colors::gold, "star");
      s.raycastTarget = false;
      s.gameObject().setActive(false);
      stars.push_back(engine::handleTo(&s));
    }
  }

  ctl.Tutstates = menukit::hint(c, "Tutstates", "Level 1 is open. Tap it to race!", Center, {-300, 200}, "", {}).handle();

  auto overlay = menukit::loadingOverlay(c, "loading", false);
  overlay.bar->fillAmount = 0.0f;
  overlay.root->setActive(false);
  ctl.loading = overlay.root->handle();
  ctl.loadingfill = engine::handleTo(overlay.bar);
}

}  // namespace game
