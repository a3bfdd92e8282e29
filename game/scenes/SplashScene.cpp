/*
 * Builds the splash screen: the managers, looping menu music, a canvas of title art above a
 * progress bar, and a controller object. The widgets come first because SplashScript is handed
 * handles to the bar, the percentage text and the music object at the end. The bar and the text
 * get only their starting look here.
 */
#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "game/flow/SplashScript.h"
#include "game/scenes/Managers.h"
#include "game/scenes/SceneBuilders.h"
#include "game/ui/UiKit.h"

namespace game {

void buildSplashScene(engine::Runtime& rt) {
  using namespace ui;
  buildManagers(rt);

  auto& music = rt.createObject("MenuMusic");
  auto& src = music.addComponent<engine::AudioSource>();
  // Without an AudioClips service the source is left with its default clip, and the rest of the
  // scene is built the same way.
  if (auto* clips = rt.service<engine::AudioClips>()) src.clip = clips->get("menuMusic");
  src.loop = true;
  src.playOnAwake = true;
  src.setVolume(0.5f);

  auto& c = canvas(rt, "SplashCanvas");
  fillImage(c, "Background", {0.1f, 0.13f, 0.22f, 1}, "gradient");
  deco(c, "TitleGlow", Center, {0, 110}, {1100, 460}, {1.0f, 0.55f, 0.1f, 0.18f}, "glow");
  deco(c, "TitleCar", Center, {0, 230}, {120, 120}, {1, 1, 1, 0.9f}, "car").preserveAspect = true;
  shadowedText(c, "Title", "STUNTLINE", Center, {0, 110}, {900, 140}, 110, Colors::accent, 6);
  deco(c, "TaglineRuleLeft", Center, {-260, 20}, {90, 4}, Colors::accent, "pill");
  deco(c, "TaglineRuleRight", Center, {260, 20}, {90, 4}, Colors::accent, "pill");
  text(c, "Tagline", "ramps  \xC2\xB7  loops  \xC2\xB7  nitro", Center, {0, 20}, {400, 50}, 30, Colors::dim).bold =
      true;
  deco(c, "SplashBarRim", Bottom, {0, 120}, {732, 36}, {1, 1, 1, 0.1f}, "pill");
  auto& slider = bar(c, "SplashBar", Bottom, {0, 120}, {720, 24}, Colors::track, Colors::accent);
  auto& pct = text(c, "ProgressText", "0%", Bottom, {0, 78}, {300, 40}, 28, Colors::gold);
  pct.bold = true;
  text(c, "LoadingLabel", "LOADING", Bottom, {0, 164}, {300, 36}, 22, Colors::dim).bold = true;

  auto& ctl = rt.createObject("SplashController");
  auto& splash = ctl.addComponent<SplashScript>();
  // bar returns the filling front image, not its track, so this handle reaches the part whose
  // fillAmount shows progress.
  splash.slider = engine::handleTo(&slider);
  splash.ProgressText = engine::handleTo(&pct);
  splash.music = music.handle();
}

}  // namespace game
