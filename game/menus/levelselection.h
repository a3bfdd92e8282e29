// Controller of both level selection scenes ("LevelSelction" for GT racing,
// "LevelSelctionImpossibe" for impossible stunts; told apart by the running
// scene's name): level locks from the unlock key, stars from the star keys,
// the strip position, first-visit keys, and the chosen level's 3 s loading
// overlay. The scene builder creates the objects and sets the fields.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/menus/LockedTileNotice.h"
#include "game/menus/PagedStrip.h"
#include "game/menus/Stars.h"
#include "game/track/UserLevels.h"

namespace game {

class levelselection : public engine::Behaviour {
 public:
  static constexpr int kLevels = 15;

  Stars _levelStar;
  std::vector<engine::Handle<engine::GameObject>> levels;    // level buttons, index 0..14
  std::vector<engine::Handle<engine::GameObject>> locked;    // lock signs, same index
  std::vector<engine::Handle<engine::Text>> upperlayerText;  // coins, score, stars
  engine::Handle<engine::GameObject> loading;
  engine::Handle<engine::Image> loadingfill;
  engine::Handle<engine::RectTransform> container;  // the scrolling strip of level buttons
  std::string LevelActive;                          // the scene running when this started
  engine::Handle<engine::GameObject> Tutstates;     // the level-selection hint
  // Levels whose file the level check refuses (index 0..14; missing entries are
  // fine): shown locked and not pressable whatever the unlock key says, so a
  // broken file never reaches the level scene from here.
  std::vector<bool> refused;
  // The strip's own layout: a stored offset is shown as the page of the level it stands for.
  float pageWidth = 0.0f;  // 0: the stored offset is used as it stands
  int levelsPerPage = 5;
  engine::Handle<PagedStrip> pager;             // the strip's pages, when it has them
  engine::Handle<LockedTileNotice> lockNotice;  // says why a locked tile stays shut

  // The player's own levels of this mode, after the shipped fifteen: their tiles (buttons), lock
  // covers and star images, by position in `userLevels`. Always open unless the file was refused.
  std::vector<const track::UserLevel*> userLevels;
  std::vector<engine::Handle<engine::GameObject>> userTiles, userLocked;
  std::vector<Stars::List> userStars;

  // The level index to preselect on the next visit; written by a level's
  // "Next" and "CivicYes". Lives for the whole run of the app.
  static inline int selectedLevel = 0;

  void levelClick(int number);
  // A tap on a locked tile: it shakes and the line says what opens it.
  void lockedClick(int number);
  std::string lockedReason(int number) const;
  void userLevelClick(int k);   // the k-th of `userLevels`
  void userLockedClick(int k);  // a tap on a refused one: the reason, as for a locked shipped tile
  void backBtn();

  bool stuntMode() const;
  bool playable(int index) const;  // unlocked and not refused

  void start() override;
  void update() override;
};

}  // namespace game
