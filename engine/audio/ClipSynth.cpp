#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <future>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 4294967296.0;  // one cycle of a 32-bit phase

using Wave = std::vector<float>;

int samplesFor(double seconds) { return int(std::lround(seconds * kRate)); }
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
std::uint32_t phaseStep(double hz) { return std::uint32_t(std::llround(hz / kRate * kTurn)); }

// One cycle of a waveform read through a 32-bit phase. A plain lookup per sample
// (8192 points, about -70 dB of error) instead of a sin() per harmonic keeps
// start-up cheap even in debug builds; the harmonic lists stay below ~9 kHz for
// our notes, so nothing aliases.
class Table {
 public:
  static constexpr int kBits = 13;
  static constexpr int kSize = 1 << kBits;
  static constexpr int kShift = 32 - kBits;

  Table() {
    for (int i = 0; i < kSize; ++i) data_[std::size_t(i)] = float(std::sin(2.0 * kPi * i / kSize));
  }
  // harmonics[k] is the level of harmonic k+1, read from the sine table.
  Table(const Table& sine, std::initializer_list<float> harmonics) {
    int k = 1;
    for (float a : harmonics) {
      for (int i = 0; a != 0.0f && i < kSize; ++i)
        data_[std::size_t(i)] += a * sine.data_[std::size_t((k * i) & (kSize - 1))];
      ++k;
    }
  }
  const float* data() const { return data_.data(); }

 private:
  std::array<float, kSize> data_{};
};

const Table& sineTable() {
  static const Table t;
  return t;
}
const Table& softTable() {  // flute and pad: nearly pure, a little body
  static const Table t{sineTable(), {1.0f, 0.22f, 0.07f}};
  return t;
}
const Table& brassTable() {
  static const Table t{sineTable(), {1.0f, 0.7f, 0.5f, 0.35f, 0.25f, 0.15f, 0.1f, 0.06f}};
  return t;
}
const Table& squareTable() {
  static const Table t{sineTable(), {1.0f, 0.0f, 1.0f / 3, 0.0f, 1.0f / 5, 0.0f, 1.0f / 7, 0.0f, 1.0f / 9}};
  return t;
}
const Table& sawTable() {
  static const Table t{sineTable(), {1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, 1.0f / 6, 1.0f / 7, 1.0f / 8}};
  return t;
}

// Deterministic noise so every start-up makes the same sounds.
struct Noise {
  std::uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(std::int32_t(s)) * (1.0f / 2147483648.0f);
  }
};

// Adds an oscillator into out; vibrato (a fraction of the pitch at 5.5 Hz) fades in
// after the first tenth of a second, as a player would do it.
void addOsc(Wave& out, const Table& table, double hz, float gain, double vibrato = 0.0, std::uint32_t phase = 0) {
  const float* t = table.data();
  float* o = out.data();
  const int n = int(out.size());
  const std::uint32_t step = phaseStep(hz);
  if (vibrato <= 0.0) {
    for (int i = 0; i < n; ++i) {
      o[i] += gain * t[phase >> Table::kShift];
      phase += step;
    }
    return;
  }
  // The wobble is slow, so the step is updated once per block.
  constexpr int kBlock = 32;
  const float* sine = sineTable().data();
  const std::uint32_t vibStep = phaseStep(5.5) * kBlock;
  const int vibStart = samplesFor(0.1);
  std::uint32_t vibPhase = 0;
  for (int i0 = 0; i0 < n; i0 += kBlock) {
    std::uint32_t s = step;
    if (i0 >= vibStart) {
      s = std::uint32_t(double(step) * (1.0 + vibrato * sine[vibPhase >> Table::kShift]));
      vibPhase += vibStep;
    }
    for (int i = i0, end = std::min(n, i0 + kBlock); i < end; ++i) {
      o[i] += gain * t[phase >> Table::kShift];
      phase += s;
    }
  }
}

