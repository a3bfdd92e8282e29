/*
 * Turns one call per picture into the number of recorded frames to play next. Keys and mouse first
 * change the pause, speed and camera state, the orbit camera and the status line are then
 * refreshed from it, and last the elapsed time is added to a debt that the recorded frame lengths
 * pay off. The camera and the line are held by handles, which are checked before use.
 */
#include "game/replay/ReplayViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "game/race/GamePlayController.h"
#include "game/replay/ReplayPlayer.h"
#include "game/ui/UiKit.h"

namespace game::replay {

namespace {
// The tag lookup serves when there is no controller or it holds no car yet; placeOrbit still tests
// the result for null.
engine::GameObject* car(engine::Runtime& rt) {
  if (auto* gp = GamePlayController::instance())
    if (auto* c = gp->car.get()) return c;
  return rt.findWithTag("Player");
}
}  // namespace

ReplayViewer::ReplayViewer(engine::Runtime& rt, ReplayPlayback& playback) : playback_(playback) {
  auto& cam = rt.createObject("ReplayOrbitCamera");
  auto& c = cam.addComponent<engine::Camera>();
  c.depth = 50;  // over the chase, finish and intro cameras while it is on
  c.enabled = false;
  orbitCamera_ = cam.handle();
  auto& canvas = ui::canvas(rt, "ReplayCanvas", 40);
  auto& line = ui::text(canvas, "ReplayState", "", ui::Top, {0, -96}, {1200, 32}, 22, ui::Colors::white);
  line.raycastTarget = false;
  line_ = engine::handleTo(&line);
  showState();
}

void ReplayViewer::showState() {
  auto* t = line_.get();
  if (!t) return;
  char buf[240];
  // Exact comparison works because speed_ only takes 0.5, 1.0 and 2.0, which a double holds
  // exactly.
  const char* speed = speed_ == 0.5 ? "x0.5" : speed_ == 2.0 ? "x2" : "x1";
  // An ended replay hides the paused mark, and the camera word names what O switches to, not the
  // view on show.
  std::snprintf(buf, sizeof buf,
                "REPLAY %s%s   Space pause   1 / 2 / 3 speed   O %s camera   drag turn   wheel zoom   Esc close", speed,
                playback_.done() ? "  (ended)"
                : paused_        ? "  (paused)"
                                 : "",
                orbit_ ? "chase" : "orbit");
  t->text = buf;
}

void ReplayViewer::placeOrbit(engine::Runtime& rt) {
  engine::GameObject* cam = orbitCamera_.get();
  engine::GameObject* target = car(rt);
  if (!cam) return;
  // Set before the early return, so leaving the orbit or losing the car also turns this camera
  // off.
  if (auto* c = cam->getComponent<engine::Camera>()) c->enabled = orbit_ && target;
  if (!orbit_ || !target) return;
  const glm::vec3 at = target->transform().drawPosition() + glm::vec3(0, 1.0f, 0);
  const float y = glm::radians(yaw_), p = glm::radians(pitch_);
  // A unit vector from the car to the camera. At yaw 180 and pitch 20 it is about (0, 0.34,
  // -0.94), so distance 14 puts the camera 4.8 up and 13.2 back along z.
  const glm::vec3 offset{std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
  cam->transform().setPosition(at + offset * distance_);
  cam->transform().setRotation(glm::quatLookAtLH(glm::normalize(-offset), glm::vec3(0, 1, 0)));
}

int ReplayViewer::framesFor(engine::Runtime& rt, const engine::Input& in, double realSeconds) {
  if (in.keyDown("Escape")) rt.requestQuit();
  if (in.keyDown("Space")) paused_ = !paused_;
  if (in.keyDown("1")) speed_ = 0.5;
  if (in.keyDown("2")) speed_ = 1.0;
  if (in.keyDown("3")) speed_ = 2.0;
  if (in.keyDown("O")) orbit_ = !orbit_;
  // 90 degrees a second, with a stall counted as 0.1 s at most, so one call turns 9 degrees at
  // most. The zoom keys reuse it at a fifth: 18 units a second.
  const float turn = float(std::min(realSeconds, 0.1)) * 90.0f;
  if (in.key("Left")) yaw_ -= turn;
  if (in.key("Right")) yaw_ += turn;
  if (in.key("Up")) pitch_ = std::min(pitch_ + turn, 80.0f);
  if (in.key("Down")) pitch_ = std::max(pitch_ - turn, -10.0f);
  if (in.key("PageUp")) distance_ = std::max(distance_ - turn * 0.2f, 4.0f);
  if (in.key("PageDown")) distance_ = std::min(distance_ + turn * 0.2f, 60.0f);
  // The mouse is the window's first touch: a drag turns the camera round the car as if the scene
  // were held by the pointer, the wheel moves it in (away from the player) and out.
  glm::vec2 drag{0.0f};
  for (const engine::Touch& t : in.touches)
    if (t.phase == engine::TouchPhase::Moved) drag += t.deltaPosition;
  if (drag != glm::vec2(0.0f)) {
    orbit_ = true;
    yaw_ -= drag.x * kDegreesPerPixel;
    pitch_ = std::clamp(pitch_ - drag.y * kDegreesPerPixel, -10.0f, 80.0f);
  }
  if (in.wheelNotches != 0.0f) {
    orbit_ = true;
    // Each notch scales the distance, so steps shrink close to the car: one notch in takes 14 to
    // 11.9.
    distance_ = std::clamp(distance_ * std::pow(0.85f, in.wheelNotches), 4.0f, 60.0f);
  }
  placeOrbit(rt);
  showState();
  // The debt is dropped while nothing plays, so resuming starts level instead of catching up. The
  // camera has already been moved by then, so it works in a pause too.
  if (paused_ || playback_.done()) {
    owed_ = 0.0;
    return 0;
  }
  // The recorded frames are played as the window's time allows, at the chosen speed; a slow
  // picture catches up by a few frames at most, never by a burst.
  owed_ = std::min(owed_ + std::min(realSeconds, 0.25) * speed_, 0.25);
  int frames = 0;
  for (std::size_t i = playback_.framesPlayed(); i < playback_.replay().frames.size() && frames < 8; ++i) {
    // The floor makes even a frame recorded with no length cost some of the debt.
    const double dt = std::max(double(playback_.replay().frames[i].dt), 1e-4);
    if (owed_ < dt && frames > 0) break;
    if (owed_ < dt) {
      // The first frame may go out when half its length is owed, leaving the debt negative for the
      // next call: 0.012 owed against 0.02 plays it and leaves -0.008. Later frames need their
      // full length.
      if (owed_ < dt * 0.5) break;
    }
    owed_ -= dt;
    ++frames;
  }
  return frames;
}

}  // namespace game::replay

namespace game::replay {

bool showReplayError(engine::Runtime& rt, const std::string& message) {
  auto& c = ui::canvas(rt, "ReplayErrorCanvas", 60);
  // A shade over the whole menu takes the touches until the panel is closed.
  auto& shade = ui::fillImage(c, "ReplayError", ui::Colors::shade);
  auto& panel =
      ui::image(shade.gameObject(), "ReplayErrorPanel", ui::Center, {0, 0}, {820, 320}, ui::Colors::panel, "rounded");
  ui::text(panel.gameObject(), "ReplayErrorTitle", "THIS REPLAY CANNOT BE PLAYED", ui::Top, {0, -44}, {760, 40}, 28,
           ui::Colors::accent)
      .bold = true;
  ui::text(panel.gameObject(), "ReplayErrorText", message, ui::Center, {0, 10}, {760, 130}, 20, ui::Colors::white);
  // The handler outlives this call, so it keeps a handle by value; hiding the canvas takes the
  // shade away with the panel.
  engine::Handle<engine::GameObject> root = c.handle();
  ui::button(
      panel.gameObject(), "ReplayErrorOk", "OK", ui::Bottom, {0, 56}, {220, 72}, ui::Colors::blue,
      [root](engine::Button&) {
        if (auto* o = root.get()) o->setActive(false);
      },
      "pill");
  return true;
}

}  // namespace game::replay
