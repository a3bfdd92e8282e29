/*
 * Signs in at start, then forwards scores, achievements and screen requests to the runtime's
 * GameServices. These go through signedIn first, so whatever is sent without a service or before
 * sign-in is dropped, not queued. The reportCompletion methods pick achievements by testing totals
 * and levels, and the numbered methods all end in unlock. The sign-in answer arrives by callback
 * in ProcessAuthentication, while a coroutine only logs if it is late.
 */
#include "game/services/ZephManager.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "game/services/ServicesSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

void ZephManager::useSettings(const ServicesSettings& s) {
  LeaderboardID = s.leaderboardId;
  AchievementIDs = s.achievementIds();
  signInTimeoutSeconds = s.signInTimeoutSeconds;
}

void ZephManager::startUp() {
  // The base class goes first because it settles which object is the instance; a duplicate must
  // leave the saved key alone.
  Singleton::startUp();
  if (isTheInstance()) prefs(runtime()).createIfMissing(keys::ZephLoggedIn);
}

void ZephManager::start() {
  // A duplicate removed by startUp is still started in its last frame: it must not sign in twice.
  if (!isTheInstance()) return;
  ZephSignIn();
}

engine::GameServices* ZephManager::services() const { return runtime().service<engine::GameServices>(); }

bool ZephManager::signedIn() const {
  engine::GameServices* s = services();
  return s && s->isAuthenticated();
}

void ZephManager::ZephSignIn() {
  engine::GameServices* s = services();
  if (!s) {
    engine::logInfo("game services: none on this machine; scores and achievements are not reported");
    return;
  }
  s->activate();
  // Cleared before authenticate, since the callback may run inside that call; clearing it
  // afterwards would wipe out the answer.
  answered_ = false;
  // The number ties a watcher to its own attempt: if a second sign-in starts, watcher 1 wakes to
  // find 2 here and stays silent.
  const std::uint64_t attempt = ++signInAttempt_;
  // The callback holds a handle instead of this, so an answer that arrives after the manager is
  // gone finds null and is ignored.
  s->authenticate([h = engine::handleTo(this)](engine::SignInStatus status) {
    if (ZephManager* m = h.get()) m->ProcessAuthentication(status);
  });
  if (!answered_) startCoroutine(watchSignIn(attempt));
}

void ZephManager::ProcessAuthentication(engine::SignInStatus status) {
  // Set for any status, failures included. It means an answer came, not that the player is signed
  // in; signedIn asks the service for that.
  answered_ = true;
  engine::logInfo("game services: sign-in ", engine::toString(status));
}

engine::Task ZephManager::watchSignIn(std::uint64_t attempt) {
  co_await engine::waitForSecondsRealtime(signInTimeoutSeconds);
  // Nothing is cancelled here, so a late answer is still processed and reports can begin then.
  if (!answered_ && attempt == signInAttempt_)
    engine::logWarn("game services: sign-in has not answered after ", signInTimeoutSeconds,
                    " s; scores and achievements are not reported until it does");
}

void ZephManager::postScore(long long score) {
  if (!signedIn()) return;
  services()->reportScore(LeaderboardID, score, [](bool ok) {
    if (ok)
      engine::logInfo("Score post Success");
    else
      engine::logWarn("Score post Failed");
  });
}

void ZephManager::unlock(int n) {
  if (!signedIn()) return;
  // Pads to two digits to match the method names: 3 gives "achievement 03" and 12 gives
  // "achievement 12".
  const std::string name = "achievement " + std::string(n < 10 ? "0" : "") + std::to_string(n);
  // n must be 1 to 23, as the index is not checked: 23 reads the last slot, 22.
  const std::string& id = AchievementIDs[std::size_t(n - 1)];
  if (id.empty()) {
    engine::logWarn("game services: ", name, " has no id; nothing reported");
    return;
  }
  // name is captured by value because the answer may come after this function has returned.
  services()->reportProgress(id, 100.0, [name](bool ok) {
    if (ok)
      engine::logInfo("game services: ", name, " report succeeded");
    else
      engine::logWarn("game services: ", name, " report failed");
  });
}

