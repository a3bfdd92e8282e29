// The "ModeSelection" scene: totals, three mode cards (GT racing, impossible
// stunts, free drive), the back button, the tutorial hint and the overlay.
#include "game/flow/SceneNames.h"
#include "game/menus/modeselection.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"

namespace game {

void buildModeSelectionScene(engine::Runtime& rt) {
  using namespace ui;
  using menukit::call;
  using Ctl = modeselection;
  auto& ctlObj = rt.createObject("modeselection");
  auto& ctl = ctlObj.addComponent<Ctl>();

  auto& c = canvas(rt, "ModeCanvas");
  fillImage(c, "Background", {0.06f, 0.08f, 0.13f, 1}, "gradient");
  auto totals = menukit::totalsBar(c, "Coins", "Score", "Stars", 120);
  ctl.upperlayerText = {engine::handleTo(totals.coins), engine::handleTo(totals.score), engine::handleTo(totals.stars)};
  button(c, "Back", "", TopLeft, {60, -50}, {72, 72}, Colors::blue, call<Ctl>(ctl, [](Ctl& m) { m.back(); }), "back");
  text(c, "ModeTitle", "CHOOSE A MODE", Top, {0, -140}, {900, 70}, 56, Colors::accent).bold = true;

  struct Card {
    const char* name;
    const char* title;
    const char* line;
    glm::vec4 color;
    float x;
  };
  const Card cards[3] = {
      {"GTMode", "GT RACING", "15 circuits against the clock", Colors::blue, -400},
      {"StuntMode", "IMPOSSIBLE STUNTS", "15 tracks in the sky", Colors::red, 0},
      {"FreeMode", "FREE DRIVE", "open map, gift boxes", Colors::green, 400},
  };
  for (const Card& cd : cards) {
    std::function<void(engine::Button&)> onClick;
    if (std::string_view(cd.name) == "GTMode")
      onClick = call<Ctl>(ctl, [](Ctl& m) { m.SceneLoad(std::string(scenes::LevelSelction)); });
    else if (std::string_view(cd.name) == "StuntMode")
      onClick = call<Ctl>(ctl, [](Ctl& m) { m.SceneLoad(std::string(scenes::LevelSelctionImpossibe)); });
    else
      onClick = call<Ctl>(ctl, [](Ctl& m) { m.FreeMode(); });
    auto& b = button(c, cd.name, "", Center, {cd.x, -30}, {360, 400}, cd.color, onClick, "rounded");
    auto& g = b.gameObject();
    image(g, std::string(cd.name) + "Art", Top, {0, -130}, {300, 200}, {1, 1, 1, 0.18f}, "gradient").raycastTarget = false;
    text(g, std::string(cd.name) + "Title", cd.title, Bottom, {0, 110}, {340, 50}, 34, Colors::white).bold = true;
    text(g, std::string(cd.name) + "Line", cd.line, Bottom, {0, 60}, {340, 34}, 22, {0.9f, 0.92f, 1, 1});
  }

  ctl.Tutstates = menukit::hint(c, "Tutstates", "Pick GT RACING for your first race.", Center, {-400, 260}, "", {}).handle();

  auto overlay = menukit::loadingOverlay(c, "loading", false);
  overlay.bar->fillAmount = 0.0f;
  overlay.root->setActive(false);
  ctl.loading = overlay.root->handle();
  ctl.loadingfill = engine::handleTo(overlay.bar);
}

}  // namespace game
