// The automatic players' thumbs on the driving controls: each frame they take
// what a pilot asks of the car and hold fingers through the UI router on
// "accelarator", "brake" and "left" or "right" (or the steering wheel), so a
// hidden or covered control drives nothing, as for a player. The controls are
// on or off: a half pedal is pressed every other frame, and the steering key is
// held the frames that bring the car's own steering nearest the asked angle.
// Owned by an autopilot, which lifts them when it stops; it owns no button.
#pragma once
#include <array>

namespace engine {
class CarController;
class GameObject;
class Runtime;
class UiRouter;
struct CarControls;
}  // namespace engine

namespace game {

class PilotFingers {
 public:
  void drive(engine::Runtime& rt, const engine::CarController& car, const engine::CarControls& want);
  void lift(engine::Runtime& rt);  // every finger up
  bool holding() const;

 private:
  enum Finger { Pedal, Brake, Steer, kFingers };
  void pedal(engine::Runtime& rt, engine::UiRouter& router, Finger f, float want, float& debt);
  void steer(engine::Runtime& rt, engine::UiRouter& router, int side);
  void release(engine::UiRouter& router, Finger f);

  std::array<int, kFingers> fingers_{-1, -1, -1};
  int side_ = 0;          // the steering finger's side: -1 on "left", 1 on "right", or the wheel's end
  bool onWheel_ = false;  // the steering finger holds the wheel rather than a button
  float pedalDebt_ = 0.0f, brakeDebt_ = 0.0f, steerDebt_ = 0.0f;
};

}  // namespace game
