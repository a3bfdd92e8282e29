// The "ModeSelection" scene: totals, three mode cards (GT racing, impossible
// stunts, free drive), the back button, the tutorial hint and the overlay.
#include "game/flow/SceneNames.h"
#include "game/menus/modeselection.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"

namespace game {

namespace {
using namespace ui;

// Each card's picture: a hero icon on a glow, with a smaller companion icon beside it.
struct Card {
  // Serves as the button's object name, as the prefix of its parts' names and as the key that
  // picks the ramp and the click action. Renaming a card means changing those comparisons too.
  const char* name;
  const char* title;
  const char* line;
  glm::vec4 color;
  // Horizontal offset from the canvas centre; cards are 360 wide, so steps of 400 leave gaps of
  // 40.
  float x;
  const char* hero;
  const char* side;
  const char* badge;
};

// One mode card: the picture, its title and line, and "PLAY".
void addModeCard(engine::GameObject& c, const Card& cd, const std::function<void(engine::Button&)>& onClick) {
  // Held as a std::string so that the suffixes below can be appended and the stunt test compares
  // text, not pointers.
  const std::string n = cd.name;
  // Sits 10 lower than the button and is 4 wider, so it shows as a shadow along the bottom with a
  // thin edge at the sides.
  deco(c, n + "Drop", Center, {cd.x, -40}, {364, 410}, {0, 0, 0, 0.35f}, "rounded");
  auto& b = button(c, cd.name, "", Center, {cd.x, -30}, {360, 410}, cd.color, onClick, "rounded");
  auto& g = b.gameObject();
  auto& art = image(g, n + "Art", Top, {0, -128}, {320, 220}, {0.0f, 0.0f, 0.05f, 0.28f}, "rounded");
  // The picture covers much of the card, which is itself the button; with this off, a press on the
  // picture still reaches it.
  art.raycastTarget = false;
  auto& a = art.gameObject();
  deco(a, n + "ArtGlow", Center, {0, 0}, {330, 240}, {1, 1, 1, 0.22f}, "glow");
  deco(a, n + "ArtRing", Center, {0, 0}, {190, 190}, {1, 1, 1, 0.16f}, "ring");
  // The stunt card's bolt leans over a ramp of stacked steps.
  if (n == "StuntMode")
    for (int k = 0; k < 4; ++k)
      deco(a, n + "ArtRamp" + std::to_string(k), BottomLeft, {70.0f + 26.0f * k, 24.0f + 9.0f * k},
           {52, 18.0f * (k + 1)}, {1, 1, 1, 0.14f + 0.04f * k}, "rounded_small");
  // The hero icon is laid down twice: this dark copy lies 4 to the right and 6 below the white one
  // (-8 against -2) and reads as its shadow.
  deco(a, n + "ArtShadow", Center, {4, -8}, {170, 170}, {0, 0, 0, 0.3f}, cd.hero).preserveAspect = true;
  deco(a, n + "ArtHero", Center, {0, -2}, {170, 170}, Colors::white, cd.hero).preserveAspect = true;
  deco(a, n + "ArtSide", BottomRight, {-46, 42}, {62, 62}, {1, 1, 1, 0.8f}, cd.side).preserveAspect = true;
  deco(a, n + "ArtBadge", TopLeft, {70, -26}, {116, 30}, {0, 0, 0, 0.35f}, "pill");
  text(a, n + "ArtBadgeText", cd.badge, TopLeft, {70, -26}, {104, 26}, 15, Colors::white).bold = true;
  auto& title = text(g, n + "Title", cd.title, Bottom, {0, 118}, {320, 50}, 34, Colors::white);
  // Titles differ a lot in length, so they may shrink from 34 down to 20 to stay within the 320
  // units.
  title.bold = true;
  title.bestFit = true;
  title.minFontSize = 20;
  auto& line = text(g, n + "Line", cd.line, Bottom, {0, 80}, {320, 30}, 21, {1, 1, 1, 0.85f});
  line.bestFit = true;
  line.minFontSize = 14;
  deco(g, n + "Go", Bottom, {0, 34}, {150, 40}, {0, 0, 0, 0.25f}, "pill");
  deco(g, n + "GoIcon", Bottom, {-36, 34}, {20, 20}, Colors::white, "play");
  text(g, n + "GoText", "PLAY", Bottom, {12, 34}, {80, 30}, 20, Colors::white).bold = true;
}

}  // namespace

// The controller is made first because the buttons' callbacks bind to it. The widgets it has to
// update are handed to it afterwards as handles, once they exist.
void buildModeSelectionScene(engine::Runtime& rt) {
  using namespace ui;
  using menukit::call;
  using Ctl = modeselection;
  auto& ctlObj = rt.createObject("modeselection");
  auto& ctl = ctlObj.addComponent<Ctl>();

  auto& c = canvas(rt, "ModeCanvas");
  fillImage(c, "Background", {0.1f, 0.13f, 0.22f, 1}, "gradient");
  deco(c, "BackgroundGlow", Center, {0, -20}, {1500, 700}, {0.3f, 0.45f, 1.0f, 0.16f}, "glow");
  band(c, "TopBar", true, 0, 100, {0.02f, 0.03f, 0.07f, 0.5f});
  auto totals = menukit::totalsBar(c, "Coins", "Score", "Stars", 120);
  // The controller gets these as a plain list, so their order (coins, score, stars) is the only
  // thing that tells them apart.
  ctl.upperlayerText = {engine::handleTo(totals.coins), engine::handleTo(totals.score), engine::handleTo(totals.stars)};
  iconButton(c, "Back", "back", TopLeft, {60, -50}, {68, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& m) { m.back(); }),
             false);
  shadowedText(c, "ModeTitle", "CHOOSE A MODE", Top, {0, -146}, {900, 70}, 52, Colors::accent);

