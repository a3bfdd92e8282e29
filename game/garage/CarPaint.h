// Painting a car model from the store: hexColorGetter on a garage car model
// (first shown: stores the model's own paint if the car was never painted,
// then paints it from "CarColor" + car), CarColorChanger on a driven car
// (paints it from the selected car's colour whenever it is enabled). Both
// paint the body's material `matNumber`, and the trim and rims from their own
// keys where those were picked. Nothing here picks colours (see ColorPicker.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/CarSpec.h"
#include "game/garage/PaintColor.h"

namespace engine {
class GameObject;
}

namespace game {

// What paint reaches on one car: the body renderer (this object's), its paint and
// trim materials, and the wheel renderers with their rim material (-1: none).
struct CarPaintParts {
  int matNumber = 0;
  int trimMatNumber = -1;
  std::vector<engine::Handle<engine::MeshRenderer>> wheelRenderers;
  int wheelMatNumber = -1;
};

// Paints material `mat` of `r` from a stored text; a text the reader rejects
// leaves it unchanged and is logged with its key. False when nothing was painted.
bool applyPaintText(engine::MeshRenderer* r, int mat, std::string_view text, const std::string& key);

class hexColorGetter : public engine::Behaviour {
 public:
  int matNumber = 0;
  bool displayAlpha = false;
  static constexpr std::string_view hexRegex = kHexRegex;
  // The garage slot this model shows (-1: the car the garage shows when it starts).
  int car = -1;
  CarPaintParts parts;

  void start() override;
};

class CarColorChanger : public engine::Behaviour {
 public:
  int matNumber = 0;
  CarPaintParts parts;

  void onEnable() override;
};

// Puts a CarColorChanger on the "Body" of a car built from `spec` (the road's
// cars), so it takes the selected car's stored paint whenever it is enabled.
CarColorChanger* addCarColorChanger(engine::GameObject& car, const engine::CarSpec& spec);
// The same parts for a garage model (hexColorGetter).
CarPaintParts carPaintParts(engine::GameObject& car, const engine::CarSpec& spec);

}  // namespace game
