#include "engine/platform/SdlInput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/TextEditing.h"

namespace engine {
namespace {
constexpr int kFirstFinger = 1;  // touch 0 is the mouse
constexpr float kMouseAxisPerPixel = 0.1f;
// Copy and paste in text fields go through the desktop's clipboard.
class SdlClipboard : public Clipboard {
 public:
  std::string text() const override {
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
  }
  void setText(std::string s) override { SDL_SetClipboardText(s.c_str()); }
};
float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
  return float(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
}
}  // namespace

SdlInput::SdlInput(Runtime& rt, SdlWindow& window) : window_(window), router_(UiRouter::of(rt)) {
  if (!router_) router_ = &UiRouter::install(rt);
  if (!rt.service<Input>()) rt.setService(std::make_shared<Input>());
  if (!rt.service<AppEvents>()) rt.setService(std::make_shared<AppEvents>());
  rt.setService<Clipboard>(std::make_shared<SdlClipboard>());
}

void SdlInput::startDevices(Runtime& rt) {
  if (!window_.startDevices() || accel_) return;
  // A phone-style accelerometer, where the platform has one.
  for (int i = 0; i < SDL_NumSensors(); ++i)
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL && (accel_ = SDL_SensorOpen(i))) break;
  if (Input* in = rt.service<Input>()) in->hasAccelerometer = accel_ != nullptr;
}

SdlInput::~SdlInput() {
  for (auto* p : pads_) SDL_GameControllerClose(p);
  for (auto* c : cursors_)
    if (c) SDL_FreeCursor(c);
  if (accel_) SDL_SensorClose(accel_);
  if (textInputOn_) SDL_StopTextInput();
}

Touch* SdlInput::touch(int id) {
  for (auto& t : raw_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

void SdlInput::pollEvents(Runtime& rt) {
  Input* in = rt.service<Input>();
  if (!in) return;
  in->beginFrame();
  for (auto& t : raw_) {
    t.deltaPosition = {0, 0};
    if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved) t.phase = TouchPhase::Stationary;
  }
  std::erase_if(raw_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });

  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(rt, e, *in);
  updateDevices(*in, rt.time().unscaledDeltaTime);
  glm::ivec2 size = window_.drawableSize();
  // A press and release inside one frame (a touchpad tap) reaches the UI as both.
  std::vector<Touch> routed;
  for (const Touch& t : raw_) {
    if (t.phase == TouchPhase::Ended && std::count(tapped_.begin(), tapped_.end(), t.fingerId))
      routed.push_back({t.fingerId, TouchPhase::Began, t.position, {0, 0}});
    routed.push_back(t);
  }
  tapped_.clear();
  router_->setDeviceTouches(std::move(routed), glm::vec2(size));
  updateCursor();

  bool wantText = router_->focusedField() != nullptr;
  if (wantText != textInputOn_) {
    wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    textInputOn_ = wantText;
  }
}

// Mouse coordinates come in window points; the drawable may be larger (HiDPI).
glm::vec2 SdlInput::toPixels(int x, int y) const {
  glm::ivec2 px = window_.drawableSize();
  int ww = 1, wh = 1;
  if (window_.handle()) SDL_GetWindowSize(window_.handle(), &ww, &wh);
  float sx = float(px.x) / float(std::max(ww, 1)), sy = float(px.y) / float(std::max(wh, 1));
  return glm::vec2(float(x) * sx, float(px.y) - float(y) * sy);
}

void SdlInput::handle(Runtime& rt, const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_QUIT: rt.requestQuit(); break;
    case SDL_WINDOWEVENT: windowEvent(rt, e); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: keyEvent(e, in); break;
    case SDL_TEXTINPUT: router_->textInput(e.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: mouseEvent(e, in); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: fingerEvent(e); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: padEvent(e, in); break;
    default: break;
  }
}

void SdlInput::windowEvent(Runtime& rt, const SDL_Event& e) {
  if (e.window.event == SDL_WINDOWEVENT_LEAVE) router_->pointerAt(std::nullopt);
  // Only minimising or hiding sends the app to the background (and restoring brings it
  // back, the app-open ad's moment); another window taking the focus pauses a level.
  if (auto* a = rt.service<AppEvents>()) {
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) a->postFocusLost();
    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN) {
      a->postFocusLost();
      a->postBackground();
    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
      a->postForeground();
    }
  }
}

void SdlInput::keyEvent(const SDL_Event& e, Input& in) {
  std::string name = SDL_GetKeyName(e.key.keysym.sym);
  bool down = e.type == SDL_KEYDOWN;
  if (down && !e.key.repeat && e.key.keysym.sym == SDLK_F11) window_.toggleFullscreen();
  bool shift = e.key.keysym.mod & KMOD_SHIFT, ctrl = e.key.keysym.mod & KMOD_CTRL;
  // A focused text field eats its editing keys; the game does not see them.
  if (down && router_->focusedField() && router_->keyInput(name, shift, ctrl)) return;
  if (!down || !e.key.repeat) in.setKey(name, down, SDL_GetScancodeName(e.key.keysym.scancode));
}

