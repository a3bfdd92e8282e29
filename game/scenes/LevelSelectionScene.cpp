// Both level selection scenes ("LevelSelction" and "LevelSelctionImpossibe"):
// totals, a scrolling strip of fifteen level buttons with lock signs and
// three stars each, the back button, the tutorial hint and the overlay.
#include <functional>
#include <string>

#include "game/flow/SceneNames.h"
#include "game/menus/levelselection.h"
#include "game/race/LevelTrack.h"
#include "game/replay/GhostCar.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/PageDots.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/track/LevelFileVerdicts.h"
#include "game/track/UserLevels.h"

namespace game {

namespace {
// Words into lines of about `width` letters; a longer word has a line of its own.
std::string wrapped(const std::string& words, std::size_t width) {
  std::string out, word;
  std::size_t line = 0;
  for (std::size_t at = 0; at <= words.size(); ++at) {
    if (at < words.size() && words[at] != ' ') {
      word += words[at];
      continue;
    }
    if (word.empty()) continue;
    if (line > 0 && line + 1 + word.size() > width) {
      out += '\n';
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += word.size();
    word.clear();
  }
  return out;
}

using namespace ui;
using menukit::call;
using Ctl = levelselection;

// Five big buttons per page, the pages side by side; the strip scrolls sideways.
constexpr float kButton = 200, kGapX = 236, kPage = 1180;
constexpr int kPerPage = 5;

struct Strip {
  engine::GameObject* content;
  engine::RectTransform* rect;
  int pages;
};

struct Tile {
  engine::GameObject* button;
  engine::GameObject* lock;
  Stars::List stars;
};

// What one tile shows and does; `tag` ends every object name of it ("3" for "Level3").
struct TileSpec {
  int slot;
  std::string prefix, tag, name;
  glm::vec4 color;
  float best;
  std::function<void(Ctl&)> press, refusedPress;
};

// A level file the loader refuses keeps its button locked; each file is read once per run.
std::vector<std::string> shippedLevelNames(engine::Runtime& rt, Ctl& ctl, bool stunt) {
  const LevelFiles* files = rt.service<LevelFiles>();
  const auto assetDir = files ? files->assetDir : LevelFiles{}.assetDir;
  auto& verdicts = track::LevelFileVerdicts::of(rt);
  std::vector<std::string> names;
  for (int i = 0; i < Ctl::kLevels; ++i) {
    const auto file = track::levelFilePath(stunt ? track::Mode::Stunt : track::Mode::GT, i, assetDir);
    ctl.refused.push_back(!verdicts.refusal(file).empty());
    names.push_back(verdicts.name(file));
  }
  return names;
}

void titleAndTotals(engine::GameObject& c, Ctl& ctl, bool stunt, const glm::vec4& tile) {
  fillImage(c, "Background", stunt ? glm::vec4{0.2f, 0.08f, 0.12f, 1} : glm::vec4{0.09f, 0.13f, 0.24f, 1}, "gradient");
  deco(c, "BackgroundGlow", Center, {0, -40}, {1500, 700}, glm::vec4(glm::vec3(tile), 0.18f), "glow");
  band(c, "TopBar", true, 0, 100, {0.02f, 0.03f, 0.07f, 0.5f});
  auto totals = menukit::totalsBar(c, "Coins", "Score", "Stars", 120);
  ctl.upperlayerText = {engine::handleTo(totals.coins), engine::handleTo(totals.score), engine::handleTo(totals.stars)};
  shadowedText(c, "LevelTitle", stunt ? "IMPOSSIBLE STUNTS" : "GT RACING", Top, {0, -146}, {900, 70}, 52,
               Colors::accent);
  text(c, "LevelSubtitle", "SELECT A LEVEL", Top, {0, -196}, {600, 30}, 20, Colors::dim).bold = true;
}

Strip scrollingStrip(engine::GameObject& c, Ctl& ctl, int tiles) {
  const int pages = (tiles + kPerPage - 1) / kPerPage;
  auto& viewport = node(c, "LevelStrip", Center, {0, -60}, {1180, 460});
  // Clear but touchable, so a swipe between two level buttons still moves the strip.
  viewport.addComponent<engine::Image>().color = {0, 0, 0, 0};
  auto& strip = viewport.addComponent<engine::ScrollStrip>();
  auto& content = node(viewport, "container", Left, {0, 0}, {kPage * float(pages), 460});
  auto* rect = content.getComponent<engine::RectTransform>();
  // Pivot on the left edge, so a stored strip offset of 0 shows the first page.
  rect->pivot = {0.0f, 0.5f};
  strip.content = engine::handleTo(rect);
  strip.minOffset = -kPage * float(pages - 1);
  strip.maxOffset = 0;
  ctl.container = engine::handleTo(rect);
  ctl.pageWidth = kPage;
  ctl.levelsPerPage = kPerPage;
  auto& pager = viewport.addComponent<PagedStrip>();
  pager.content = engine::handleTo(rect);
  pager.pageWidth = kPage;
  pager.pages = pages;
  ctl.pager = engine::handleTo(&pager);
  return {&content, rect, pages};
}

// The lock cover over a tile: it does the dimming, so the tile under it stays solid.
engine::GameObject& lockCover(engine::GameObject& g, const TileSpec& t, const std::string& own) {
  auto& lock = image(g, (own.empty() ? "locked" : t.prefix + "Locked") + t.tag, Center, {0, 0}, {kButton, kButton},
                     {0.02f, 0.03f, 0.07f, 0.62f}, "rounded");
  lock.raycastTarget = false;
  deco(lock.gameObject(), own + "lockBadge" + t.tag, TopRight, {-32, -32}, {48, 48}, {0, 0, 0, 0.55f}, "circle");
  deco(lock.gameObject(), own + "lockIcon" + t.tag, TopRight, {-32, -32}, {26, 26}, {1, 1, 1, 0.9f}, "lock");
  return lock.gameObject();
}

Tile levelTile(engine::GameObject& content, Ctl& ctl, TileSpec t) {
  const int page = t.slot / kPerPage, col = t.slot % kPerPage;
  const std::string own = t.prefix == "Level" ? "" : "User";  // the shipped tiles keep their plain names
  const float x = kPage * float(page) + 118 + kGapX * float(col);
  deco(content, t.prefix + "Drop" + t.tag, Left, {x, 22}, {kButton + 4, kButton + 4}, {0, 0, 0, 0.35f}, "rounded");
  auto& b = button(content, t.prefix + t.tag, std::to_string(t.slot + 1), Left, {x, 30}, {kButton, kButton}, t.color,
                   call<Ctl>(ctl, std::move(t.press)), "rounded");
  // A locked tile stays solid; the lock cover on top of it does the dimming.
  b.disabledColor = {0.75f, 0.75f, 0.8f, 1};
  b.onRefused.push_back(call<Ctl>(ctl, std::move(t.refusedPress)));
  auto& g = b.gameObject();
  if (engine::Text* l = labelOf(b)) {
    l->fontSize = 84;
    l->gameObject().getComponent<engine::RectTransform>()->anchoredPosition.y = 22;
  }
  // The level's own name under its tile, so a player knows the place before going there.
  auto& label = text(g, t.prefix + "Name" + t.tag, t.name, Bottom, {0, -26}, {232, 30}, 20, Colors::white);
  label.bold = true;
  label.bestFit = !own.empty();  // a player's file may name its level at length
  // A finished level's best time over its tile.
  if (t.best > 0.0f)
    text(g, t.prefix + "Best" + t.tag, "BEST " + replay::clockText(t.best), Top, {0, 20}, {232, 28}, 20, Colors::gold)
        .raycastTarget = false;
  deco(g, t.prefix + "StarWell" + t.tag, Bottom, {0, 34}, {170, 46}, {0, 0, 0, 0.22f}, "pill");
  // Empty outlines sit behind the won stars, so every tile shows what there is to earn.
  for (int k = 0; k < 3; ++k)
    deco(g, own + "StarSlot" + t.tag + "_" + std::to_string(k), Bottom, {-50.0f + 50.0f * k, 34}, {40, 40},
         {1, 1, 1, 0.55f}, "star_outline");
  Tile out{&g, &lockCover(g, t, own), {}};
  for (int k = 0; k < 3; ++k) {
    auto& st = image(g, own + "Star" + t.tag + "_" + std::to_string(k), Bottom, {-50.0f + 50.0f * k, 34}, {40, 40},
                     Colors::gold, "star");
    st.raycastTarget = false;
    st.gameObject().setActive(false);
    out.stars.push_back(engine::handleTo(&st));
  }
  return out;
}

void shippedTiles(engine::Runtime& rt, const Strip& s, Ctl& ctl, bool stunt, const std::vector<std::string>& names,
                  const glm::vec4& tile) {
  for (int i = 0; i < Ctl::kLevels; ++i) {
    const int n = i + 1;
    const float best = prefs(rt).get((stunt ? keys::BestTimeIMP : keys::BestTime)(n));
    Tile t = levelTile(*s.content, ctl,
                       {i, "Level", std::to_string(n), names[std::size_t(i)], tile, best,
                        [i](Ctl& l) { l.levelClick(i); }, [i](Ctl& l) { l.lockedClick(i); }});
    ctl.levels.push_back(t.button->handle());
    ctl.locked.push_back(t.lock->handle());
    *ctl._levelStar.level(n) = std::move(t.stars);
  }
}

// A tile of the player's own shows its file's refusal on the lock cover, in a few short lines.
void userTiles(engine::Runtime& rt, const Strip& s, Ctl& ctl, bool stunt) {
  const glm::vec4 ownTile = stunt ? glm::vec4{0.55f, 0.2f, 0.6f, 1} : glm::vec4{0.1f, 0.5f, 0.45f, 1};
  for (int u = 0; u < int(ctl.userLevels.size()); ++u) {
    const track::UserLevel& l = *ctl.userLevels[std::size_t(u)];
    const std::string tag = std::to_string(u + 1);
    const float best = l.def ? prefs(rt).get(keys::UserBestTime(l.id)) : 0.0f;
    Tile t = levelTile(*s.content, ctl,
                       {Ctl::kLevels + u, "UserLevel", tag, l.name, ownTile, best, [u](Ctl& c) { c.userLevelClick(u); },
                        [u](Ctl& c) { c.userLockedClick(u); }});
    if (!l.refusal.empty()) {
      auto& why = text(*t.lock, "UserLevelReason" + tag, "REFUSED\n" + wrapped(l.refusal, 20), Center, {0, -4},
                       {184, 150}, 17, Colors::white);
      why.bestFit = true;
      why.minFontSize = 11;
    }
    ctl.userTiles.push_back(t.button->handle());
    ctl.userLocked.push_back(t.lock->handle());
    ctl.userStars.push_back(std::move(t.stars));
  }
}

void pageDots(engine::GameObject& c, const Strip& s) {
  auto& dotsRow = node(c, "PageDots", Bottom, {0, 92}, {200, 16});
  auto& dots = dotsRow.addComponent<PageDots>();
  dots.content = engine::handleTo(s.rect);
  dots.pageWidth = kPage;
  for (int p = 0; p < s.pages; ++p)
    dots.dots.push_back(engine::handleTo(&deco(dotsRow, "PageDot" + std::to_string(p), Center,
                                               {40.0f * (float(p) - float(s.pages - 1) / 2.0f), 0}, {14, 14},
                                               {1, 1, 1, 0.25f}, "pill")));
  deco(c, "PageHintLeft", Left, {34, -30}, {34, 34}, {1, 1, 1, 0.3f}, "chevron_left");
  deco(c, "PageHintRight", Right, {-34, -30}, {34, 34}, {1, 1, 1, 0.3f}, "chevron_right");
}

// What a tap on a locked tile says, between the tiles' names and the page dots.
void lockedNotice(engine::GameObject& c, engine::GameObject& ctlObj, Ctl& ctl) {
  auto& notice = image(c, "LockedNotice", Bottom, {0, 140}, {760, 46}, {0.02f, 0.03f, 0.07f, 0.8f}, "pill");
  notice.raycastTarget = false;
  auto& why = text(notice.gameObject(), "LockedNoticeText", "", Center, {0, 0}, {740, 40}, 24, Colors::gold);
  why.bold = true;
  why.raycastTarget = false;
  notice.gameObject().setActive(false);
  auto& tell = ctlObj.addComponent<LockedTileNotice>();
  tell.notice = notice.gameObject().handle();
  tell.noticeText = engine::handleTo(&why);
  ctl.lockNotice = engine::handleTo(&tell);
}

}  // namespace

void buildLevelSelectionScene(engine::Runtime& rt, std::string_view sceneName) {
  const bool stunt = sceneName == scenes::LevelSelctionImpossibe;
  auto& ctlObj = rt.createObject("levelselection");
  auto& ctl = ctlObj.addComponent<Ctl>();
  const std::vector<std::string> names = shippedLevelNames(rt, ctl, stunt);

  auto& c = canvas(rt, "LevelCanvas");
  const glm::vec4 tile = stunt ? Colors::red : Colors::blue;
  titleAndTotals(c, ctl, stunt, tile);

  // The player's own levels of this mode follow the shipped fifteen, on pages of their own.
  auto* userLevels = track::UserLevels::of(rt);
  if (userLevels) ctl.userLevels = userLevels->inMode(stunt ? track::Mode::Stunt : track::Mode::GT);
  const Strip strip = scrollingStrip(c, ctl, Ctl::kLevels + int(ctl.userLevels.size()));
  shippedTiles(rt, strip, ctl, stunt, names, tile);
  userTiles(rt, strip, ctl, stunt);
  pageDots(c, strip);
  lockedNotice(c, ctlObj, ctl);

  // Under the first page's buttons, clear of the title and the page dots.
  ctl.Tutstates =
      menukit::hint(c, "Tutstates", "Level 1 is open. Tap it to race!", Center, {-350, -200}, "", {}).handle();

  auto overlay = menukit::loadingOverlay(c, "loading", false);
  overlay.bar->fillAmount = 0.0f;
  overlay.root->setActive(false);
  ctl.loading = overlay.root->handle();
  ctl.loadingfill = engine::handleTo(overlay.bar);
  // Back still abandons the pending level load, so it is drawn over the loading overlay.
  iconButton(c, "Back", "back", TopLeft, {60, -50}, {68, 68}, Colors::blue, call<Ctl>(ctl, [](Ctl& l) { l.backBtn(); }),
             false);
}

}  // namespace game
