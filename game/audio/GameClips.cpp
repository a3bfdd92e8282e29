#include "game/audio/GameClips.h"

#include <array>
#include <cmath>
#include <future>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"

namespace game {
namespace {
using namespace engine::synth;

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
    mixInto(w, tone(brassTable(), midiHz(midi), chordLen, {0.015, 0.4, 0.5f, 0.45}, 0.004), samplesFor(chordAt), 0.3f,
            false);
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

// Tyres sliding: noise through a narrow band near 2 kHz that wavers. A loop with no seam: the
// wobble fits whole cycles into the second, and the extra tail is faded into the start.
Wave squeal() {
  const int n = samplesFor(1.0), m = samplesFor(0.05);
  Wave w(std::size_t(n + m), 0.0f);
  Noise noise{0x5a11u};
  float low = 0.0f, band = 0.0f;
  for (int i = 0; i < n + m; ++i) {
    const double t = double(i) / kRate;
    const double fc = 2100.0 + 260.0 * std::sin(2.0 * kPi * 6.0 * t) + 120.0 * std::sin(2.0 * kPi * 13.0 * t);
    const float f = float(2.0 * std::sin(kPi * fc / kRate));
    const float x = noise.next();
    low += f * band;
    const float high = x - low - 0.08f * band;  // a high Q: more whistle than hiss
    band += f * high;
    w[std::size_t(i)] = band;
  }
  for (int i = 0; i < m; ++i) {
    const float k = float(i) / float(m);
    w[std::size_t(i)] = w[std::size_t(i)] * k + w[std::size_t(n + i)] * (1.0f - k);
  }
  w.resize(std::size_t(n));
  return w;
}

// A landing: a low body thump falling in pitch, with a short crunch of noise on top.
Wave thump() {
  const int n = samplesFor(0.45);
  Wave w(std::size_t(n), 0.0f);
  Noise noise{0x7a3bu};
  const float* sine = sineTable().data();
  std::uint32_t phase = 0;
  float low = 0.0f;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    phase += phaseStep(38.0 + 70.0 * std::exp(-t / 0.04));
    low += 0.08f * (noise.next() - low);
    w[std::size_t(i)] =
        sine[phase >> Table::kShift] * float(std::exp(-t / 0.11)) + 1.6f * low * float(std::exp(-t / 0.03));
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
  const Note melody[] = {{76, 0, 2},  {79, 2, 1.5}, {77, 3.5, 0.5}, {76, 4, 3},  {72, 7, 1}, {77, 8, 2},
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

void synthesizeGameClips(engine::AudioClips& clips) {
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
  clips.add(makeClip("squeal", squeal(), 0.45f, 0.0, 0.0));
  clips.add(makeClip("thump", thump(), 0.9f, 0.001, 0.05));
  clips.add(menu.get());
  clips.add(level.get());
}

}  // namespace game
