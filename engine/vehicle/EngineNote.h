// The engine's note from the car's speed: a pretend six-speed gearbox picks the
// gear, the revs climb through it and fall back at each shift, and the note's
// pitch and loudness follow. Sound only: nothing here reaches the physics.
#pragma once

namespace engine {

struct EngineNote {
  int gear = 1;         // 1..kEngineGears
  float rpm = 0.0f;     // kEngineIdleRpm..kEngineRedlineRpm
  float pitch = 1.0f;   // for the engine loop's voice
  float volume = 1.0f;  // 0..1; a silenced game mutes the voice instead
};

inline constexpr int kEngineGears = 6;
inline constexpr float kEngineIdleRpm = 900.0f;
inline constexpr float kEngineShiftRpm = 6400.0f;
inline constexpr float kEngineRedlineRpm = 7200.0f;

// speedKmh may be negative (reversing rides first gear); topKmh is the car's
// top speed as it stands (its nitro top while boosting); throttle 0..1.
// Bad figures (NaN, infinities) give the idle note.
EngineNote engineNote(float speedKmh, float topKmh, float throttle, bool nitro);

}  // namespace engine
