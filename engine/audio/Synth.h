// The toolkit our sounds are made with, in code: wavetable oscillators and
// chords, envelopes, an FM bell, drum voices, deterministic noise, a one-pole
// filter, mixing with wrap-around for seamless loops, a small loop sequencer
// (Score) and the step that turns a wave into a 16-bit AudioClip. Mono, 44.1
// kHz. Holds no state and plays nothing; which sounds a title makes with it
// is the title's business (the game's live in game/audio/).
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/SeededRandom.h"

namespace engine::synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 4294967296.0;  // one cycle of a 32-bit phase

using Wave = std::vector<float>;

int samplesFor(double seconds);
double midiHz(int note);
std::uint32_t phaseStep(double hz);

// One cycle of a waveform read through a 32-bit phase. A plain lookup per sample
// (8192 points, about -70 dB of error) instead of a sin() per harmonic keeps
// start-up cheap even in debug builds; keep harmonic lists below ~9 kHz for the
// notes played, so nothing aliases.
class Table {
 public:
  static constexpr int kBits = 13;
  static constexpr int kSize = 1 << kBits;
  static constexpr int kShift = 32 - kBits;

  Table();  // a sine
  // harmonics[k] is the level of harmonic k+1, read from the sine table.
  Table(const Table& sine, std::initializer_list<float> harmonics);
  const float* data() const { return data_.data(); }

 private:
  std::array<float, kSize> data_{};
};

const Table& sineTable();
const Table& softTable();  // flute and pad: nearly pure, a little body
const Table& brassTable();
const Table& squareTable();
const Table& sawTable();

// Deterministic noise in [-1, 1) from the engine's one seeded source, so every start-up makes the same sounds.
struct Noise {
  explicit Noise(std::uint32_t seed) : random(seed) {}
  SeededRandom random;
  float next() { return random() * 2.0f - 1.0f; }
};

// One-pole low-pass; subtracting it from the input gives a high-pass.
struct OnePole {
  float a, y = 0.0f;
  float low(float x) { return y += a * (x - y); }
};

// Adds an oscillator into out; vibrato (a fraction of the pitch at 5.5 Hz) fades in
// after the first tenth of a second, as a player would do it.
void addOsc(Wave& out, const Table& table, double hz, float gain, double vibrato = 0.0, std::uint32_t phase = 0);
// Adds up to four steady oscillators in one pass over out.
void addChord(Wave& out, const Table& table, const std::vector<double>& hz, float gain);

// Attack from silence, a decay towards a sustain level, and a release to silence at the end.
struct Env {
  double attack = 0.005;
  double decay = 0.0;  // time constant in seconds; 0 holds the peak
  float sustain = 1.0f;
  double release = 0.02;
};
void applyEnv(Wave& w, const Env& e);

Wave tone(const Table& table, double hz, double seconds, const Env& env, double vibrato = 0.0);
// A two-operator FM bell: the brightness dies away faster than the note.
Wave bell(double hz, double seconds, double decay, float index);
Wave kick();
Wave snare();
Wave hat();

// Adds src into dst from start; with wrap, what runs past the end continues at the start.
void mixInto(Wave& dst, const Wave& src, long start, float gain, bool wrap);

// Fades the ends, scales the loudest sample to peak and stores 16-bit samples.
ClipRef makeClip(const char* name, Wave w, float peak, double fadeIn, double fadeOut);

enum class Instrument { Pad, Bell, Bass, Flute, Stab, Lead, Kick, Snare, Hat };

// A loop of whole beats. Notes that ring past the end wrap to the start, which is
// what the loop sounds like when it repeats, so it has no seam. A chord is rendered
// as one sound, and identical sounds are rendered once and mixed again: mixing is
// most of the cost.
class Score {
 public:
  Score(int bpm, int beats);
  void play(Instrument ins, std::vector<int> notes, double atBeat, double beats, float gain);
  void note(Instrument ins, int midi, double atBeat, double beats, float gain) {
    play(ins, {midi}, atBeat, beats, gain);
  }
  Wave take() { return std::move(out_); }

 private:
  struct Key {
    Instrument ins;
    std::vector<int> notes;
    int len;
    bool operator<(const Key& o) const;
  };
  static Wave render(Instrument ins, const std::vector<int>& notes, double seconds);

  int beat_;
  Wave out_;
  std::map<Key, Wave> cache_;
};

}  // namespace engine::synth
