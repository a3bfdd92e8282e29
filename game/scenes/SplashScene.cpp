#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "game/flow/SplashScript.h"
#include "game/scenes/SceneBuilders.h"
#include "game/scenes/UiKit.h"
#include "game/state/Managers.h"

namespace game {

void buildSplashScene(engine::Runtime& rt) {
  using namespace ui;
  buildManagers(rt);

  auto& music = rt.createObject("MenuMusic");
  auto& src = music.addComponent<engine::AudioSource>();
  if (auto* clips = rt.service<engine::AudioClips>()) src.clip = clips->get("menuMusic");
  src.loop = true;
  src.playOnAwake = true;
  src.setVolume(0.5f);

  auto& c = canvas(rt, "SplashCanvas");
  fillImage(c, "Background", {0.05f, 0.07f, 0.12f, 1}, "gradient");
  text(c, "Title", "STUNTLINE", Center, {0, 110}, {900, 140}, 110, Colors::accent).bold = true;
  text(c, "Tagline", "ramps  \xC2\xB7  loops  \xC2\xB7  nitro", Center, {0, 20}, {900, 50}, 30, {0.8f, 0.85f, 0.95f, 1});
  auto& slider = bar(c, "SplashBar", Bottom, {0, 120}, {720, 26}, {0.15f, 0.17f, 0.22f, 1}, Colors::accent);
  auto& pct = text(c, "ProgressText", "0%", Bottom, {0, 80}, {300, 40}, 30);
  text(c, "LoadingLabel", "LOADING", Bottom, {0, 160}, {300, 36}, 24, {0.7f, 0.75f, 0.85f, 1});

  auto& ctl = rt.createObject("SplashController");
  auto& splash = ctl.addComponent<SplashScript>();
  splash.slider = engine::handleTo(&slider);
  splash.ProgressText = engine::handleTo(&pct);
  splash.music = music.handle();
}

}  // namespace game
