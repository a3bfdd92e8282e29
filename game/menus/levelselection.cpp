/*
 * Runs a level selection screen: shows which tiles are open and how many stars each has, then
 * loads the tapped level after a delay. start() takes the mode from the scene's name, fills in
 * missing saved values, and only then draws totals, tiles, strip and stars from them. The two
 * level clicks share one delayed call named LoadLevel, so a pending load blocks a second one, and
 * backBtn() cancels it. A tap on a locked tile goes to the notice with a reason instead.
 */
#include "game/menus/levelselection.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/AdManager.h"
#include "game/flow/SceneNames.h"
#include "game/menus/Tutorial.h"
#include "game/state/Keys.h"
#include "game/state/LevelStripPositions.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
engine::StaticReset resetSelected([] { levelselection::selectedLevel = 0; });

constexpr double kHintDelay = 0.7;
constexpr double kLoadDelay = 3.0;
constexpr float kFillPerSecond = 0.2f;

// The saved keys of one mode, held by reference, so the keys have to outlive this record.
struct ModeKeys {
  const PrefKey<int32_t>& selected;
  const PrefKey<int32_t>& unlock;
  const PrefKey<float>& strip;
  const KeyFamily<int32_t>& stars;
};
// The one place that maps a mode to its keys; selection, unlocks, strip and stars have to come
// from the same set, or the two modes would mix their progress.
ModeKeys modeKeys(bool stunt) {
  if (stunt) return {keys::SelectedLevel1, keys::Unlock1, keys::ContainerPos1, keys::LevelIMP};
  return {keys::SelectedLevel, keys::Unlock, keys::ContainerPos, keys::LevelStar};
}
}  // namespace

// Reads the name start() stored, so it answers false until start() has set it.
bool levelselection::stuntMode() const { return LevelActive == scenes::LevelSelctionImpossibe; }

bool levelselection::playable(int index) const {
  if (index < 0 || index >= kLevels) return false;
  // The list may be shorter than the levels; an index past its end counts as not refused.
  if (std::size_t(index) < refused.size() && refused[std::size_t(index)]) return false;
  // The unlock key holds the highest open index, not a count: 0 opens the first level alone, 3
  // opens indices 0 to 3.
  return index <= prefs(runtime()).get(modeKeys(stuntMode()).unlock);
}

