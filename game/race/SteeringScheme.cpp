/*
 * Keeps the scheme buttons and the car's steering flags in step, at start from the stored number
 * and later from a press; the button left showing is the one that switches to the other scheme.
 */
#include "game/race/SteeringScheme.h"

#include "engine/vehicle/VehicleSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
void setFlags(engine::Runtime& rt, bool tilt) {
  auto& vs = engine::VehicleSettings::of(rt);
  vs.tiltSteering = tilt;
  // Either scheme ends wheel steering: SteeringWheel reads this flag in its update, then hides the
  // slider and shows the left and right buttons again.
  vs.steeringWheel = false;
}
}  // namespace

void applyStoredSteering(engine::Runtime& rt, int scheme, const SteeringButtons& b) {
  switch (scheme) {
    case 0:
      refs::show(b.tildaybtn);
      refs::hide(b.LRbtn);
      setFlags(rt, false);
      break;
    case 1:
      refs::hide(b.tildaybtn);
      refs::show(b.LRbtn);
      setFlags(rt, true);
      break;
    // Sets the same flags as 1, but hides steeringbtn too.
    case 2:
      refs::hide(b.tildaybtn);
      refs::hide(b.steeringbtn);
      refs::show(b.LRbtn);
      setFlags(rt, true);
      break;
    default: break;  // the buttons keep their scene state and the flags their values
  }
}

bool pickSteering(engine::Runtime& rt, std::string_view button, const SteeringButtons& b) {
  if (button == "LRbtn") {
    // A stored 0 leads applyStoredSteering to these same buttons and flags.
    prefs(rt).set(keys::CarControl, 0);
    refs::show(b.tildaybtn);
    refs::hide(b.LRbtn);
    setFlags(rt, false);
    return true;
  }
  if (button == "Tilday") {
    prefs(rt).set(keys::CarControl, 1);
    refs::hide(b.tildaybtn);
    refs::hide(b.steeringbtn);
    refs::show(b.LRbtn);
    setFlags(rt, true);
    return true;
  }
  return false;
}

}  // namespace game
