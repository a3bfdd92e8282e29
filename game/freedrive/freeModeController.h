// The controller of "FreeMode": spawns the selected car on the open map with
// unlimited nitro, runs the gift countdown, places a gift box at one of the
// gift places when it ends, pays a random reward when the car drives into it,
// and owns the notice, reward and pause panels and the steering-scheme
// buttons. The scene builder creates every object it names; the car's trigger
// handler (playercontroller) calls GiftReward.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Widgets.h"
#include "game/race/GiftReceiver.h"

namespace game {

class freeModeController : public engine::Behaviour, public GiftReceiver {
 public:
  // Scene references.
  std::vector<engine::Template> vehicals;  // car templates by vehicle index
  std::vector<int> skyboxes;               // sky presets to draw from
  std::function<void(int)> useSky;         // puts on the sky drawn with its fog and light (else the sky alone)
  engine::Template giftBox;
  std::vector<engine::Handle<engine::GameObject>> giftPos;  // the first three are used
  std::vector<float> giftApearTime;                         // seconds; the first three are used
  engine::Handle<engine::GameObject> girlPanel, rewardPanel, pausPanel;
  engine::Handle<engine::Text> TimerText, rewardText;
  std::vector<int32_t> coins, stars, scors;  // the first three of each are used
  engine::Handle<engine::GameObject> tildaybtn, steeringbtn, LRbtn;
  engine::Handle<engine::GameObject> vrocCamera;  // the chase camera, pointed at the car at start
  engine::Handle<engine::Text> speedText;         // the HUD's speed, km/h

  // Run state.
  float timer = 0.0f;
  bool countTimer = false;
  engine::Handle<engine::GameObject> gift;
  engine::Handle<engine::GameObject> car;

  // Uniform integer from 0 to n - 1. Tests replace it to choose the draws.
  std::function<int(int n)> draw;

  static freeModeController* instance() { return instance_.get(); }

  void ButtonClick(engine::Button& button);
  void ButtonClick(const std::string& name);
  void girlOk();
  void RewardOK();
  void GiftReward() override;

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void placeCar();
  void startCountdown();
  void placeGift();
  void carControl();
  void pauseAudio(bool paused);
  int pick(int n);
  static inline engine::Handle<freeModeController> instance_;
  bool ready_ = false;  // the scene holds what the countdown and the rewards need
};

// The countdown as the screen shows it: "m : ss".
std::string formatCountdown(float seconds);

}  // namespace game