namespace {

// Every field the scene builder sets, so a builder that forgets one is named at once.
void checkFields(levelselection& l) {
  constexpr int kLevels = levelselection::kLevels;
  refs::Check c("levelselection in \"" + l.LevelActive + "\"");
  c.list(l.levels, kLevels, "levels").list(l.locked, kLevels, "locked").list(l.upperlayerText, 3, "upperlayerText");
  c.one(l.loading, "loading")
      .one(l.loadingfill, "loadingfill")
      .one(l.container, "container")
      .one(l.Tutstates, "Tutstates");
  for (int n = 1; n <= kLevels; ++n) {
    std::string field = "_levelStar.levelStars_" + std::to_string(n);
    for (std::size_t k = 0; k < l._levelStar.level(n)->size(); ++k)
      if (!(*l._levelStar.level(n))[k]) c.fail("`" + field + "[" + std::to_string(k) + "]` is not set");
  }
}

// The keys' first values, for a save that has never been to a level selection.
void firstValues(Prefs& p) {
  // One key stands for its whole group here and below, so a save that has the selection but no
  // stars gets just the missing group.
  if (!p.has(keys::SelectedLevel)) {
    p.setFirst(keys::Unlock, 0);
    p.setFirst(keys::SelectedLevel, 0);
    p.setFirst(keys::Unlock1, 0);
    p.setFirst(keys::SelectedLevel1, 0);
  }
  if (!p.has(keys::ContainerPos)) {
    p.setFirst(keys::ContainerPos, 0.0f);
    p.setFirst(keys::ContainerPos1, 0.0f);
  }
  if (!p.has(keys::LevelStar(1)))
    for (int n = 1; n <= levelselection::kLevels; ++n) {
      p.setFirst(keys::LevelStar(n), 0);
      p.setFirst(keys::LevelIMP(n), 0);
    }
}

// Which tiles are open, and the player's own tiles' stars.
void showTiles(levelselection& l, Prefs& p) {
  for (int i = 0; i < levelselection::kLevels; ++i) {
    const bool open = l.playable(i);
    refs::showAt(l.locked, i, !open);
    if (auto* o = refs::at(l.levels, i))
      if (auto* b = o->getComponent<engine::Button>()) {
        // A locked tile still takes a tap (to say why); a swipe that starts on it moves the strip.
        b->interactable = open;
      }
  }
  const auto& userLevels = l.userLevels;
  for (std::size_t u = 0; u < userLevels.size(); ++u) {
    const bool open = userLevels[u] && userLevels[u]->def;
    refs::showAt(l.userLocked, int(u), !open);
    if (auto* o = refs::at(l.userTiles, int(u)))
      if (auto* b = o->getComponent<engine::Button>()) b->interactable = open;  // a refused one still says why
    // A refused level has no definition, so it counts 0 stars and all its star images are hidden.
    const int32_t s = open ? p.get(keys::UserLevelStar(userLevels[u]->id)) : 0;
    if (u < l.userStars.size())
      for (std::size_t j = 0; j < l.userStars[u].size(); ++j)
        if (auto* img = l.userStars[u][j].get()) img->gameObject().setActive(int(j) < s);
  }
}

void placeStrip(levelselection& l, Prefs& p, const ModeKeys& k) {
  constexpr int kLevels = levelselection::kLevels;
  const auto& userLevels = l.userLevels;
  // Back from one of the player's own levels: its page.
  int userTile = -1;
  // The player's own tiles follow the shipped ones in the count: the second has u = 1 and becomes
  // tile 16.
  if (auto* user = track::UserLevels::of(l.runtime()))
    for (std::size_t u = 0; u < userLevels.size(); ++u)
      if (userLevels[u] == user->chosen(l.stuntMode() ? track::Mode::Stunt : track::Mode::GT))
        userTile = kLevels + int(u);
  if (auto* strip = l.container.get()) {
    const float stored = p.get(k.strip);
    if (l.pageWidth > 0 && l.levelsPerPage > 0) {
      // The page of the level last played, or of the level "Next" has just opened when that lies further on.
      int level = levelForStripPosition(stored);
      // A selected level that is still locked or refused does not move the strip.
      if (l.playable(levelselection::selectedLevel)) level = std::max(level, levelselection::selectedLevel);
      if (userTile >= 0) level = userTile;
      // Whole division gives the page: with five levels a page, level 4 is on page 0, level 5 on
      // page 1 and tile 16 on page 3.
      const int page = level / l.levelsPerPage;
      strip->anchoredPosition = {-l.pageWidth * float(page), 0.0f};
      // Keeps the pager's own page number in step with the offset just set.
      if (auto* pg = l.pager.get()) pg->showPage(page);
    } else {
      strip->anchoredPosition = {stored, 0.0f};
    }
  }
}

}  // namespace

void levelselection::start() {
  // Has to come first: stuntMode() compares this name, and the keys, locks and strip below depend
  // on it.
  LevelActive = runtime().activeSceneName();
  checkFields(*this);

  auto* ads = Tessiro::AdManager::Instance();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBanner();
    ads->HideBrisaBannerRectangle();
  }
  ads->ShowBanner02();

  Prefs p = prefs(runtime());
  // Must run before the reads below, so a new save already has its values.
  firstValues(p);
  const int32_t totals[3] = {p.get(keys::earn), p.get(keys::Score), p.get(keys::TotalStars)};
  for (int i = 0; i < 3; ++i)
    if (auto* t = refs::at(upperlayerText, i)) t->text = std::to_string(totals[i]);

  const ModeKeys k = modeKeys(stuntMode());
  // Each visit overwrites the saved selection with the preselected index; levelClick() later
  // stores the one tapped.
  p.set(k.selected, selectedLevel);
  showTiles(*this, p);
  placeStrip(*this, p, k);
  for (int n = 1; n <= kLevels; ++n) {
    const int32_t s = p.get(k.stars(n));
    const Stars::List& imgs = *_levelStar.level(n);
    // The first s images show: with 2 stars, images 0 and 1 are on and image 2 is off.
    for (int j = 0; j < int(imgs.size()); ++j)
      if (auto* img = imgs[std::size_t(j)].get()) img->gameObject().setActive(j < s);
  }

  invoke("TutState", kHintDelay, [this] {
    // Shows the hint at state 5 alone and moves on to 6 at once, so a later visit does not show it
    // again. The level clicks hide it at state 6.
    if (tutorial::at(runtime(), 5)) {
      refs::show(Tutstates);
      tutorial::store(runtime(), 6);
    }
  });
}

