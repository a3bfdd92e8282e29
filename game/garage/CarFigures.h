// The car model's figures where the garage shows a car: beside each stat of a
// car's upgrade panel the real top speed, 0-100 time, boost top speed and
// grip, and under the showroom's performance panel the car's character (mass,
// grip, centre of mass, how its torque falls across the range). Refreshed
// whenever the car's stored values change (a purchase). On the panel object;
// the scene builder gives it the texts. It owns nothing and writes no key.
#pragma once
#include <array>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/garage/CarModel.h"

namespace game {

class CarFigures : public engine::Behaviour {
 public:
  int car = 0;
  std::array<engine::Handle<engine::Text>, kStats> stat;  // by Stat; any may be empty
  engine::Handle<engine::Text> character;

  void start() override { refresh(); }
  void update() override { refresh(); }

 private:
  void refresh();
  std::array<float, kStats> seen_{-1.0f, -1.0f, -1.0f, -1.0f};
};

// "118 km/h", "7.4 s", "205 km/h", "1.05 g": the figure shown beside a stat.
std::string statFigure(const CarModel& m, Stat s);
// "1150 kg  GRIP 2.20  LOW CENTRE  PULLS LOW": what the car is like, from the same model.
std::string characterLine(const CarModel& m);

}  // namespace game
