// The one controller of the "Main" scene: the main view (totals, settings,
// exit, free coins, leaderboard and achievements), the tutorial's menu
// states, and the garage view's showroom (carousel, car-name strip, prices,
// purchases; MainMenuShowroom.cpp). The Main scene builder creates every
// object it names and sets these fields; the controller only shows, hides,
// reads and writes them. The upgrade view's texts are refreshed here
// (MainMenuUpgrades.cpp, all three in game/garage/); purchases are Upgrader's, paint is the picker's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/state/UpgradeTables.h"

namespace engine {
class AudioSource;
}

namespace game {

class MainMenuController : public engine::Behaviour {
 public:
  using Obj = engine::Handle<engine::GameObject>;
  using Objs = std::vector<Obj>;

  // The controller of the running main menu (gone with its scene).
  static MainMenuController* instance() { return instance_.get(); }

  int count = 0;  // car the garage shows

  // Main view.
  Obj MainBg, CarBg;
  Obj _settingPanel, _exitPanel, freeCoinsPanel;
  engine::Handle<engine::Slider> _musicSlider, _SoundSlider;
  Obj sound;       // carries the click's AudioSource
  Objs lowHigh;    // quality indicators for stored quality 0, 1, 2
  Objs TutStates;  // main-menu tutorial hints 0..8
  engine::Handle<engine::Text> coinsText, totalCoins, scoreText, totalCarSoretext, StarText, totalStarText;
  Obj property, disableonUpgrade, upgradeHide, upgradeBtn;
  Obj upgradeParent, upgradeParentPanel;
  Objs upgradePanel, colorPickerList;  // one per car
  Obj simpleExit, ExitUpgradePanel, ExitUpgradeMain;

  // Garage (showroom).
  Objs vehicalList, properties, CarsNames, highlighter;  // one per car
  // The four stat bars of each car's stat panel.
  std::vector<engine::Handle<engine::Image>> speedProperty, nitroProperty, accelProperty, strProperty;
  std::vector<std::string> price;     // coin price of each car, decimal text
  std::vector<std::string> CarStars;  // star prices of cars 2, 4, 7
  engine::Handle<engine::Text> priceText, CarStarText;
  engine::Handle<engine::Text> CarStarNeed;  // a star car's tile: the stars it needs in all and its coin price
  Obj priceLabel, CarStar, _lock;
  engine::Handle<engine::Image> nextbtn;
  std::string nextSprite, buySprite;  // the confirm button's faces
  Obj UnlockPanel, lockPanel;         // lockPanel holds the text object "Insufficient"
  // On the purchase confirmation: what the purchase takes. A star car shows only its
  // star price in the showroom, but the purchase takes its coin price too.
  engine::Handle<engine::Text> UnlockCostText;
  // On the lock panel, under the message: what the car takes against what the player has
  // (a star car's shown star price is less than the stars it needs).
  engine::Handle<engine::Text> LockDetailText;
  Obj loading;
  Obj CarParent, CarParentMover;
  float speed = 40.0f;  // carousel, units per second
  float _carParentPosChanger = 0.0f;
  engine::Handle<engine::RectTransform> carNameContainer;
  bool isbool = false;
  int earn = 0, star = 0;

  // Bound to the scene's controls.
  void ButtonClick(engine::Button& button);
  void StateOK();
  void MusicSlider();
  void SoundSlider();
  void quality();
  void quality1();
  void btnClickSound();
  void Back();
  void Achievement();
  void LeaderBoard();
  void Scene_Delay();

  void right(int index);
  void CarContainer_Mover(float z);
  void CointainerPos(float x);
  void BuyVehical();
  void UnlockYes();
  void UnlockNo();
  void LockOk();
  void TotalCoinsTextUpdate();
  void MainMenuCar_Setting();

  // Upgrade view (MainMenuUpgrades.cpp): range and price text of each stat, per car.
  using Texts = std::vector<engine::Handle<engine::Text>>;
  Texts speedText, nitroText, accelText, steeringText;
  Texts speedCoinsText, nitroCoinsText, accelCoinsText, steeringCoinsText;
  Obj upGradedPanel, lowBalancePanel;  // a purchase went through; not enough coins
  Texts& rangeTexts(Stat s);
  Texts& priceTexts(Stat s);
  std::vector<engine::Handle<engine::Image>>& statBars(Stat s);

  // Hooks of the upgrade view that the main menu runs.
  void UpgradCarPrefrenceSetting();
  void UpgradePanel_Text();

  void start() override;
  void update() override;

 private:
  void checkScene();
  void CarPreferenceSet();
  void QualitySetting();
  void applyQuality(int step);
  void volumes();
  void showTotals();
  void TutState();
  void UpgradeState();
  void upgradeTutorial();
  void showHint(int n, bool on = true);
  void playPressed();
  void upgradePressed();
  void closeUpgradeView();
  void placeCarousel(float z);
  void setFace(const std::string& sprite);
  void showLockPanel(const std::string& message, const std::string& detail);
  bool carIndexOk(int index, const char* operation) const;
  bool owned(int index) const;
  int starSlot(int index) const;  // 0..2 for star cars 2, 4, 7; -1 otherwise
  engine::AudioSource* clickSource() const;

  static inline engine::Handle<MainMenuController> instance_;
  // The balances last written into the six texts: a free-coin payout changes the
  // wallet while the menu stays on screen, and the texts follow it.
  int32_t shownEarn_ = 0, shownScore_ = 0, shownStars_ = 0;
};

}  // namespace game
