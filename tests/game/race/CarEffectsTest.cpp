// What the driven car throws off, on the real level scene: a slide smokes,
// marks the road and squeals; grip stops all three; a jump lands with a thump
// and a puff; after dark the lamps glow.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/vehicle/CarController.h"
#include "game/dressing/CarEffects.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

namespace {
using namespace game;

testkit::HarnessOptions level(int index) { return testkit::levelStart({.level = index}); }

bool smoking(engine::GameObject& car) {
  for (auto* fx : car.runtime().findObjectsOfType<engine::ParticleEffect>())
    if (fx->gameObject().name() == "TyreSmoke" && fx->enabled) return true;
  return false;
}
}  // namespace

TEST(CarEffects, ASlideSmokesMarksAndSquealsAndAJumpLandsWithAThump) {
  testkit::Harness t(level(0));
  t.seconds(3.5);
  engine::GameObject& car = *GamePlayController::instance()->car.get();
  auto& fx = *car.getComponent<CarEffects>();
  auto& rb = *car.getComponent<engine::Rigidbody>();
  auto* squeal = t.find("TyreSqueal")->getComponent<engine::AudioSource>();

  // Rolling straight: nothing.
  rb.setVelocity(car.transform().forward() * 15.0f);
  t.frames(3);
  EXPECT_FALSE(smoking(car));
  EXPECT_EQ(fx.skidQuads(), 0u);

  // Thrown sideways across the road at speed.
  for (int i = 0; i < 20; ++i) {
    rb.setVelocity(car.transform().forward() * 15.0f + car.transform().right() * 9.0f);
    t.frames(1);
  }
  EXPECT_GT(fx.slip(), 0.0f);
  EXPECT_TRUE(smoking(car));
  EXPECT_GT(fx.skidQuads(), 4u) << "the rear tyres leave marks";
  EXPECT_TRUE(squeal->isPlaying());

  // Gripping again: the smoke stops, the marks stay, the squeal ends.
  const std::size_t marks = fx.skidQuads();
  for (int i = 0; i < 10; ++i) {
    rb.setVelocity(car.transform().forward() * 15.0f);
    t.frames(1);
  }
  EXPECT_FALSE(smoking(car));
  EXPECT_EQ(fx.skidQuads(), marks);
  EXPECT_FALSE(squeal->isPlaying());

  // A drop of a few metres lands once.
  car.getComponent<engine::CarController>()->teleport(car.transform().position() + glm::vec3(0, 5, 0),
                                                      car.transform().rotation());
  t.seconds(2.0);
  EXPECT_EQ(fx.landings(), 1);
}

TEST(CarEffects, LampsGlowAfterDarkOnly) {
  for (int index : {0, 7}) {  // Harbour Sprint by day, Midnight Motorway at night
    testkit::Harness t(level(index));
    t.frames(3);
    EXPECT_EQ(t.findAny("HeadGlow") != nullptr, index == 7) << "level " << index + 1;
  }
}
