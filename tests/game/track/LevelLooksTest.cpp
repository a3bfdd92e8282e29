// No two levels of one mode look alike: the real level scene of every level,
// its own sky put on, drawn small from the driving camera at the opening (the
// spawn) and the middle of the road, and every pair of one mode kept apart by
// the pictures' distance at both moments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/io/PngWrite.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using namespace game;
using track::Mode;

constexpr glm::ivec2 kSize{64, 36};
// The pictures' mean difference (see distance), 0..1. Today's look-alike pairs, drawn under
// one sky as the old fixed sky lists gave them, measured GT 5/10 0.037-0.056, 9/14 0.065-0.081,
// 3/8 0.094-0.113 and 6/12 0.090-0.104 at the opening; the closest two shipped levels now are
// 0.072 apart. Just above the closest look-alikes: two levels nearer than this read as one place.
constexpr float kApart = 0.066f;

using Picture = std::vector<std::uint8_t>;

// On square roots of the channels, as an eye sees: a difference in the dark counts as much
// as a bigger one in the light, so two night levels are told apart by their lights.
float distance(const Picture& a, const Picture& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (i % 4 != 3) sum += std::fabs(std::sqrt(a[i] / 255.0) - std::sqrt(b[i] / 255.0));
  return float(sum / (double(kSize.x * kSize.y) * 3.0));
}

// The opening and the middle of one level, as the driving camera shows them: the level's scene
// loaded afresh in the harness `t` (one renderer for all the levels of a mode).
std::pair<Picture, Picture> moments(testkit::Harness& t, engine::GlRenderer& renderer, Mode mode, int index) {
  t.prefs().set(mode == Mode::Stunt ? keys::SelectedLevel1 : keys::SelectedLevel, index);
  t.rt().loadScene(mode == Mode::Stunt ? "ImpossibleStunts" : "LevelsScene");
  t.frames(2);
  // The driving camera's picture, without waiting for the intro to hand it over.
  if (auto* intro = t.findAny("SceneCameraRotator")) intro->setActive(false);
  if (auto* cam = t.findAny("vrocCamera"))
    if (auto* c = cam->getComponent<engine::Camera>()) c->enabled = true;
  auto* gp = GamePlayController::instance();
  auto* lt = t.rt().findObjectOfType<LevelTrack>();
  const track::LevelDef def = track::loadLevelFile(track::levelFilePath(mode, index));
  gp->useSky(def.look.skyIndex);  // the level's own sky: the draw is the run's, not the place's
  for (const char* canvas : {"VrocCanvas", "IntroCanvas"})
    if (auto* c = t.findAny(canvas)) c->setActive(false);
  engine::GameObject* car = gp->car.get();
  car->getComponent<engine::Rigidbody>()->setKinematic(true);
  std::pair<Picture, Picture> out;
  auto place = [&](float d) {
    const auto& line = lt->built.centreLine;
    std::size_t i = 0;
    while (i + 1 < line.size() && line[i].distance < d) ++i;
    const track::TrackSample& s = line[i];
    car->transform().setPosition(s.position + s.up * 0.6f);
    car->transform().setRotation(glm::quat_cast(glm::mat3(s.right, s.up, s.forward)));
    if (auto* cam = t.find("vrocCamera"))
      if (auto* chase = cam->getComponent<engine::ChaseCamera>()) chase->snap();
    t.frames(2);
  };
  place(def.spawnAt + 2.0f);
  EXPECT_TRUE(renderer.renderToImage(t.rt(), kSize, out.first));
  place((def.spawnAt + def.finishAt) * 0.5f);
  EXPECT_TRUE(renderer.renderToImage(t.rt(), kSize, out.second));
  if (const char* dir = std::getenv("STUNTLINE_LOOK_PICTURES")) {
    const std::string stem = std::string(dir) + "/" + track::modeName(mode) + std::to_string(index + 1);
    engine::writePng(stem + "_a.png", kSize, out.first);
    engine::writePng(stem + "_b.png", kSize, out.second);
  }
  return out;
}
}  // namespace

TEST(LevelLooks, EveryPairOfOneModeIsApartAtTheOpeningAndInTheMiddle) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  engine::SdlWindow window;
  if (!window.open(engine::SdlWindow::Options::picture(64, 64))) GTEST_SKIP() << "no OpenGL here: " << window.error();
  for (Mode mode : {Mode::GT, Mode::Stunt}) {
    testkit::HarnessOptions o;
    o.ads = "off";
    o.startScene = testkit::kQuietScene;
    o.seed = [](Prefs p) { p.set(keys::TutStates, 16); };
    testkit::Harness t(o);
    engine::GlRenderer renderer(t.rt());
    ASSERT_TRUE(renderer.ok());
    std::vector<std::pair<Picture, Picture>> shots;
    for (int i = 0; i < track::kLevelsPerMode; ++i) shots.push_back(moments(t, renderer, mode, i));
    for (int i = 0; i < track::kLevelsPerMode; ++i)
      for (int j = i + 1; j < track::kLevelsPerMode; ++j) {
        const float open = distance(shots[i].first, shots[j].first),
                    middle = distance(shots[i].second, shots[j].second);
        if (std::getenv("STUNTLINE_LOOK_PICTURES"))
          std::printf("%s %d/%d: %.3f %.3f\n", track::modeName(mode), i + 1, j + 1, open, middle);
        EXPECT_GE(open, kApart) << track::modeName(mode) << " " << i + 1 << " and " << j + 1 << " open alike";
        EXPECT_GE(middle, kApart) << track::modeName(mode) << " " << i + 1 << " and " << j + 1
                                  << " look alike half way";
      }
  }
}