  const Card cards[3] = {
      {"GTMode", "GT RACING", "15 circuits against the clock", Colors::blue, -400, "car", "trophy", "15 LEVELS"},
      {"StuntMode", "IMPOSSIBLE STUNTS", "15 tracks in the sky", Colors::red, 0, "lightning", "car", "15 LEVELS"},
      {"FreeMode", "FREE DRIVE", "open map, gift boxes", Colors::green, 400, "gift", "car", "NO LIMITS"},
  };
  // The card data lives only for this call; the callbacks capture the controller's handle and
  // nothing from the card, so they can outlast it.
  for (const Card& cd : cards) {
    std::function<void(engine::Button&)> onClick;
    // The string_view makes this a comparison of characters; == on the bare pointers would compare
    // addresses. A name that matches neither test falls through to free drive, so a new card needs
    // its own branch.
    if (std::string_view(cd.name) == "GTMode")
      onClick = call<Ctl>(ctl, [](Ctl& m) { m.SceneLoad(std::string(scenes::LevelSelction)); });
    else if (std::string_view(cd.name) == "StuntMode")
      onClick = call<Ctl>(ctl, [](Ctl& m) { m.SceneLoad(std::string(scenes::LevelSelctionImpossibe)); });
    else
      onClick = call<Ctl>(ctl, [](Ctl& m) { m.FreeMode(); });
    addModeCard(c, cd, onClick);
  }

  // Under the GT card: above it the hint would hide the title and the back button.
  ctl.Tutstates =
      menukit::hint(c, "Tutstates", "Pick GT RACING for your first race.", Bottom, {-380, 60}, "", {}).handle();

  auto overlay = menukit::loadingOverlay(c, "loading", false);
  // The overlay comes back active and has to be hidden here, or it would cover the mode cards from
  // the start. The bar is emptied so that loading begins from zero.
  overlay.bar->fillAmount = 0.0f;
  overlay.root->setActive(false);
  ctl.loading = overlay.root->handle();
  ctl.loadingfill = engine::handleTo(overlay.bar);
}

}  // namespace game