void ZephManager::reportCompletionScore(int32_t score) {
  // The tests are independent, and all but the first have a ceiling: 1200 unlocks 02 and 08, while
  // 2000 unlocks 02 alone.
  if (score >= 100) UnlockAchievment02();
  if (score >= 1000 && score <= 1499) UnlockAchievment08();
  if (score >= 3000 && score <= 3999) UnlockAchievment14();
  if (score >= 5000 && score <= 9999) UnlockAchievment21();
  postScore(score);
}

void ZephManager::reportCompletionLevels(int32_t selectedLevel, int32_t selectedLevel1) {
  // Levels are compared by equality, so a stored 5 reports nothing. The value 4 goes with the
  // level 5 ids and 14 with the level 15 ids, which fits counting from zero.
  if (selectedLevel == 4) UnlockAchievment09();
  if (selectedLevel1 == 4) UnlockAchievment10();
  if (selectedLevel == 14) UnlockAchievment22();
  if (selectedLevel1 == 14) UnlockAchievment23();
}

void ZephManager::reportCompletionStars(int32_t totalStars) {
  // Only this band is closed above: 15 stars unlock 04, while 60 unlock 06 and 12. The open tests
  // report again on later calls.
  if (totalStars >= 10 && totalStars <= 19) UnlockAchievment04();
  if (totalStars >= 20) UnlockAchievment06();
  if (totalStars >= 50) UnlockAchievment12();
  if (totalStars >= 75) UnlockAchievment16();
}

void ZephManager::ShowLeaderboard() {
  if (signedIn()) services()->showLeaderboard(LeaderboardID);
}

void ZephManager::ShowAchievement() {
  if (signedIn()) services()->showAchievements();
}

bool ZephManager::IsAppInstalled(const std::string& bundleID) {
  auto* platform = runtime().service<engine::Platform>();
  if (!platform) return false;
  try {
    return platform->isAppInstalled(bundleID);
  } catch (const std::exception& e) {
    // This handler and the catch-all after it keep a throwing query from reaching the caller; both
    // end in the false below.
    engine::logWarn("exception ", e.what());
  } catch (...) {
    engine::logWarn("exception (unknown) asking whether ", bundleID, " is installed");
  }
  return false;
}

// The number passed must match the method's name, because it alone selects the id that is
// reported.
void ZephManager::UnlockAchievment01() { unlock(1); }
void ZephManager::UnlockAchievment02() { unlock(2); }
void ZephManager::UnlockAchievment03() { unlock(3); }
void ZephManager::UnlockAchievment04() { unlock(4); }
void ZephManager::UnlockAchievment05() { unlock(5); }
void ZephManager::UnlockAchievment06() { unlock(6); }
void ZephManager::UnlockAchievment07() { unlock(7); }
void ZephManager::UnlockAchievment08() { unlock(8); }
void ZephManager::UnlockAchievment09() { unlock(9); }
void ZephManager::UnlockAchievment10() { unlock(10); }
void ZephManager::UnlockAchievment11() { unlock(11); }
void ZephManager::UnlockAchievment12() { unlock(12); }
void ZephManager::UnlockAchievment13() { unlock(13); }
void ZephManager::UnlockAchievment14() { unlock(14); }
void ZephManager::UnlockAchievment15() { unlock(15); }
void ZephManager::UnlockAchievment16() { unlock(16); }
void ZephManager::UnlockAchievment17() { unlock(17); }
void ZephManager::UnlockAchievment18() { unlock(18); }
void ZephManager::UnlockAchievment19() { unlock(19); }
void ZephManager::UnlockAchievment20() { unlock(20); }
void ZephManager::UnlockAchievment21() { unlock(21); }
void ZephManager::UnlockAchievment22() { unlock(22); }
void ZephManager::UnlockAchievment23() { unlock(23); }

}  // namespace game
