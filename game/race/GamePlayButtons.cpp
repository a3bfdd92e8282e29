// The level controller's panel buttons, by the pressed button's name.
#include "game/race/GamePlayController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarSpec.h"
#include "engine/vehicle/CarVisual.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/ads/AdManager.h"
#include "game/flow/LoadingScript.h"
#include "game/flow/SceneNames.h"
#include "game/garage/CarModel.h"
#include "game/garage/CarPaint.h"
#include "game/garage/GarageCars.h"
#include "game/menus/levelselection.h"
#include "game/race/SteeringScheme.h"
#include "game/race/playercontroller.h"
#include "game/rewards/RewardManager.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "game/state/LevelStripPositions.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

void GamePlayController::PanelButtonClick(engine::Button& button) { PanelButtonClick(button.gameObject().name()); }

// Raises the stored level of the mode being played and copies it to the static, so that save and
// level selection agree. The value is not limited here; "Next" deals with the step past the last
// level.
void GamePlayController::advanceLevel() {
  Prefs p = prefs(runtime());
  const auto& levelKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  p.set(levelKey, p.get(levelKey) + 1);
  levelselection::selectedLevel = p.get(levelKey);
}

// True means the name belongs to this group, even when the press is ignored, so that
// PanelButtonClick does not offer it to the other groups.
bool GamePlayController::pauseButton(const std::string& name) {
  auto* ads = Tessiro::AdManager::Instance();
  if (name == "Paus") {
    // A second press during the 3 s would stack a second pause step; a finished or crashed run has
    // its own overlay and panels coming.
    if (isInvoking("pauseStep") || isWin || crashed_) return true;
    LoadingScript::Loading_Index = 2;
    refs::show(loading);
    // "Resume", "Restart" and "Home" run their interstitial only while this is 1; the controller's
    // start puts it back to 0.
    isLevelPaused = 1;
    ads->RequestInterstitial();
    if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
    // The name is the key by which a second press finds the waiting step and pauseAtOnce cancels
    // it.
    invoke("pauseStep", 3.0, [this] { pauseStep(); });
  } else if (name == "Resume") {
    // Takes back what pauseStep did: sound, time, panel, driving controls and banners.
    LoadingScript::Loading_Index = 0;
    btnClickSound();
    pauseAudio(false);
    refs::hide(upperBar);
    setTimeScale(1.0f);
    refs::hide(pausPanel);
    refs::show(drivingControls);
    ads->HideBanner02();
    if (ads->ShowAdsForTimeCheck()) {
      ads->ShowBanner();
      ads->HideBrisaBannerRectangle();
    }
    if (isLevelPaused == 1) ads->ExecuteSequence_Interstitial(0);
  } else if (name == "Restart") {
    LoadingScript::Loading_Index = 0;
    setTimeScale(1.0f);
    refs::hide(upperBar);
    runtime().loadScene(runtime().activeSceneName());
    pauseAudio(false);
    if (isLevelPaused == 1) ads->ExecuteSequence_Interstitial(0);
  } else if (name == "Home") {
    LoadingScript::Loading_Index = 0;
    btnClickSound();
    if (isLevelPaused == 1) ads->ExecuteSequence_Interstitial(0);
    ads->RequestInterstitial();
    pauseAudio(false);
    refs::hide(upperBar);
    // The scale belongs to the runtime, and pauseStep left it at 0, so it is undone before the
    // scene changes.
    setTimeScale(1.0f);
    runtime().loadScene(scenes::Main);
  } else {
    return false;
  }
  return true;
}