// Adds up to four steady oscillators in one pass over out: long chords are the
// costliest part of the music, and one pass touches the buffer once. Unused
// slots stay at phase 0, where every table reads 0.
void addChord(Wave& out, const Table& table, const std::vector<double>& hz, float gain) {
  std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  if (hz.size() > 0) s0 = phaseStep(hz[0]);
  if (hz.size() > 1) s1 = phaseStep(hz[1]);
  if (hz.size() > 2) s2 = phaseStep(hz[2]);
  if (hz.size() > 3) s3 = phaseStep(hz[3]);
  std::uint32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
  const float* t = table.data();
  float* o = out.data();
  const int n = int(out.size());
  for (int i = 0; i < n; ++i) {
    o[i] += gain * (t[p0 >> Table::kShift] + t[p1 >> Table::kShift] + t[p2 >> Table::kShift] + t[p3 >> Table::kShift]);
    p0 += s0;
    p1 += s1;
    p2 += s2;
    p3 += s3;
  }
}

// Attack from silence, a decay towards a sustain level, and a release to silence at the end.
struct Env {
  double attack = 0.005;
  double decay = 0.0;  // time constant in seconds; 0 holds the peak
  float sustain = 1.0f;
  double release = 0.02;
};

void applyEnv(Wave& w, const Env& e) {
  const int n = int(w.size());
  const int a = std::min(n, std::max(1, samplesFor(e.attack)));
  const int r = std::min(n, std::max(1, samplesFor(e.release)));
  float* p = w.data();
  float ramp = 0.0f;
  for (int i = 0; i < a; ++i, ramp += 1.0f / float(a)) p[i] *= ramp;
  if (e.decay > 0.0) {
    const float d = float(std::exp(-1.0 / (e.decay * kRate)));
    float g = 1.0f;
    for (int i = a; i < n; ++i, g *= d) p[i] *= e.sustain + (1.0f - e.sustain) * g;
  }
  ramp = 0.0f;  // the last sample lands on silence
  for (int i = n - 1; i >= n - r; --i, ramp += 1.0f / float(r)) p[i] *= ramp;
}

Wave tone(const Table& table, double hz, double seconds, const Env& env, double vibrato = 0.0) {
  Wave w(std::size_t(samplesFor(seconds)), 0.0f);
  addOsc(w, table, hz, 1.0f, vibrato);
  applyEnv(w, env);
  return w;
}

// A two-operator FM bell: the brightness dies away faster than the note.
Wave bell(double hz, double seconds, double decay, float index) {
  Wave w(std::size_t(samplesFor(seconds)), 0.0f);
  const float* sine = sineTable().data();
  const std::uint32_t step = phaseStep(hz), modStep = phaseStep(hz * 2.0);
  const float indexDecay = float(std::exp(-2.0 / (decay * kRate)));
  const float toPhase = float(kTurn / (2.0 * kPi));
  std::uint32_t phase = 0, modPhase = 0;
  float* o = w.data();
  for (std::size_t i = 0; i < w.size(); ++i) {
    float m = sine[modPhase >> Table::kShift] * index;
    std::uint32_t p = phase + std::uint32_t(std::int32_t(m * toPhase));
    o[i] = sine[p >> Table::kShift];
    phase += step;
    modPhase += modStep;
    index *= indexDecay;
  }
  applyEnv(w, {0.002, decay, 0.0f, std::min(0.05, seconds / 4)});
  return w;
}

Wave kick() {
  Wave w(std::size_t(samplesFor(0.3)), 0.0f);
  const float* sine = sineTable().data();
  std::uint32_t phase = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    double t = double(i) / kRate;
    double hz = 45.0 + 115.0 * std::exp(-t / 0.03);
    w[i] = sine[phase >> Table::kShift];
    phase += phaseStep(hz);
  }
  applyEnv(w, {0.001, 0.09, 0.0f, 0.03});
  return w;
}

// One-pole low-pass; subtracting it from the input gives a high-pass.
struct OnePole {
  float a, y = 0.0f;
  float low(float x) { return y += a * (x - y); }
};

Wave snare() {
  Wave w(std::size_t(samplesFor(0.2)), 0.0f);
  Noise noise{0x5eed1234u};
  OnePole lp{0.3f};
  for (float& s : w) {
    float x = noise.next();
    s = x - lp.low(x);
  }
  applyEnv(w, {0.001, 0.05, 0.0f, 0.03});
  Wave body = tone(sineTable(), 190.0, 0.2, {0.001, 0.035, 0.0f, 0.03});
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = 0.8f * w[i] + 0.6f * body[i];
  return w;
}

