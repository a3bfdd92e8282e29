/*
 * Checks engineNote, which turns speed, top speed, throttle and nitro into revs, gear, pitch and
 * volume. The first test sweeps the speed from rest to the top and compares each note with the one
 * before; the second feeds it idle, odd and non-finite values. Both hold the results to the same
 * limits through sane.
 */
#include "engine/vehicle/EngineNote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::engineNote;

constexpr float kTop = 200.0f;

bool sane(const engine::EngineNote& n) {
  return std::isfinite(n.rpm) && std::isfinite(n.pitch) && std::isfinite(n.volume) && n.rpm >= engine::kEngineIdleRpm &&
         n.rpm <= engine::kEngineRedlineRpm && n.gear >= 1 && n.gear <= engine::kEngineGears && n.pitch > 0.3f &&
         n.pitch < 2.5f && n.volume >= 0.0f && n.volume <= 1.0f;
}

TEST(EngineNote, RevsClimbInAGearAndFallAtEachShift) {
  int shifts = 0;
  engine::EngineNote last = engineNote(0.0f, kTop, 1.0f, false);
  EXPECT_EQ(last.gear, 1);
  // Steps of 0.5 are exact in a float, so the sweep lands on 200 itself and the last note belongs
  // to the top speed.
  for (float kmh = 0.5f; kmh <= kTop; kmh += 0.5f) {
    const engine::EngineNote n = engineNote(kmh, kTop, 1.0f, false);
    ASSERT_TRUE(sane(n)) << kmh;
    ASSERT_GE(n.gear, last.gear) << kmh;
    if (n.gear == last.gear) {
      // Equal revs are allowed, so a flat stretch within a gear passes; only a fall is an error.
      EXPECT_GE(n.rpm, last.rpm) << "revs fall within gear " << n.gear << " at " << kmh;
      EXPECT_GE(n.pitch, last.pitch) << kmh;
    } else {
      ++shifts;
      EXPECT_EQ(n.gear, last.gear + 1) << kmh;
      EXPECT_LT(n.rpm, last.rpm - 1000.0f) << "no drop at the shift to gear " << n.gear;
    }
    last = n;
  }
  // Passing through every gear once takes one shift fewer than there are gears.
  EXPECT_EQ(shifts, engine::kEngineGears - 1);
  EXPECT_EQ(last.gear, engine::kEngineGears);
}

TEST(EngineNote, IdleThrottleNitroAndBadFigures) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  const engine::EngineNote idle = engineNote(0.0f, kTop, 0.0f, false);
  EXPECT_FLOAT_EQ(idle.rpm, engine::kEngineIdleRpm);
  EXPECT_EQ(idle.gear, 1);

  struct Case {
    const char* what;
    float kmh, top, throttle;
    bool nitro;
  };
  const Case cases[] = {
      {"nan speed", nan, kTop, 1.0f, false},          {"nan top", 50.0f, nan, 1.0f, false},
      {"nan throttle", 50.0f, kTop, nan, true},       {"infinite speed", inf, kTop, 1.0f, true},
      {"zero top", 30.0f, 0.0f, 1.0f, false},         {"reversing", -25.0f, kTop, 1.0f, false},
      {"far past the top", 900.0f, kTop, 1.0f, true}, {"pedal past full", 60.0f, kTop, 7.0f, false},
  };
  for (const Case& c : cases) EXPECT_TRUE(sane(engineNote(c.kmh, c.top, c.throttle, c.nitro))) << c.what;
  // A speed that is not a number counts as standing still, so without throttle it gives plain
  // idle.
  EXPECT_FLOAT_EQ(engineNote(nan, kTop, 0.0f, false).rpm, engine::kEngineIdleRpm);

  // The pedal revs the engine at a standstill and makes it louder; nitro lifts the revs.
  EXPECT_GT(engineNote(0.0f, kTop, 1.0f, false).rpm, idle.rpm + 1000.0f);
  EXPECT_GT(engineNote(80.0f, kTop, 1.0f, false).volume, engineNote(80.0f, kTop, 0.0f, false).volume);
  EXPECT_GT(engineNote(80.0f, kTop, 1.0f, true).rpm, engineNote(80.0f, kTop, 1.0f, false).rpm);
  // The gear depends on the size of the speed, not its sign: 25 km/h backwards and forwards must
  // agree.
  EXPECT_EQ(engineNote(-25.0f, kTop, 1.0f, false).gear, engineNote(25.0f, kTop, 1.0f, false).gear);
}

}  // namespace