void levelselection::update() {
  if (auto* f = loadingfill.get()) f->setFill(f->fillAmount + time().deltaTime * kFillPerSecond);
}

void levelselection::levelClick(int number) {
  if (number < 0 || number >= kLevels) {
    engine::logError("levelselection: level index ", number, " is outside 0..14; ignored");
    return;
  }
  // One level per visit: a second press during the overlay would queue a second load.
  if (isInvoking("LoadLevel")) return;
  if (!playable(number)) return;  // a locked level stays locked whoever asks
  const ModeKeys k = modeKeys(stuntMode());
  if (tutorial::at(runtime(), 6)) refs::hide(Tutstates);
  refs::show(loading);
  prefs(runtime()).set(k.selected, number);
  // A shipped level takes the place of any earlier choice of the player's own.
  if (auto* user = track::UserLevels::of(runtime())) user->choose(nullptr);
  // The delayed call keeps only a view of the name, so the text behind it has to live until the
  // load runs.
  const std::string_view target = stuntMode() ? scenes::ImpossibleStunts : scenes::LevelsScene;
  invoke("LoadLevel", kLoadDelay, [this, target] { runtime().loadScene(target); });
}

void levelselection::userLevelClick(int k) {
  if (k < 0 || k >= int(userLevels.size()) || isInvoking("LoadLevel")) return;
  const track::UserLevel* level = userLevels[std::size_t(k)];
  auto* user = track::UserLevels::of(runtime());
  // Nothing is shown or chosen until the level, its definition and the service are all there.
  if (!level || !level->def || !user) return;  // a refused file stays locked
  if (tutorial::at(runtime(), 6)) refs::hide(Tutstates);
  refs::show(loading);
  // The shipped levels' keys stay as they are: the choice lives for this run of the app only.
  user->choose(level);
  const std::string_view target = stuntMode() ? scenes::ImpossibleStunts : scenes::LevelsScene;
  invoke("LoadLevel", kLoadDelay, [this, target] { runtime().loadScene(target); });
}

// Takes an index from 0 but names levels from 1, so index 7 gives "Finish level 7 to open level
// 8". A refused file is tested first, because finishing another level would not open it.
std::string levelselection::lockedReason(int number) const {
  if (number >= 0 && number < int(refused.size()) && refused[std::size_t(number)])
    return "Level " + std::to_string(number + 1) + " cannot be loaded: its file has a fault";
  // The next level opens when the highest open one is finished.
  return "Finish level " + std::to_string(number) + " to open level " + std::to_string(number + 1);
}

void levelselection::lockedClick(int number) {
  // An open tile has no reason to give, so it is left alone.
  if (number < 0 || number >= kLevels || playable(number)) return;
  auto* notice = lockNotice.get();
  auto* tile = refs::at(levels, number);
  if (notice && tile) notice->tell(*tile, lockedReason(number));
}

void levelselection::userLockedClick(int k) {
  if (k < 0 || k >= int(userLevels.size()) || !userLevels[std::size_t(k)]) return;
  const track::UserLevel& l = *userLevels[std::size_t(k)];
  auto* notice = lockNotice.get();
  auto* tile = refs::at(userTiles, k);
  // Only a level without a definition has a refusal to tell.
  if (notice && tile && !l.def) notice->tell(*tile, l.id + " is refused: " + l.refusal);
}

void levelselection::backBtn() {
  // Drops a pending level load, so it cannot fire after the way back was chosen.
  cancelInvoke("LoadLevel");
  runtime().loadScene(scenes::Main);
}

}  // namespace game
