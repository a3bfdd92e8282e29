/*
 * Builds sounds as float sample buffers and turns them into 16-bit clips. Oscillators add table
 * lookups, driven by a wrapping 32-bit phase, into a zeroed Wave; applyEnv then multiplies that
 * buffer in place, so it has to run after them. Score renders each distinct instrument, chord and
 * length once, caches the wave and mixes it into the loop with mixInto. Levels may exceed 1 along
 * the way, because makeClip scales by the loudest sample at the end.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine::synth {

int samplesFor(double seconds) { return int(std::lround(seconds * kRate)); }
double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
// A full cycle is 2^32, so adding the step to an unsigned phase wraps at the cycle's end without a
// test; 440 Hz gives 42852281 per sample.
std::uint32_t phaseStep(double hz) { return std::uint32_t(std::llround(hz / kRate * kTurn)); }

Table::Table() {
  for (int i = 0; i < kSize; ++i) data_[std::size_t(i)] = float(std::sin(2.0 * kPi * i / kSize));
}

// k * i walks the sine k times as fast, and the mask wraps it because kSize is a power of two:
// harmonic 3 at i = 3000 reads 9000 & 8191 = 808. A level of 0 skips the loop but still advances
// k, so the place in the list decides the harmonic.
Table::Table(const Table& sine, std::initializer_list<float> harmonics) {
  int k = 1;
  for (float a : harmonics) {
    for (int i = 0; a != 0.0f && i < kSize; ++i)
      data_[std::size_t(i)] += a * sine.data_[std::size_t((k * i) & (kSize - 1))];
    ++k;
  }
}

// Built on the first call and kept; the other tables call this inside their own initialisers, so
// any of them may be asked for first.
const Table& sineTable() {
  static const Table t;
  return t;
}
const Table& softTable() {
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

// Adds an oscillator into out; vibrato (a fraction of the pitch at 5.5 Hz) fades in
// after the first tenth of a second, as a player would do it.
void addOsc(Wave& out, const Table& table, double hz, float gain, double vibrato, std::uint32_t phase) {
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
  // One step covers a whole block, since vibPhase moves once per 32 samples, not once per sample.
  const std::uint32_t vibStep = phaseStep(5.5) * kBlock;
  const int vibStart = samplesFor(0.1);
  std::uint32_t vibPhase = 0;
  for (int i0 = 0; i0 < n; i0 += kBlock) {
    std::uint32_t s = step;
    // Blocks start at multiples of 32, so the first one past sample 4410 starts at 4416. vibPhase
    // is still 0 there, so the pitch moves off from its nominal value without a jump.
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
  // Only the first four frequencies are read; callers with longer chords need addOsc per note, as
  // voices does.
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

void applyEnv(Wave& w, const Env& e) {
  const int n = int(w.size());
  // At least one sample, so the ramp never divides by zero, and at most n, so it stays inside the
  // buffer; an empty wave gives 0 and skips the loops.
  const int a = std::min(n, std::max(1, samplesFor(e.attack)));
  const int r = std::min(n, std::max(1, samplesFor(e.release)));
  float* p = w.data();
  float ramp = 0.0f;
  for (int i = 0; i < a; ++i, ramp += 1.0f / float(a)) p[i] *= ramp;
  if (e.decay > 0.0) {
    // Per-sample factor that brings g to 1/e after decay seconds. With sustain 0.35 the level is
    // then 0.35 + 0.65 * 0.368, about 0.59. g starts at 1 where the attack ends, so the two parts
    // join.
    const float d = float(std::exp(-1.0 / (e.decay * kRate)));
    float g = 1.0f;
    for (int i = a; i < n; ++i, g *= d) p[i] *= e.sustain + (1.0f - e.sustain) * g;
  }
  ramp = 0.0f;  // the last sample lands on silence
  for (int i = n - 1; i >= n - r; --i, ramp += 1.0f / float(r)) p[i] *= ramp;
}

Wave tone(const Table& table, double hz, double seconds, const Env& env, double vibrato) {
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
  // The exponent is twice that of the envelope's decay, so the modulation index falls twice as
  // fast as the volume. decay must be above 0.
  const float indexDecay = float(std::exp(-2.0 / (decay * kRate)));
  const float toPhase = float(kTurn / (2.0 * kPi));
  std::uint32_t phase = 0, modPhase = 0;
  float* o = w.data();
  for (std::size_t i = 0; i < w.size(); ++i) {
    float m = sine[modPhase >> Table::kShift] * index;
    // The offset can be negative, so it goes through a signed integer first: converting a negative
    // float straight to unsigned is undefined. The unsigned sum then wraps correctly. index has to
    // stay below pi for the offset to fit in 32 signed bits.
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
    // Sweeps from 160 Hz down towards 45 Hz, reaching about 87 Hz after 0.03 s. Adding up steps
    // keeps the phase continuous while the pitch changes.
    double hz = 45.0 + 115.0 * std::exp(-t / 0.03);
    w[i] = sine[phase >> Table::kShift];
    phase += phaseStep(hz);
  }
  applyEnv(w, {0.001, 0.09, 0.0f, 0.03});
  return w;
}

Wave snare() {
  Wave w(std::size_t(samplesFor(0.2)), 0.0f);
  Noise noise{0x5eed1234u};
  OnePole lp{0.3f};
  for (float& s : w) {
    float x = noise.next();
    s = x - lp.low(x);
  }
  applyEnv(w, {0.001, 0.05, 0.0f, 0.03});
  // Same 0.2 s as the noise, so body[i] below stays in range.
  Wave body = tone(sineTable(), 190.0, 0.2, {0.001, 0.035, 0.0f, 0.03});
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = 0.8f * w[i] + 0.6f * body[i];
  return w;
}

Wave hat() {
  Wave w(std::size_t(samplesFor(0.06)), 0.0f);
  Noise noise{0xabcdef01u};
  // Two high-pass stages in series, each with its own filter state, cut the lows more steeply than
  // the snare's single one.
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
  // % keeps the sign, hence the second step: start -3 in 10 samples gives -3, then 7. With wrap,
  // dst must not be empty. Without it, a negative start becomes 0 and src still plays from its
  // first sample.
  start = wrap ? ((start % n) + n) % n : std::max(0L, start);
  // Copies in runs up to the end of dst: 25 samples into 10 from start 7 go in as 3, 10, 10 and 2,
  // so a source longer than the loop overlaps itself.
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
  // A fade of 0 leaves that end untouched; any other starts or ends the clip on an exact 0.
  const int in = std::min(n, samplesFor(fadeIn)), out = std::min(n, samplesFor(fadeOut));
  for (int i = 0; i < in; ++i) p[i] *= float(i) / float(in);
  for (int i = 0; i < out; ++i) p[n - 1 - i] *= float(i) / float(out);
  float top = 0.0f;
  for (int i = 0; i < n; ++i) top = p[i] > top ? p[i] : (-p[i] > top ? -p[i] : top);
  // Measured after the fades, so peak holds for what is stored. Silence gets scale 0 instead of a
  // division by zero. peak must not exceed 1, or samples leave the 16-bit range.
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

// Whole samples per beat, with the fraction dropped: 120 bpm gives 22050, 130 gives 20353. The
// loop is an exact multiple of that. beat_ must stay declared before out_, whose size uses it.
Score::Score(int bpm, int beats) : beat_(kRate * 60 / bpm), out_(std::size_t(beat_ * beats), 0.0f) {}

void Score::play(Instrument ins, std::vector<int> notes, double atBeat, double beats, float gain) {
  const int len = int(std::lround(beats * beat_));
  // Gain and position are left out of the key because they are applied while mixing. Note order
  // counts: the same chord listed differently is rendered again.
  Key key{ins, std::move(notes), len};
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(key, render(ins, key.notes, double(len) / kRate)).first;
  mixInto(out_, it->second, std::lround(atBeat * beat_), gain, true);
}

bool Score::Key::operator<(const Key& o) const { return std::tie(ins, notes, len) < std::tie(o.ins, o.notes, o.len); }

namespace {
// Oscillators of a chord share one buffer and one envelope.
Wave voices(const Table& table, const std::vector<int>& notes, double seconds, const Env& env, double vibrato = 0.0) {
  Wave w(std::size_t(samplesFor(seconds)), 0.0f);
  // addChord has four slots and no vibrato; anything else takes one addOsc pass per note.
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
}  // namespace

Wave Score::render(Instrument ins, const std::vector<int>& notes, double seconds) {
  switch (ins) {
    case Instrument::Pad: {
      // The top note gets a second voice a few cents off: a slow, soft chorus for
      // the price of one more oscillator.
      Wave w(std::size_t(samplesFor(seconds)), 0.0f);
      std::vector<double> hz;
      for (int midi : notes) hz.push_back(midiHz(midi));
      // Needs at least one note. 1.004 is about 7 cents: beside 440 Hz it beats 1.76 times a
      // second. Chords of up to three notes leave addChord a slot for it.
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
    // The drums ignore notes and seconds and have fixed lengths.
    case Instrument::Kick: return kick();
    case Instrument::Snare: return snare();
    case Instrument::Hat: return hat();
  }
  return {};
}

}  // namespace engine::synth