Wave hat() {
  Wave w(std::size_t(samplesFor(0.06)), 0.0f);
  Noise noise{0xabcdef01u};
  OnePole lp1{0.6f}, lp2{0.6f};
  for (float& s : w) {
    float x = noise.next();
    x -= lp1.low(x);
    s = x - lp2.low(x);
  }
  applyEnv(w, {0.0005, 0.012, 0.0f, 0.01});
  return w;
}

// Adds src into dst from start; with wrap, what runs past the end continues at the start.
void mixInto(Wave& dst, const Wave& src, long start, float gain, bool wrap) {
  const long n = long(dst.size());
  const float* s = src.data();
  long left = long(src.size());
  start = wrap ? ((start % n) + n) % n : std::max(0L, start);
  while (left > 0 && start < n) {
    const long run = std::min(left, n - start);
    float* d = dst.data() + start;
    for (long i = 0; i < run; ++i) d[i] += gain * s[i];
    s += run;
    left -= run;
    if (!wrap) break;
    start = 0;
  }
}

// Fades the ends, scales the loudest sample to peak and stores 16-bit samples.
// Raw pointers in these loops: debug builds are what most of us start every day.
ClipRef makeClip(const char* name, Wave w, float peak, double fadeIn, double fadeOut) {
  const int n = int(w.size());
  float* p = w.data();
  const int in = std::min(n, samplesFor(fadeIn)), out = std::min(n, samplesFor(fadeOut));
  for (int i = 0; i < in; ++i) p[i] *= float(i) / float(in);
  for (int i = 0; i < out; ++i) p[n - 1 - i] *= float(i) / float(out);
  float top = 0.0f;
  for (int i = 0; i < n; ++i) top = p[i] > top ? p[i] : (-p[i] > top ? -p[i] : top);
  const float scale = top > 0.0f ? peak * 32767.0f / top : 0.0f;
  std::vector<std::int16_t> samples(std::size_t(n), 0);
  std::int16_t* o = samples.data();
  for (int i = 0; i < n; ++i) o[i] = std::int16_t(std::lrint(p[i] * scale));
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  clip->samples = std::move(samples);
  return clip;
}

Wave click() {
  const double len = 0.06;
  const Env env{0.001, 0.012, 0.0f, 0.01};
  Wave w = tone(sineTable(), 1600.0, len, env);
  mixInto(w, tone(sineTable(), 3300.0, len, env), 0, 0.3f, false);
  return w;
}

Wave tick() {
  const double len = 0.04;
  const Env env{0.0005, 0.006, 0.0f, 0.006};
  Wave w = tone(sineTable(), 2400.0, len, env);
  mixInto(w, tone(sineTable(), 5200.0, len, env), 0, 0.35f, false);
  return w;
}

Wave star() {
  Wave w(std::size_t(samplesFor(0.5)), 0.0f);
  const int notes[] = {88, 92, 95, 100};  // E major rising to the octave
  for (int i = 0; i < 4; ++i) {
    double start = 0.055 * i;
    mixInto(w, bell(midiHz(notes[i]), 0.5 - start, 0.14, 1.2f), samplesFor(start), 0.8f - 0.06f * i, false);
  }
  Noise noise{0x57a2u};
  for (int i = 0; i < 14; ++i) {
    double hz = 4000.0 + 4000.0 * (0.5 + 0.5 * noise.next());
    double at = 0.05 + 0.35 * (0.5 + 0.5 * noise.next());
    mixInto(w, tone(sineTable(), hz, 0.015, {0.001, 0.004, 0.0f, 0.004}), samplesFor(at), 0.15f, false);
  }
  return w;
}

Wave finish() {
  Wave w(std::size_t(samplesFor(1.5)), 0.0f);
  const Env brass{0.012, 0.25, 0.7f, 0.04};
  struct Note {
    int midi;
    double at, len;
  };
  const Note fanfare[] = {{67, 0.00, 0.13}, {72, 0.13, 0.13}, {76, 0.26, 0.13}, {79, 0.39, 0.30}, {76, 0.69, 0.12}};
  for (const Note& n : fanfare)
    mixInto(w, tone(brassTable(), midiHz(n.midi), n.len, brass, 0.004), samplesFor(n.at), 0.5f, false);
  const double chordAt = 0.81, chordLen = 1.5 - 0.81;
  for (int midi : {72, 76, 79, 84}) {
    mixInto(w, tone(brassTable(), midiHz(midi), chordLen, {0.015, 0.4, 0.5f, 0.45}, 0.004), samplesFor(chordAt),
            0.3f, false);
    mixInto(w, bell(midiHz(midi + 12), chordLen, 0.3, 1.0f), samplesFor(chordAt), 0.12f, false);
  }
  return w;
}