// The mouse is touch 0 (a left button held is a finger down), and its wheel scrolls.
void SdlInput::mouseEvent(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      raw_.erase(std::remove_if(raw_.begin(), raw_.end(), [](const Touch& t) { return t.fingerId == 0; }), raw_.end());
      raw_.push_back({0, TouchPhase::Began, toPixels(e.button.x, e.button.y), {0, 0}});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      in.mouseAxisX += float(e.motion.xrel) * kMouseAxisPerPixel;
      router_->pointerAt(toPixels(e.motion.x, e.motion.y));
      if (Touch* t = touch(0); t && t->phase != TouchPhase::Ended) {
        glm::vec2 p = toPixels(e.motion.x, e.motion.y);
        t->deltaPosition += p - t->position;
        t->position = p;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (Touch* t = touch(0)) {
        if (t->phase == TouchPhase::Began) tapped_.push_back(0);
        t->position = toPixels(e.button.x, e.button.y);
        t->phase = TouchPhase::Ended;
      }
      break;
    default: {  // the wheel
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // preciseY: a touchpad scrolls in fractions of a notch.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      in.wheelNotches += e.wheel.preciseY * flip;
      if (router_->wheelScrolls) router_->wheel(toPixels(e.wheel.mouseX, e.wheel.mouseY), e.wheel.preciseY * flip);
      break;
    }
  }
}

void SdlInput::fingerEvent(const SDL_Event& e) {
  glm::ivec2 px = window_.drawableSize();
  // Finger ids are per device and can be large; fold them into small touch ids.
  int id = kFirstFinger + int(std::abs(e.tfinger.fingerId) % 1000);
  glm::vec2 p{e.tfinger.x * float(px.x), (1.0f - e.tfinger.y) * float(px.y)};
  Touch* t = touch(id);
  if (e.type == SDL_FINGERDOWN) {
    if (t) t->phase = TouchPhase::Canceled;
    raw_.push_back({id, TouchPhase::Began, p, {0, 0}});
  } else if (t) {
    t->deltaPosition += p - t->position;
    t->position = p;
    if (e.type == SDL_FINGERUP) {
      if (t->phase == TouchPhase::Began) tapped_.push_back(id);
      t->phase = TouchPhase::Ended;
    } else if (t->phase != TouchPhase::Began)
      t->phase = TouchPhase::Moved;
  }
}

void SdlInput::padEvent(const SDL_Event& e, Input& in) {
  switch (e.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
        in.setPadButton(name, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (auto* c = SDL_GameControllerOpen(e.cdevice.which)) {
        pads_.push_back(c);
        if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
          SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
        logInfo("input: gamepad \"", SDL_GameControllerName(c), "\" connected");
      }
      break;
    default:  // removed
      std::erase_if(pads_, [&](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
        SDL_GameControllerClose(c);
        return true;
      });
      break;
  }
}

// The hand over what a click would press, the arrow elsewhere.
void SdlInput::updateCursor() {
  const bool hand = router_->pointerOverPressable();
  if (hand == handShown_) return;
  handShown_ = hand;
  SDL_Cursor*& c = cursors_[hand ? 1 : 0];
  if (!c) c = SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
  if (c) SDL_SetCursor(c);
}

void SdlInput::updateDevices(Input& in, float dt) {
  in.gamepadSteer = in.gamepadThrottle = in.gamepadBrake = 0;
  in.gamepadBoost = false;
  bool padAccel = false;
  for (auto* c : pads_) {
    float steer = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    if (std::abs(steer) < 0.12f) steer = 0;  // stick dead zone
    in.gamepadSteer = std::clamp(in.gamepadSteer + steer, -1.0f, 1.0f);
    // The triggers only: the pad's buttons are the game's bindings to choose (padButton()).
    in.gamepadThrottle = std::max(in.gamepadThrottle, axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    in.gamepadBrake = std::max(in.gamepadBrake, axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    in.gamepadBoost = in.gamepadBoost || SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X) ||
                      SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    float a[3];
    if (!padAccel && SDL_GameControllerIsSensorEnabled(c, SDL_SENSOR_ACCEL) &&
        SDL_GameControllerGetSensorData(c, SDL_SENSOR_ACCEL, a, 3) == 0) {
      // SDL reports m/s^2; the game reads tilt in g, like a phone.
      in.acceleration = glm::vec3(a[0], a[1], a[2]) / SDL_STANDARD_GRAVITY;
      padAccel = true;
    }
  }
  float a[3];
  if (accel_ && SDL_SensorGetData(accel_, a, 3) == 0) {
    in.acceleration = glm::vec3(a[0], a[1], a[2]) / SDL_STANDARD_GRAVITY;
    in.hasAccelerometer = true;
    return;
  }
  if (padAccel) return;
  // Desktop tilt: the game's key layer says where the keys lean the "device" (tiltKeys, set
  // only while its fingers hold the on-screen steering), and it leans there smoothly, as a
  // hand would; keys never lean it behind the controls' back.
  const float target = std::clamp(in.tiltKeys, -1.0f, 1.0f) * 0.5f;
  float k = std::min(1.0f, dt * 8.0f);
  tiltX_ += (target - tiltX_) * k;
  in.acceleration = {tiltX_, -std::sqrt(std::max(0.0f, 1.0f - tiltX_ * tiltX_)), 0.0f};
}

}  // namespace engine
