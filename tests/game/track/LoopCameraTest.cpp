// The driving camera round the loops and corkscrews: the real level scene, the
// car carried through every loop and corkscrew of every level along its line,
// and frames drawn small on the way. No frame may hide the car behind something solid, be
// mostly black (the camera inside the loop's shell) or lose the car from the picture: each
// frame is drawn again without the car, and the car must make a chase view's difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/io/PngWrite.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/private/GlRenderer.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/track/LoopAssist.h"
#include "game/track/TrackLayout.h"
#include "tests/support/Harness.h"

namespace {
using namespace game;

constexpr glm::ivec2 kSize{96, 54};
// A frame is black when more than this share of it is darker than kDark (of 255): the
// shell's underside seen from inside is about 0.9 of the picture, a lit level at most 0.3.
constexpr float kBlackShare = 0.5f;
constexpr int kDark = 22;
// The car in view covers this share of the frame, where the picture drawn without it changes by more
// than kChanged: 4-11 % from behind it or from a loop's centre; none when something hides it, a quarter
// and up to all of it when the camera is pressed against it or inside it.
constexpr float kCarShare = 0.015f, kCarCloseShare = 0.2f;
constexpr int kChanged = 30;

// The laid line at a distance, between its two nearest samples.
track::TrackSample along(const std::vector<track::TrackSample>& line, float d) {
  std::size_t i = 1;
  while (i + 1 < line.size() && line[i].distance < d) ++i;
  const track::TrackSample &a = line[i - 1], &b = line[i];
  const float k = glm::clamp((d - a.distance) / std::max(b.distance - a.distance, 1e-3f), 0.0f, 1.0f);
  track::TrackSample s = a;
  s.position = glm::mix(a.position, b.position, k);
  s.forward = glm::normalize(glm::mix(a.forward, b.forward, k));
  s.up = glm::normalize(glm::mix(a.up, b.up, k));
  s.right = glm::normalize(glm::cross(s.up, s.forward));
  return s;
}

// The share of the frame where two pictures differ.
float changedShare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int changed = 0;
  for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
            std::abs(int(a[i + 2]) - int(b[i + 2])) >
        kChanged)
      ++changed;
  return float(changed) / float(kSize.x * kSize.y);
}

float darkShare(const std::vector<std::uint8_t>& px) {
  int dark = 0;
  for (std::size_t i = 0; i + 3 < px.size(); i += 4)
    if (0.3f * px[i] + 0.59f * px[i + 1] + 0.11f * px[i + 2] < kDark) ++dark;
  return float(dark) / float(kSize.x * kSize.y);
}
}  // namespace

TEST(LoopCamera, EveryLoopAndCorkscrewOfEveryLevelKeepsTheCarInViewOnALitScreen) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  engine::SdlWindow window;
  if (!window.open(engine::SdlWindow::Options::picture(64, 64))) GTEST_SKIP() << "no OpenGL here: " << window.error();
  int loopsSeen = 0, screwsSeen = 0;
  for (int level = 0; level < track::kLevelsPerMode; ++level) {
    testkit::HarnessOptions o;
    o.ads = "off";
    o.startScene = "ImpossibleStunts";
    o.seed = [level](Prefs p) {
      p.set(keys::TutStates, 16);
      p.set(keys::SelectedLevel1, level);
    };
    testkit::Harness t(o);
    auto* lt = t.rt().findObjectOfType<LevelTrack>();
    ASSERT_NE(lt, nullptr);
    if (lt->built.loops.empty() && lt->built.corkscrews.empty()) continue;
    engine::GlRenderer renderer(t.rt());
    ASSERT_TRUE(renderer.ok());
    t.seconds(3.3);  // the intro hands over to the driving camera
    engine::GameObject* car = GamePlayController::instance()->car.get();
    engine::GameObject* cam = t.find("vrocCamera");
    ASSERT_TRUE(car && cam);
    // The car is carried, not driven: what is tested is the camera.
    car->getComponent<engine::Rigidbody>()->setKinematic(true);
    for (auto* assist : t.rt().findObjectsOfType<track::LoopAssist>()) assist->setEnabled(false);
    auto* world = engine::PhysicsWorld::of(t.rt());
    const auto& line = lt->built.centreLine;
    // The car carried along the line from `from` to `to` metres, a frame every `step`.
    const auto carry = [&](float from, float to, float step, const std::string& what) {
      int frame = 0;
      for (float d = from; d < to; d += step, ++frame) {
        const track::TrackSample s = along(line, d);
        car->transform().setPosition(s.position + s.up * 0.6f);
        car->transform().setRotation(glm::quat_cast(glm::mat3(s.right, s.up, s.forward)));
        t.frames(1);
        if (frame % 8) continue;  // about every 2 m
        SCOPED_TRACE("stunt level " + std::to_string(level + 1) + ", " + what + " at " + std::to_string(int(from)) +
                     " m, " + std::to_string(d - from) + " m on");
        const glm::vec3 eye = cam->transform().position();
        for (const glm::vec3& part : {glm::vec3(0, 0.6f, 0), glm::vec3(0, 0.1f, 1.6f), glm::vec3(0, 0.1f, -1.6f)}) {
          const glm::vec3 p = car->transform().position() + car->transform().rotation() * part;
          EXPECT_FALSE(world->raycast(eye, p, car).has_value()) << "something solid hides the car";
        }
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(renderer.renderToImage(t.rt(), kSize, px));
        const float share = darkShare(px);
        EXPECT_LT(share, kBlackShare) << "a black frame";
        std::vector<std::uint8_t> without;
        for (engine::Transform* part : car->transform().children()) part->gameObject().setActive(false);
        ASSERT_TRUE(renderer.renderToImage(t.rt(), kSize, without));
        for (engine::Transform* part : car->transform().children()) part->gameObject().setActive(true);
        const float seen = changedShare(px, without);
        EXPECT_GT(seen, kCarShare) << "the car is out of the picture";
        EXPECT_LT(seen, kCarCloseShare) << "the camera is pressed against the car, or inside it";
        if (const char* dir = std::getenv("STUNTLINE_LOOP_FRAMES"))
          engine::writePng(std::string(dir) + "/s" + std::to_string(level + 1) + "_" + what + "_" +
                               std::to_string(int(from)) + "_" + std::to_string(frame) + ".png",
                           kSize, px);
      }
    };
    for (const track::LoopSection& loop : lt->built.loops) {
      ++loopsSeen;
      carry(loop.entryDistance - 25.0f, loop.entryDistance + track::loopLength(loop.radius) + 20.0f,
            loop.speedKmh / 3.6f / 60.0f, "loop");
    }
    // A corkscrew turns the road over the car: the camera must not end up on the road's far side.
    for (const track::CorkscrewSection& screw : lt->built.corkscrews) {
      ++screwsSeen;
      float start = 0.0f;
      for (const track::TrackSample& s : line)
        if (glm::length(s.position - screw.entry) < 0.5f) start = s.distance;
      carry(start - 20.0f, start + screw.length + 20.0f, 100.0f / 3.6f / 60.0f, "corkscrew");
    }
  }
  EXPECT_GE(loopsSeen, 5) << "the stunt levels' loops";
  EXPECT_GE(screwsSeen, 2) << "the stunt levels' corkscrews";
}