// A burst of noise through a resonant filter sweeping up then settling, over a low thump.
Wave nitro() {
  const int n = samplesFor(0.8);
  Wave w(std::size_t(n), 0.0f);
  Noise noise{0x417e0u};
  const float* sine = sineTable().data();
  float low = 0.0f, band = 0.0f, f = 0.0f;
  std::uint32_t thumpPhase = 0;
  for (int i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    if (i % 16 == 0) {  // the sweep is slow, so the coefficient need not change every sample
      double fc = t < 0.22 ? 350.0 + 2900.0 * (t / 0.22) : 600.0 + 2650.0 * std::exp(-(t - 0.22) / 0.25);
      f = float(2.0 * std::sin(kPi * fc / kRate));
    }
    float x = noise.next();
    low += f * band;
    float high = x - low - 0.7f * band;
    band += f * high;
    float env = t < 0.03 ? float(t / 0.03) : float(std::exp(-(t - 0.03) / 0.32));
    float thump = sine[thumpPhase >> Table::kShift] * float(std::exp(-t / 0.07));
    thumpPhase += phaseStep(45.0 + 65.0 * std::exp(-t / 0.05));
    w[std::size_t(i)] = env * (0.8f * band + 0.35f * low) + 0.6f * thump;
  }
  return w;
}

// One second of engine at its base pitch; the player's revs come from the source's
// pitch. Every periodic part fits a whole number of cycles into the loop, and the
// timed parts wrap around its end, so the loop has no seam.
Wave engineLoop() {
  const int n = kRate;
  const int firing = 46;  // combustion pulses per second at pitch 1
  Wave w(std::size_t(n), 0.0f);
  Noise noise{0xe6e6e6u};
  // Cycles per loop and level: the half-rate partial gives the uneven lope of a real engine.
  const std::pair<int, float> partials[] = {{firing / 2, 0.35f}, {firing, 1.0f},      {2 * firing, 0.65f},
                                            {3 * firing, 0.45f}, {4 * firing, 0.35f}, {5 * firing, 0.22f},
                                            {6 * firing, 0.16f}, {8 * firing, 0.08f}};
  // Whole cycles per loop: the phase steps' rounding leaves the seam off by a
  // hundred-thousandth of a cycle, far below hearing.
  for (auto [cycles, level] : partials)
    addOsc(w, sineTable(), cycles, 0.5f * level, 0.0, std::uint32_t(noise.next() * 2147483647.0f));
  const Wave pulse = tone(sineTable(), 170.0, 0.018, {0.0005, 0.004, 0.0f, 0.004});
  for (int k = 0; k < firing; ++k) {
    long at = long(std::lround(double(k) * n / firing + 30.0 * noise.next()));
    mixInto(w, pulse, at, 0.9f + 0.2f * noise.next(), true);
  }
  // Noise filtered around the loop twice so the filter state at the end meets the start.
  Wave hiss(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) hiss[std::size_t(i)] = noise.next();
  OnePole lp{0.12f};
  for (int i = 0; i < n; ++i) lp.low(hiss[std::size_t(i)]);
  const float* sine = sineTable().data();
  const std::uint32_t beatStep = phaseStep(firing);
  std::uint32_t beatPhase = 0;
  for (int i = 0; i < n; ++i) {
    float y = lp.low(hiss[std::size_t(i)]);
    float beat = 0.5f + 0.5f * sine[beatPhase >> Table::kShift];
    beatPhase += beatStep;
    w[std::size_t(i)] += 0.6f * y * (0.3f + 0.7f * beat * beat);
  }
  float* p = w.data();
  float top = 0.0f;
  for (int i = 0; i < n; ++i) top = std::max(top, std::abs(p[i]));
  for (int i = 0; i < n; ++i) p[i] = std::tanh(1.6f * p[i] / top);  // a little grit
  return w;
}

enum class Instrument { Pad, Bell, Bass, Flute, Stab, Lead, Kick, Snare, Hat };

