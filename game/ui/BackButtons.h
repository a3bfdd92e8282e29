// What Esc (or a phone's back key) means on each screen: the first of these
// buttons that a finger could press now. Only the top panel's buttons can be
// reached, so the order matters only inside one panel: an ad's close before
// anything under it, a dialog's "no" before its "yes", then the panels' own
// close and back buttons, a tutorial card's OK, the pause panel's resume, and last a level's pause
// and the main menu's exit question.
#pragma once
#include <string>
#include <vector>

namespace game {

inline std::vector<std::string> backButtonNames() {
  return {"AdClose",    "AdContinue",   "AdSkip",           "FreeCashClose",
          "BindCancel", "ControlsExit", "DisplayExit",      "SettingExit",
          "No",         "UnlockNo",     "LikeNo",           "CivicNo",
          "LockOk",     "LowBalanceOk", "UpgradedOk",       "RewardOK",
          "girlOk",     "TutOk0",       "TutOk5",           "TutOk6",
          "TutOk7",     "TutOk8",       "ExitUpgradePanel", "Back",
          "simpleExit", "BackToMain",   "Resume",           "Paus",
          "Exit"};
}

}  // namespace game
