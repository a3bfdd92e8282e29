// Controller of the splash scene: keeps the menu music alive for the whole
// run, keeps the screen awake, runs the time-driven bar and, after 3 s + 1 s
// of real time (an app-open ad in between when ads are allowed), loads "Main".
#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class SplashScript : public engine::Behaviour {
 public:
  engine::Handle<engine::Image> slider;
  engine::Handle<engine::Text> ProgressText;
  engine::Handle<engine::GameObject> music;

  // The live splash controller. It is gone once the splash scene is
  // unloaded; the music object it kept alive is reached through menuMusic().
  static SplashScript* instance() { return instance_.get(); }
  // The one menu music source, alive across every scene change (null before the splash ran).
  static engine::AudioSource* menuMusic();

  void start() override;
  void update() override;

 private:
  engine::Task startupSequence();
  static inline engine::Handle<SplashScript> instance_;
  static inline engine::Handle<engine::GameObject> music_;
};

}  // namespace game