// A loop of whole beats. Notes that ring past the end wrap to the start, which is
// what the loop sounds like when it repeats, so it has no seam. A chord is rendered
// as one sound, and identical sounds are rendered once and mixed again: mixing is
// most of the cost.
class Score {
 public:
  Score(int bpm, int beats) : beat_(kRate * 60 / bpm), out_(std::size_t(beat_ * beats), 0.0f) {}

  void play(Instrument ins, std::vector<int> notes, double atBeat, double beats, float gain) {
    const int len = int(std::lround(beats * beat_));
    Key key{ins, std::move(notes), len};
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, render(ins, key.notes, double(len) / kRate)).first;
    mixInto(out_, it->second, std::lround(atBeat * beat_), gain, true);
  }
  void note(Instrument ins, int midi, double atBeat, double beats, float gain) {
    play(ins, {midi}, atBeat, beats, gain);
  }
  Wave take() { return std::move(out_); }

 private:
  struct Key {
    Instrument ins;
    std::vector<int> notes;
    int len;
    bool operator<(const Key& o) const { return std::tie(ins, notes, len) < std::tie(o.ins, o.notes, o.len); }
  };

  // Oscillators of a chord share one buffer and one envelope.
  static Wave voices(const Table& table, const std::vector<int>& notes, double seconds, const Env& env,
                     double vibrato = 0.0) {
    Wave w(std::size_t(samplesFor(seconds)), 0.0f);
    if (vibrato == 0.0 && notes.size() <= 4) {
      std::vector<double> hz;
      for (int midi : notes) hz.push_back(midiHz(midi));
      addChord(w, table, hz, 1.0f);
    } else {
      for (int midi : notes) addOsc(w, table, midiHz(midi), 1.0f, vibrato);
    }
    applyEnv(w, env);
    return w;
  }

  static Wave render(Instrument ins, const std::vector<int>& notes, double seconds) {
    switch (ins) {
      case Instrument::Pad: {
        // The top note gets a second voice a few cents off: a slow, soft chorus for
        // the price of one more oscillator.
        Wave w(std::size_t(samplesFor(seconds)), 0.0f);
        std::vector<double> hz;
        for (int midi : notes) hz.push_back(midiHz(midi));
        hz.push_back(hz.back() * 1.004);
        addChord(w, softTable(), hz, 0.5f);
        applyEnv(w, {0.3, 0.0, 1.0f, 0.6});
        return w;
      }
      case Instrument::Bell: {
        Wave w(std::size_t(samplesFor(seconds)), 0.0f);
        for (int midi : notes) mixInto(w, bell(midiHz(midi), seconds, 0.3, 1.1f), 0, 1.0f, false);
        return w;
      }
      case Instrument::Bass: return voices(sawTable(), notes, seconds, {0.003, 0.12, 0.35f, 0.02});
      case Instrument::Flute: return voices(softTable(), notes, seconds, {0.06, 0.0, 1.0f, 0.12}, 0.003);
      case Instrument::Stab: return voices(squareTable(), notes, seconds, {0.004, 0.08, 0.3f, 0.03});
      case Instrument::Lead: return voices(squareTable(), notes, seconds, {0.008, 0.2, 0.6f, 0.04}, 0.004);
      case Instrument::Kick: return kick();
      case Instrument::Snare: return snare();
      case Instrument::Hat: return hat();
    }
    return {};
  }

  int beat_;
  Wave out_;
  std::map<Key, Wave> cache_;
};

struct Chord {
  int bass;
  std::array<int, 3> pad;
  std::array<int, 4> arp;
};

// Calm, in C major: Cmaj7 - Am7 - Fmaj7 - G, four bars at 90 bpm.
Wave menuMusic() {
  // The pads leave the root to the bass, which keeps the sevenths soft.
  const Chord chords[] = {{48, {64, 67, 71}, {72, 76, 79, 83}},
                          {45, {60, 64, 67}, {69, 72, 76, 79}},
                          {41, {57, 60, 64}, {69, 72, 76, 77}},
                          {43, {59, 62, 67}, {67, 71, 74, 79}}};
  const int arpOrder[] = {0, 1, 2, 3, 1, 2, 3, 2};
  Score s(90, 16);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    const double at = bar * 4.0;
    s.play(Instrument::Pad, {c.pad.begin(), c.pad.end()}, at, 4.5, 0.2f);
    for (int e = 0; e < 8; ++e) s.note(Instrument::Bell, c.arp[std::size_t(arpOrder[e])], at + e * 0.5, 1.0, 0.2f);
    s.note(Instrument::Flute, c.bass, at, 2.0, 0.45f);
    s.note(Instrument::Flute, c.bass, at + 2.0, 2.0, 0.4f);
  }
  struct Note {
    int midi;
    double at, len;
  };
  const Note melody[] = {{76, 0, 2},  {79, 2, 1.5}, {77, 3.5, 0.5}, {76, 4, 3},   {72, 7, 1},  {77, 8, 2},
                         {76, 10, 1}, {74, 11, 1},  {74, 12, 2},    {71, 14, 1}, {72, 15, 1}};
  for (const Note& n : melody) s.note(Instrument::Flute, n.midi, n.at, n.len, 0.28f);
  return s.take();
}

