// What Esc (or a phone's back key) means on each screen: the first of these
// buttons that a finger could press now. Only the top panel's buttons can be
// reached, so the order matters only inside one panel: an ad's close before
// anything under it, a dialog's "no" before its "yes", then the panels' own
// close and back buttons, the pause panel's resume, and last a level's pause
// and the main menu's exit question.
#pragma once
#include <string>
#include <vector>

namespace game {

inline std::vector<std::string> backButtonNames() {
  return {"AdClose",  "AdContinue", "AdSkip",           "FreeCashClose", "BindCancel", "ControlsExit", "SettingExit",
          "No",       "UnlockNo",   "LikeNo",           "CivicNo",       "LockOk",     "LowBalanceOk", "UpgradedOk",
          "RewardOK", "girlOk",     "ExitUpgradePanel", "Back",          "simpleExit", "BackToMain",   "Resume",
          "Paus",     "Exit"};
}

}  // namespace game
