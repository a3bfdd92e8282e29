// Keeps the shown car in the part of the screen the garage's panels leave free.
// While `view` is open (the upgrade and paint view), the camera slides, keeping
// its rotation and field of view, to where the car's bounding sphere about its
// turntable axis fills the gap between the left, right and top panels; while
// `browse` is open (choosing a car) it frames the car between that view's
// panels; with neither it eases back to where the scene put it. The sphere is centred
// on the turn axis, so a turntable drag never turns the car out of the gap.
#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

// A screen area as fractions of the window, y up (0,0 bottom left).
struct ScreenBox {
  glm::vec2 min{0.0f}, max{1.0f};
};

// A sphere that holds every mesh under `model` at any yaw about the model's own
// vertical axis; radius 0 when nothing under it is drawn.
struct TurnSphere {
  glm::vec3 center{0.0f};
  float radius = 0.0f;
};
TurnSphere turnSphere(const engine::GameObject& model);

// Where a camera with this rotation and vertical field of view (degrees) must
// stand for the sphere to fill `fill` of the box across its narrower fit,
// centred in it, on a screen of this aspect (width / height).
glm::vec3 framingPosition(const glm::quat& cameraRotation, float fieldOfView, float aspect, const TurnSphere& sphere,
                          const ScreenBox& box, float fill);

class ShowroomFraming : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> view;  // framing applies while this is open
  // Panels that cover the screen from its left, right and top edge; inactive ones are ignored.
  std::vector<engine::Handle<engine::GameObject>> leftPanels, rightPanels, topPanels;
  // While `browse` is open instead (choosing a car), the car is framed between these.
  engine::Handle<engine::GameObject> browse;
  std::vector<engine::Handle<engine::GameObject>> browseLeft, browseRight, browseTop, browseBottom;
  // With no turntable on the camera, the framed model is the first of these that is shown.
  std::vector<engine::Handle<engine::GameObject>> subjects;
  float fill = 0.9f;      // share of the gap the car takes
  float easeRate = 9.0f;  // per second: the remaining move shrinks by e^-rate each second
  float minGap = 0.05f;   // a gap narrower than this share of the window frames on the whole window

  // The free screen area the panels leave now (the whole window when nothing covers it).
  ScreenBox freeArea() const;
  ScreenBox browseArea() const;
  // Where the camera is heading this frame.
  glm::vec3 goal() const;
  glm::vec3 home() const { return home_; }

  void start() override;
  void lateUpdate() override;

 private:
  float aspect() const;
  using Panels = std::vector<engine::Handle<engine::GameObject>>;
  ScreenBox areaBetween(const Panels& left, const Panels& right, const Panels& top, const Panels& bottom) const;
  glm::vec3 home_{0.0f};
  bool started_ = false;
};

}  // namespace game