bool GamePlayController::resultButton(const std::string& name) {
  Prefs p = prefs(runtime());
  auto* ads = Tessiro::AdManager::Instance();
  const auto& levelKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  if (name == "Next") {
    LoadingScript::Loading_Index = 0;
    setTimeScale(1.0f);
    // The last hint of the level: step 9 was set by "Claim", and 10 keeps this from showing again.
    if (p.get(keys::TutStates) == 9) {
      refs::showAt(tutStates, 3);
      p.set(keys::TutStates, 10);
    }
    refs::hide(upperBar);
    if (!userLevel.empty()) {
      // A level of the player's own has no next one: back to its tile.
      runtime().loadScene(stunt_ ? scenes::LevelSelctionImpossibe : scenes::LevelSelction);
      pauseAudio(false);
      return true;
    }
    // The tests below read the level already raised: after level 0 of the stunt mode
    // SelectedLevel1 is 1.
    advanceLevel();
    if (p.get(keys::SelectedLevel1) == 1 && p.get(keys::earn) >= 500 && p.get(keys::Next) == 1) {
      // Cleared on the way out, so this detour to the main scene is not taken again while the key
      // stays 0.
      p.set(keys::Next, 0);
      runtime().loadScene(scenes::Main);
    } else if (p.get(keys::SelectedLevel) == 15 || p.get(keys::SelectedLevel1) == 15) {
      // Level 14 is the last. Finishing it raises the key to 15, which is no level, so key and
      // static both go back to 14 before the main scene opens.
      p.set(levelKey, 14);
      levelselection::selectedLevel = 14;
      runtime().loadScene(scenes::Main);
    } else {
      runtime().loadScene(stunt_ ? scenes::LevelSelctionImpossibe : scenes::LevelSelction);
    }
    pauseAudio(false);
  } else if (name == "Claim") {
    HideCliamPanel();
    // Step 8 comes from the first nitro press in Booster. The hint goes, and step 9 waits for
    // "Next".
    if (p.get(keys::TutStates) == 8) {
      refs::showAt(tutStates, 2, false);
      p.set(keys::TutStates, 9);
      setTimeScale(1.0f);
    }
  } else if (name == "Claim*2") {
    // Once the claim is taken there is nothing left to double: no ad for it.
    if (!claimPanelOpen()) return true;
    // AdTimeFreeze restores the scale it finds when the ad opens, so time has to be running before
    // the ad is asked for.
    setTimeScale(1.0f);
    // The type is set before the ad sequence starts, as it decides what the ad pays: 5 doubles the
    // claim, kReviveRewardType revives.
    RewardManager::Instance()->RewardType = 5;
    ads->ExecuteSequence_Rewarded(0);
  } else if (name == "Revive") {
    // Its own reward type: the double claim's would pay the result of a level not yet finished.
    setTimeScale(1.0f);
    RewardManager::Instance()->RewardType = kReviveRewardType;
    ads->ExecuteSequence_Rewarded(0);
  } else if (name == "CivicYes") {
    LoadingScript::Loading_Index = 0;
    advanceLevel();
    runtime().loadScene(scenes::Main);
  } else if (name == "CivicNo") {
    p.set(keys::CivicUnlock, 1);
    refs::hide(CivicUnlockPanel);
  } else {
    return false;
  }
  return true;
}

// Two questions in a row: only "LikeYes" leads on to the rating panel. Either answer to the first
// sets LikePanel to 0. Rateus becomes 1 on "LikeNo" and "No", and 0 on "Yes".
bool GamePlayController::askButton(const std::string& name) {
  Prefs p = prefs(runtime());
  if (name == "LikeYes") {
    refs::hide(likePanel);
    p.set(keys::LikePanel, 0);
    refs::show(rateusPanel);
  } else if (name == "LikeNo") {
    refs::hide(likePanel);
    p.set(keys::LikePanel, 0);
    p.set(keys::Rateus, 1);
  } else if (name == "Yes") {
    refs::hide(rateusPanel);
    p.set(keys::Rateus, 0);
    // Without a platform service no page opens, but the answer above is already stored.
    if (auto* pf = runtime().service<engine::Platform>()) pf->openUrl("https://stuntline.example/store");
  } else if (name == "No") {
    refs::hide(rateusPanel);
    p.set(keys::Rateus, 1);
  } else {
    return false;
  }
  return true;
}

void GamePlayController::PanelButtonClick(const std::string& name) {
  // The groups are tried in order and the first that knows the name ends the search; the steering
  // names are left for the code below.
  if (pauseButton(name) || resultButton(name) || askButton(name)) return;
  if (pickSteering(runtime(), name, {tildaybtn, steeringbtn, LRbtn})) return;  // stored and switched
  if (name == "Steering") {
    Prefs p = prefs(runtime());
    auto& vs = engine::VehicleSettings::of(runtime());
    // Stored so that carControl can put the same scheme on when the next level starts.
    p.set(keys::CarControl, 3);
    refs::show(tildaybtn);
    pauseAudio(false);
    refs::hide(steeringbtn);
    refs::hide(LRbtn);
    // The two flags are set together, so that tilt does not stay on beside the wheel.
    vs.tiltSteering = false;
    vs.steeringWheel = true;
  }
}

}  // namespace game