// Driving, in A minor: Am - F - C - G twice at 140 bpm, drums throughout, the lead
// joining for the second half.
Wave levelMusic() {
  const Chord chords[] = {{45, {57, 60, 64}, {69, 72, 76, 81}},
                          {41, {57, 60, 65}, {69, 72, 77, 81}},
                          {48, {55, 60, 64}, {67, 72, 76, 79}},
                          {43, {55, 59, 62}, {67, 71, 74, 79}}};
  Score s(140, 32);
  for (int beat = 0; beat < 32; ++beat) {
    const Chord& c = chords[(beat / 4) % 4];
    s.note(Instrument::Kick, 0, beat, 1.0, 0.9f);
    if (beat % 2 == 1) s.note(Instrument::Snare, 0, beat, 1.0, 0.5f);
    s.note(Instrument::Hat, 0, beat + 0.5, 0.25, 0.3f);
    s.note(Instrument::Hat, 0, beat + 0.25, 0.25, 0.1f);
    s.note(Instrument::Hat, 0, beat + 0.75, 0.25, 0.1f);
    s.note(Instrument::Bass, c.bass, beat, 0.5, 0.4f);
    s.note(Instrument::Bass, c.bass + 12, beat + 0.5, 0.5, 0.35f);
    s.play(Instrument::Stab, {c.pad.begin(), c.pad.end()}, beat + 0.5, 0.35, 0.1f);
    if (beat < 16)
      for (int e = 0; e < 2; ++e)
        s.note(Instrument::Bell, c.arp[std::size_t((beat * 2 + e) % 4)], beat + e * 0.5, 1.0, 0.12f);
  }
  struct Note {
    int midi;
    double at, len;  // in eighths from the start of the second half
  };
  const Note lead[] = {{76, 0, 2},  {72, 2, 1},  {76, 3, 1},  {79, 4, 2},  {76, 6, 2},  {77, 8, 2},  {76, 10, 1},
                       {72, 11, 1}, {74, 12, 2}, {72, 14, 2}, {76, 16, 2}, {79, 18, 2}, {84, 20, 2}, {83, 22, 1},
                       {79, 23, 1}, {83, 24, 2}, {81, 26, 2}, {79, 28, 2}, {74, 30, 2}};
  for (const Note& n : lead) s.note(Instrument::Lead, n.midi, 16 + n.at * 0.5, n.len * 0.5, 0.28f);
  return s.take();
}

}  // namespace

void synthesizeGameClips(AudioClips& clips) {
  // The music loops are most of the work: make them on their own threads meanwhile.
  auto menu = std::async([] { return makeClip("menuMusic", menuMusic(), 0.75f, 0.0, 0.0); });
  auto level = std::async([] { return makeClip("levelMusic", levelMusic(), 0.75f, 0.0, 0.0); });
  // Peaks differ on purpose: the interface blips sit under the music and the engine.
  clips.add(makeClip("click", click(), 0.7f, 0.001, 0.008));
  clips.add(makeClip("tick", tick(), 0.6f, 0.0005, 0.005));
  clips.add(makeClip("star", star(), 0.7f, 0.002, 0.04));
  clips.add(makeClip("finish", finish(), 0.8f, 0.004, 0.12));
  clips.add(makeClip("nitro", nitro(), 0.85f, 0.004, 0.06));
  clips.add(makeClip("engine", engineLoop(), 0.8f, 0.0, 0.0));
  clips.add(menu.get());
  clips.add(level.get());
}

}  // namespace engine
