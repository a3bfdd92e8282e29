// The level controller of "LevelsScene" and "ImpossibleStunts": places the chosen
// level and car, times the run, owns every panel of the level and pays the finish.
// The level scene builder creates every object it names; the car's triggers
// (playercontroller) tell it about the finish and crashes, it never watches the car.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Widgets.h"
#include "game/rewards/LevelRewardTarget.h"

namespace game {

// The counters of one run, owned by its controller: the pickups the car's triggers count and
// the coin reward they come to at the finish.
struct RunCounters {
  int32_t coinCollector = 0;
  int32_t coins = 0;
};

class GamePlayController : public engine::Behaviour, public LevelRewardTarget {
 public:
  static constexpr int kLevels = 15;
  static constexpr int kCars = 10;
  static constexpr bool isLevel(int n) { return n >= 0 && n < kLevels; }
  // Reward type the fail panel's "Revive" arms; 5 is the double claim.
  static constexpr int32_t kReviveRewardType = 6;

  // Scene references.
  std::vector<engine::Template> vehicals;                  // car templates by vehicle index
  std::vector<engine::Handle<engine::GameObject>> levels;  // level objects by level index
  std::vector<int> skyboxes;                               // sky presets to draw from
  std::function<void(int)> useSky;  // puts on the sky drawn with its fog and light (else the sky alone)
  engine::Handle<engine::GameObject> completePanel, onClaimActiveButtons, hideClaimButton;
  engine::Handle<engine::GameObject> failPanel, pausPanel, RevivePanel, rateusPanel, likePanel, CivicUnlockPanel;
  engine::Handle<engine::Text> coinsText, scoreText, StarText, levelNumber, levelCoins, timetext, totalScorShow,
      totalCoinsShow;
  std::vector<engine::Handle<engine::GameObject>> starsprite;  // 3
  std::vector<engine::Handle<engine::Text>> cliamText;         // 2
  std::vector<engine::Handle<engine::GameObject>> tutStates;   // 4 hint images
  engine::Handle<engine::GameObject> tildaybtn, steeringbtn, LRbtn;
  engine::ClipRef completesound, onClaimSound, scoreCountSound;
  engine::Handle<engine::GameObject> vrocCamera, FinishCamera, soundPlay, bg, upperBar, loading;
  engine::Handle<engine::Behaviour> completePanelAnimation;  // switched off in the result step
  engine::Handle<engine::Text> bestTimeText;                 // best time of the level beside the run time
  engine::Handle<engine::GameObject> drivingControls;        // "VrocCanvas": out of the way while a panel is up

  // The level and car of this run: read from the save once, by the scene builder, which refuses
  // to build a level scene for an index out of range.
  int playLevel = 0, playCar = 0;
  // Set by the builder when the run plays a level of the player's own folder: its file's name and
  // the level's name. Such a run keeps its stars and best time under that file's keys, and pays
  // nothing into the wallet, the score or the shipped levels' keys.
  std::string userLevel, userLevelName;

  // Run state.
  int32_t score = 0;
  int32_t star = 0, levelStar = 0;
  bool isWin = false;
  bool isScoreRound = false, isCoinsRound = false;
  bool istimerRuning = false;
  int32_t scoreCounter = 0, coinsCounter = 0;
  bool islevelComplete = true;
  int32_t addder = 0;
  engine::Handle<engine::GameObject> car;
  int32_t isLevelPaused = 0;
  float timer = 0.0f;
  int32_t CoinsStar = 0;

  RunCounters run;
  static GamePlayController* instance() { return instance_.get(); }

  // The level index this run plays (already checked to lie in 0..14) and the car index.
  int levelIndex() const { return level_; }
  int carIndex() const { return vehicle_; }
  bool stuntMode() const { return stunt_; }
  bool resultShown() const { return resultShown_; }
  // From a crash until a revive: the driving camera holds still instead of following the car down.
  bool crashed() const { return crashed_; }
  // The window lost the focus mid-run: the pause panel at once, without the overlay's 3 s.
  void pauseAtOnce();
  // Whether this run set a new best time (and which value was written).
  bool newBest() const { return newBest_; }

  void Complete();
  void Fail();
  void PanelButtonClick(engine::Button& button);
  void PanelButtonClick(const std::string& name);
  void TotalScoreAssign(int n);
  void TotalCoinsAssign(int n);
  void ShowClaimPanel();
  void HideCliamPanel();
  void CompletePanelDelay();
  void upperBarEnabler();
  void carControl();
  void levelSelectionContainerPos(int n);

  // LevelRewardTarget.
  bool claimPanelOpen() const override;
  void Claim2() override;
  void ReviveReward() override;

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  // The panel buttons by group; each is true when it knew the name.
  bool pauseButton(const std::string& name);
  bool resultButton(const std::string& name);
  bool askButton(const std::string& name);
  void advanceLevel();  // this mode's level key and the level selection's static, one up
  void placeCar();
  void pickSky();
  void btnClickSound();
  void Fail_Delay();
  void pauseStep();
  void showStar(int k);
  void writeBestTime();
  void completeUserLevel();
  void playOnce(const engine::ClipRef& clip);
  void setTimeScale(float s);
  void pauseAudio(bool paused);
  static inline engine::Handle<GamePlayController> instance_;
  int level_ = 0;
  int vehicle_ = 0;
  bool stunt_ = false;
  bool claimOpen_ = false;
  bool claimed_ = false;
  bool resultShown_ = false;
  bool crashed_ = false;
  bool newBest_ = false;
  int32_t walletBefore_ = 0;
};

// "m : ss" as the result panel shows a run time.
std::string formatRunTime(float seconds);
// The star band of a run time: 3 from 10 s to under 50 s, 2 to under 90 s, 1 from 90 s, 0 under 10 s.
int starBand(float seconds);
// The star bonus of the coin table for level n and band b (0 outside the table).
int32_t starBonus(int n, int band);
// The coin animation step of level n.
int32_t coinStep(int n);

}  // namespace game
