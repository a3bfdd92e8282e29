/*
 * Turns a LevelStart into harness options whose seed writes the sound, tutorial, level and tuning
 * keys before the scene loads.
 */
#include "tests/support/LevelStart.h"

#include "game/state/Keys.h"

namespace testkit {

HarnessOptions levelStart(LevelStart s) {
  HarnessOptions o;
  o.ads = s.ads;
  o.startScene = s.scene;
  o.seed = [s](game::Prefs p) {
    namespace keys = game::keys;
    if (s.tunedCar) {
      p.set(keys::speed(0), 130);
      p.set(keys::accel(0), 21000);
      p.set(keys::steering(0), 40.0f);
      p.set(keys::Nitro(0), 200);
    }
    p.set(keys::Sound, 1.0f);
    p.set(keys::TutStates, s.tutorial);
    if (s.level >= 0) p.set(s.scene == "ImpossibleStunts" ? keys::SelectedLevel1 : keys::SelectedLevel, s.level);
    // Runs last, so a test's own keys win over those above.
    if (s.more) s.more(p);
  };
  return o;
}

}  // namespace testkit
