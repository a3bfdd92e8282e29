// Particles move in every run, headless included, once a frame on game time:
// thinned by the quality preset, frozen at time scale 0, and left to die out
// when their effect stops emitting.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualitySettings.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

TEST(ParticleSimulator, HeadlessRunsMoveEffectsThinnedByThePreset) {
  struct Case {
    int level;
    std::size_t expected;  // 60 per second for 0.25 s (lifetime 0.35 s), at the preset's density
  };
  for (Case c : {Case{0, 4}, Case{1, 8}, Case{3, 15}}) {
    SCOPED_TRACE(c.level);
    testkit::Harness h("Main");
    h.frames(2);  // after the menu has applied the saved graphics setting
    h.rt().service<QualitySettings>()->setLevel(c.level);
    auto& e = h.rt().createObject("Flame").addComponent<ParticleEffect>();
    h.frames(15);
    EXPECT_NEAR(double(e.particles().size()), double(c.expected), 1.0);
    for (auto& p : e.particles()) EXPECT_GT(p.age, 0.0f);
  }
}

TEST(ParticleSimulator, StopsAtTimeScaleZeroAndDiesOutWhenDisabled) {
  testkit::Harness h("Main");
  auto& e = h.rt().createObject("Flame").addComponent<ParticleEffect>();
  h.frames(10);
  std::size_t live = e.particles().size();
  ASSERT_GT(live, 0u);
  glm::vec3 first = e.particles().front().position;
  h.rt().time().timeScale = 0;
  h.frames(10);
  EXPECT_EQ(e.particles().size(), live);
  EXPECT_EQ(e.particles().front().position, first);
  h.rt().time().timeScale = 1;
  e.enabled = false;
  h.seconds(e.lifetime + 0.05);
  EXPECT_TRUE(e.particles().empty());
}

}  // namespace
}  // namespace engine
