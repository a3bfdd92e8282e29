// Reads SDL's events once per frame (the input phase) and fills the runtime's
// Input: keys by SDL key name, the mouse as touch 0, fingers as touches 1..,
// gamepads, the accelerometer (or a tilt made from the steering keys), and
// the horizontal mouse axis. Touches go to the runtime's UI router (the
// UiRouter service, installed by the app), which gives the game only those
// that did not start on the UI. Also: quit on window close, F11 fullscreen,
// focus changes as AppEvents. Owned by the windowed runner.
#pragma once
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRouter.h"

union SDL_Event;
struct SDL_Cursor;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine {

class SdlWindow;

class SdlInput : public Subsystem {
 public:
  SdlInput(Runtime& rt, SdlWindow& window);
  ~SdlInput() override;
  // Starts the window's gamepads and sensors and takes the accelerometer, where there is one.
  // Gamepads plugged in already arrive as connections on the next frames.
  void startDevices(Runtime& rt);
  void pollEvents(Runtime& rt) override;
  int order() const override { return kDeviceOrder; }

 private:
  void handle(Runtime& rt, const SDL_Event& e, Input& in);
  void windowEvent(Runtime& rt, const SDL_Event& e);
  void keyEvent(const SDL_Event& e, Input& in);
  void mouseEvent(const SDL_Event& e, Input& in);
  void fingerEvent(const SDL_Event& e);
  void padEvent(const SDL_Event& e, Input& in);
  // Window points (y down) to drawable pixels (y up).
  glm::vec2 toPixels(int x, int y) const;
  Touch* touch(int id);
  void updateDevices(Input& in, float dt);
  void updateCursor();

  SdlWindow& window_;
  UiRouter* router_;
  std::vector<Touch> raw_;  // every touch, before the UI takes its share
  std::vector<_SDL_GameController*> pads_;
  _SDL_Sensor* accel_ = nullptr;
  bool textInputOn_ = false;
  float tiltX_ = 0.0f;
  std::vector<int> tapped_;                      // touches that went down and up inside this frame
  SDL_Cursor* cursors_[2] = {nullptr, nullptr};  // arrow, hand
  bool handShown_ = false;
};

}  // namespace engine
