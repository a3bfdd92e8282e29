// The frames section: FrameEncoder writes a run's frames one at a time as event codes, and
// decodeFrames reads them back with every value range-checked. TouchPlaces is the table both
// sides keep so a finger that comes down where one came down before codes by reference.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/replay/ReplayBytes.h"
#include "game/replay/ReplayFile.h"

namespace game::replay {

using namespace bytes;

namespace {

// The grid form of a frame length, when the length lies on it exactly.
std::optional<std::int64_t> ticksOf(float dt) {
  // Written as a negated test so that NaN is turned away along with negative lengths.
  if (!(dt >= 0.0f) || dt > 10.0f) return std::nullopt;
  const std::int64_t t = std::llround(double(dt) / kTickSeconds);
  // The decoder turns ticks back into seconds with this same expression, so a length counts as on
  // the grid only when the round trip gives the identical float. At 0.1 ms a tick, the float
  // nearest 0.0166 gives 166; a length between two ticks goes out raw.
  if (float(double(t) * kTickSeconds) != dt) return std::nullopt;
  return t;
}

bool hasEvents(const Frame& f) {
  return !f.touches.empty() || f.tilt || f.pad || f.mouseAxisX || f.timeScale || f.screen || f.check || f.drive ||
         !f.ads.empty() || f.topBand;
}

// Writes a new frame length, on the tick grid when it lies on it; true when that one byte is the
// whole frame (a quiet frame of a window whose length moved a little).
bool writeLength(Writer& w, float dt, bool events, std::int64_t& ticks) {
  if (auto t = ticksOf(dt)) {
    // The step is taken from the last length that lay on the grid. A raw length leaves the tick
    // count alone here and in the decoder, so the two counts stay equal.
    const std::int64_t step = *t - ticks;
    ticks = *t;
    if (!events && step >= -32 && step <= 31) {
      // Zigzag folds the sign into the lowest bit: 0, -1, 1, -2 become 0, 1, 2, 3, and -32..31
      // fills 0..63. Going from 166 to 167 ticks is step 1, zigzag 2, byte 0x42.
      w.u8(std::uint8_t(kDtSmall + ((std::uint64_t(step) << 1) ^ std::uint64_t(step >> 63))));
      return true;
    }
    w.u8(kDtTicks);
    w.zigzag(step);
  } else {
    w.u8(kDtRaw);
    w.f32(dt);
  }
  return false;
}

// The frame's changed states, in the order a reader expects them.
void writeStates(Writer& w, const Frame& f, DriveState& lastDrive) {
  if (f.screen) {
    w.u8(kScreen);
    w.f32(f.screen->x);
    w.f32(f.screen->y);
  }
  if (f.timeScale) {
    w.u8(kTimeScale);
    w.f32(*f.timeScale);
  }
  if (f.tilt) {
    w.u8(kTilt);
    for (int i = 0; i < 3; ++i) w.f32((*f.tilt)[i]);
  }
  if (f.pad) {
    w.u8(kPad);
    w.f32(f.pad->steer);
    w.f32(f.pad->throttle);
    w.f32(f.pad->brake);
    w.u8(f.pad->boost ? 1 : 0);
  }
  if (f.mouseAxisX) {
    w.u8(kMouseX);
    w.f32(*f.mouseAxisX);
  }
  if (f.check) {
    w.u8(kCheck);
    w.u32(*f.check);
  }
  if (f.drive) {
    // Only the values that changed follow the flags.
    const DriveState& d = *f.drive;
    // Compared with the controls last written, not with neutral ones; the decoder keeps the same
    // running state and fills in whatever is left out here.
    const bool th = d.throttle != lastDrive.throttle, br = d.brake != lastDrive.brake, st = d.steer != lastDrive.steer;
    w.u8(kDrive);
    // The three switches are sent each time, and bits 8, 16 and 32 announce the floats that
    // follow. A car that is on with only its steering changed gives 1 | 32 = 0x21 and a single
    // float.
    w.u8(std::uint8_t((d.on ? 1 : 0) | (d.boost ? 2 : 0) | (d.handbrake ? 4 : 0) | (th ? 8 : 0) | (br ? 16 : 0) |
                      (st ? 32 : 0)));
    if (th) w.f32(d.throttle);
    if (br) w.f32(d.brake);
    if (st) w.f32(d.steer);
    lastDrive = d;
  }
  if (f.topBand) {
    w.u8(kTopBand);
    w.f32(*f.topBand);
  }
}

void writeAds(Writer& w, const std::vector<AdEvent>& ads) {
  for (const AdEvent& a : ads) {
    w.u8(kAd);
    // The kind takes the low seven bits; the top bit says that the screen's details follow.
    w.u8(std::uint8_t(a.kind | (a.screen ? 0x80 : 0)));
    if (a.screen) {
      w.u8(a.screen->format);
      // Cut to the length the decoder accepts, since it refuses a longer name as damage.
      const std::string name = a.screen->network.substr(0, kMaxAdNetworkName);
      w.u8(std::uint8_t(name.size()));
      w.bytes(name);
      w.f32(a.screen->closeAfter);
      w.f32(a.screen->video);
    }
  }
}

void writeTouches(Writer& w, const std::vector<TouchEvent>& touches, std::uint16_t version, TouchPlaces& places) {
  for (const TouchEvent& t : touches) {
    const int code = phaseCode(t.phase);
    if (code < 0) continue;
    // Stage and phase share the code: stage 1 with phase code 2 is 0x10 + 4 + 2 = 0x16, which the
    // decoder splits again by dividing by 4.
    w.u8(std::uint8_t(kTouch + int(t.stage) * 4 + code));
    // Formats before 3 spell out finger and position each time and leave the places table unused,
    // as the decoder does for them.
    if (version < 3) {
      w.varint(t.finger);
      w.f32(t.position.x);
      w.f32(t.position.y);
      continue;
    }
    // The finger (0..63) and, in the two bits above it, where it is: given, where it last was, or
    // one of the recent places.
    std::size_t index = 0;
    const int form = places.find(t.finger, t.position, index);
    // Finger 5 at its own last place is 5 | (1 << 6) = 0x45, and nothing follows it.
    w.u8(std::uint8_t((t.finger & 63) | (form << 6)));
    if (form == 2) w.u8(std::uint8_t(index));
    if (form == 0) {
      w.f32(t.position.x);
      w.f32(t.position.y);
    }
    // Must come after find: the decoder resolves a reference against the table as it stood before
    // this touch, and only then records the place.
    places.use(t.finger, t.position);
  }
}

}  // namespace

// Appends one frame. Frames that repeat the last length and carry no event are only counted, and
// the count is written when something else has to follow. Otherwise the order is: pending quiet
// run, new length, events, end mark.
void FrameEncoder::add(const Frame& f) {
  ++frames_;
  // Compares the bits, not the values, so that a playback gets exactly the recorded length.
  const bool sameDt = std::memcmp(&f.dt, &dt_, sizeof dt_) == 0;
  const bool events = hasEvents(f);
  if (sameDt && !events) {
    ++quiet_;
    return;
  }
  Writer w;
  // The output is swapped into the writer to append without copying it; each way out from here has
  // to swap it back, or the run so far is lost.
  w.out.swap(out_);
  // Written ahead of the new length, because the decoder gives quiet frames the length in force
  // when it reads the run.
  if (quiet_ != 0) {
    w.u8(kQuiet);
    w.varint(quiet_);
    quiet_ = 0;
  }
  if (!sameDt) {
    const bool whole = writeLength(w, f.dt, events, ticks_);
    dt_ = f.dt;
    if (whole) {
      w.out.swap(out_);
      return;
    }
  }
  // Only the length changed, and it did not fit the one-byte form. The frame starts a new quiet
  // run, which the frames after it can extend.
  if (!events) {
    ++quiet_;
    w.out.swap(out_);
    return;
  }
  writeStates(w, f, drive_);
  writeAds(w, f.ads);
  writeTouches(w, f.touches, version_, places_);
  w.u8(kEnd);
  w.out.swap(out_);
}

// Adds the pending quiet run to a copy, so the encoder's own state is unchanged and frames can
// still be added afterwards.
std::string FrameEncoder::bytes() const {
  if (quiet_ == 0) return out_;
  Writer w;
  w.out = out_;
  w.u8(kQuiet);
  w.varint(quiet_);
  return w.out;
}

namespace {

bool finite(float v) { return std::isfinite(v); }

// One pass over a frames section: what the codes so far have set (the frame length, the last
// car controls, the fingers' places) and the frame being read.
class FrameDecoder {
 public:
  FrameDecoder(const std::string& s, std::size_t begin, std::size_t end, int version, std::vector<Frame>& frames,
               std::string& error)
      : r_(s, begin, end), version_(version), frames_(frames), error_(error) {}

  bool run() {
    // Quiet runs, end marks and lengths are handled between frames; any other code is an event and
    // opens a frame that only an end mark closes. The reader answers zeros once it runs out, so
    // truncation is checked after an event and again after the loop, not at each read.
    while (!r_.done()) {
      const std::uint8_t op = r_.u8();
      if (op == kQuiet) {
        if (!quietRun()) return false;
        continue;
      }
      if (op == kEnd) {
        if (!endMark()) return false;
        continue;
      }
      if (op == kDtRaw || op == kDtTicks || (op >= kDtSmall && op < kDtSmall + 64)) {
        if (!length(op)) return false;
        continue;
      }
      open_ = true;
      if (++events_ > kMaxEventsPerFrame)
        return bad("more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame");
      if (!event(op)) return false;
      if (!r_.ok()) break;
    }
    if (!r_.ok()) return bad("the events end in the middle of one");
    if (open_) return bad("the last frame has no end mark");
    return true;
  }

 private:
  bool bad(const std::string& what) {
    // The number of frames finished so far is also the zero-based index of the one being read.
    error_ = "frame " + std::to_string(frames_.size()) + ": " + what;
    return false;
  }

  bool quietRun() {
    if (open_) return bad("a run of quiet frames inside a frame");
    const std::uint64_t n = r_.varint();
    // The count is tested alone before it is added, so a huge one cannot wrap the sum, and all of
    // it before the insert, so a few bytes cannot demand an enormous allocation.
    if (!r_.ok() || n == 0 || n > kMaxFrames || frames_.size() + n > kMaxFrames)
      return bad("a run of " + std::to_string(n) + " frames is past the limit of " + std::to_string(kMaxFrames));
    Frame q;
    q.dt = dt_;
    frames_.insert(frames_.end(), std::size_t(n), q);
    return true;
  }

  bool endMark() {
    if (!open_) return bad("an end mark with no events before it");
    // The length in force belongs to this frame: a new one is coded before the frame's events.
    cur_.dt = dt_;
    if (frames_.size() >= kMaxFrames) return bad("more frames than the limit of " + std::to_string(kMaxFrames));
    frames_.push_back(std::move(cur_));
    // Starts the next frame from a fresh value, so no state of this one leaks into it.
    cur_ = Frame{};
    open_ = false;
    events_ = 0;
    return true;
  }

  bool length(std::uint8_t op) {
    if (open_) return bad("a frame length inside a frame's events");
    float v;
    if (op == kDtRaw) {
      v = r_.f32();
    } else {
      const std::uint64_t z = op == kDtTicks ? 0 : std::uint64_t(op - kDtSmall);
      // Undoes the zigzag: byte 0x42 gives z = 2 and d = 1; z = 63 gives 31 ^ -1 = -32.
      const std::int64_t d = op == kDtTicks ? r_.zigzag() : std::int64_t(z >> 1) ^ -std::int64_t(z & 1);
      // Bounds the step before it is added. With the 0..10 s check below, the running count cannot
      // creep towards overflow over many frames.
      if (d > 100000000 || d < -100000000) return bad("a frame length step out of range");
      ticks_ += d;
      v = float(double(ticks_) * kTickSeconds);
    }
    if (!r_.ok() || !(finite(v) && v >= 0.0f && v <= 10.0f)) return bad("a frame length that is not 0..10 s");
    dt_ = v;
    // The one-byte form is a complete frame in itself; the other two only set the length for what
    // follows.
    if (op >= kDtSmall) {
      if (frames_.size() >= kMaxFrames) return bad("more frames than the limit of " + std::to_string(kMaxFrames));
      Frame q;
      q.dt = dt_;
      frames_.push_back(q);
    }
    // A length change with no events is one frame on its own, coded as a quiet run of one.
    return true;
  }

  bool event(std::uint8_t op) {
    switch (op) {
      case kTilt: {
        glm::vec3 t;
        for (int i = 0; i < 3; ++i) t[i] = r_.f32();
        if (!finite(t.x) || !finite(t.y) || !finite(t.z)) return bad("a tilt that is not a number");
        cur_.tilt = t;
        return true;
      }
      case kPad: {
        PadState p;
        p.steer = r_.f32();
        p.throttle = r_.f32();
        p.brake = r_.f32();
        p.boost = r_.u8() != 0;
        if (!finite(p.steer) || !finite(p.throttle) || !finite(p.brake))
          return bad("a gamepad axis that is not a number");
        cur_.pad = p;
        return true;
      }
      case kMouseX: {
        const float v = r_.f32();
        if (!finite(v)) return bad("a mouse axis that is not a number");
        cur_.mouseAxisX = v;
        return true;
      }
      case kTimeScale: {
        const float v = r_.f32();
        if (!finite(v) || v < 0.0f || v > 100.0f) return bad("a time scale out of 0..100");
        cur_.timeScale = v;
        return true;
      }
      case kScreen: {
        // Braces fix the order of the two reads, x before y; as ordinary function arguments they
        // could be evaluated either way round.
        glm::vec2 v{r_.f32(), r_.f32()};
        // Comparisons with NaN are false, so the negated range also refuses a size that is not a
        // number.
        if (!(v.x >= 1.0f && v.x <= 16384.0f && v.y >= 1.0f && v.y <= 16384.0f))
          return bad("a screen size out of 1..16384");
        cur_.screen = v;
        return true;
      }
      case kCheck: cur_.check = r_.u32(); return true;
      case kTopBand: {
        const float v = r_.f32();
        if (!(v >= 0.0f && v <= 1.0f)) return bad("a banner band out of 0..1");
        cur_.topBand = v;
        return true;
      }
      case kAd: return ad();
      case kDrive: return drive();
      default: return touch(op);
    }
  }

  bool ad() {
    const std::uint8_t bits = r_.u8();
    const std::uint8_t kind = bits & 0x7F;
    if (kind < AdEvent::Ready || kind > AdEvent::Screen) return bad("an unknown ad event " + std::to_string(kind));
    AdEvent a;
    a.kind = AdEvent::Kind(kind);
    if (bits & 0x80) {
      AdScreen sc;
      sc.format = r_.u8();
      const std::size_t n = r_.u8();
      // Checked before the name is read, so a bad length byte is never used as a count.
      if (sc.format > 7 || n > kMaxAdNetworkName) return bad("an ad screen of an unknown kind or network");
      for (std::size_t i = 0; i < n && r_.ok(); ++i) sc.network.push_back(char(r_.u8()));
      sc.closeAfter = r_.f32();
      sc.video = r_.f32();
      if (!(sc.closeAfter >= 0.0f && sc.closeAfter <= 600.0f && sc.video >= 0.0f && sc.video <= 600.0f))
        return bad("an ad screen's times out of 0..600 s");
      a.screen = std::move(sc);
    }
    if (cur_.ads.size() >= kMaxEventsPerFrame) return bad("too many ad events in one frame");
    cur_.ads.push_back(std::move(a));
    return true;
  }

  bool drive() {
    const std::uint8_t bits = r_.u8();
    // The encoder sets only the low six bits, so either of the top two means damage.
    if (bits & 0xC0) return bad("unknown drive flags");
    drive_.on = bits & 1;
    drive_.boost = bits & 2;
    drive_.handbrake = bits & 4;
    // Controls without a flag keep their value from earlier frames: after 0x21 only the steering
    // is new, while throttle and brake stay as they were.
    if (bits & 8) drive_.throttle = r_.f32();
    if (bits & 16) drive_.brake = r_.f32();
    if (bits & 32) drive_.steer = r_.f32();
    if (!finite(drive_.throttle) || !finite(drive_.brake) || !finite(drive_.steer) || std::fabs(drive_.steer) > 10.0f ||
        std::fabs(drive_.throttle) > 10.0f || std::fabs(drive_.brake) > 10.0f)
      return bad("a car control out of range");
    // The frame gets the full state, so whoever plays it back need not know about the flags.
    cur_.drive = drive_;
    return true;
  }

  // A touch whose bytes run out is no fault here: run() reports the truncation.
  bool touch(std::uint8_t op) {
    // Twelve codes, three stages of four phases. Codes that no other case took and that lie
    // outside this range end here too.
    if (op < kTouch || op >= kTouch + 12) return bad("an unknown event code " + std::to_string(op));
    TouchEvent t;
    t.stage = Stage((op - kTouch) / 4);
    t.phase = std::uint8_t(kPhases[(op - kTouch) % 4]);
    if (version_ < 3) {
      const std::uint64_t finger = r_.varint();
      if (finger >= std::uint64_t(kMaxFingers)) return bad("a finger number past the limit of 64");
      t.finger = std::uint8_t(finger);
      t.position = {r_.f32(), r_.f32()};
    } else {
      const std::uint8_t b = r_.u8();
      t.finger = b & 63;
      std::optional<glm::vec2> at;
      switch (b >> 6) {
        case 0: at = glm::vec2{r_.f32(), r_.f32()}; break;
        // Empty when this finger has not touched yet, which is reported below as a place the
        // recording never had.
        case 1: at = places_.last(t.finger); break;
        case 2: at = places_.recent(r_.u8()); break;
        default: return bad("an unknown touch place form");
      }
      if (!r_.ok()) return true;
      if (!at) return bad("a touch at a place the recording never had");
      t.position = *at;
      // Keeps the table in step with the encoder's; missing one touch would make later references
      // point to other places.
      places_.use(t.finger, t.position);
    }
    if (!finite(t.position.x) || !finite(t.position.y) || std::fabs(t.position.x) > 1e6f ||
        std::fabs(t.position.y) > 1e6f)
      return bad("a touch position out of range");
    cur_.touches.push_back(t);
    return true;
  }

  Reader r_;
  int version_;
  std::vector<Frame>& frames_;
  std::string& error_;
  // Has to go through the same changes as the encoder's table, touch by touch.
  TouchPlaces places_;
  float dt_ = 0.0f;
  std::int64_t ticks_ = 0;
  Frame cur_;
  // Lives across frames, unlike cur_, because a drive event carries only the changed values.
  DriveState drive_;
  std::size_t events_ = 0;
  // True from a frame's first event until its end mark; lengths and quiet runs are refused
  // meanwhile.
  bool open_ = false;
};

// Compares bits, so 0.0 and -0.0 count as different places and a reference restores exactly the
// floats that were recorded.
bool samePlace(glm::vec2 a, glm::vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool bytes::decodeFrames(const std::string& s, std::size_t begin, std::size_t end, int version,
                         std::vector<Frame>& frames, std::string& error) {
  return FrameDecoder(s, begin, end, version, frames, error).run();
}

// Returns the form that goes into the touch byte, trying the cheapest first: 1, the finger's own
// last place, needs nothing more; 2 needs one index byte, set in `index`; 0 means the position
// must be written out.
int TouchPlaces::find(int finger, glm::vec2 p, std::size_t& index) const {
  if (const auto& l = last_[std::size_t(finger & 63)]; l && samePlace(*l, p)) return 1;
  for (std::size_t i = 0; i < recent_.size(); ++i)
    if (samePlace(recent_[i], p)) {
      index = i;
      return 2;
    }
  return 0;
}

std::optional<glm::vec2> TouchPlaces::last(int finger) const { return last_[std::size_t(finger & 63)]; }

std::optional<glm::vec2> TouchPlaces::recent(std::size_t index) const {
  // The index comes from the file and may point past the places seen so far.
  if (index >= recent_.size()) return std::nullopt;
  return recent_[index];
}

// Moves the place to the front of the recent list, without duplicates, and drops the oldest past
// kRecent. With A, B, C in the list, using C gives C, A, B, so B is then index 2. Indexes shift
// with each touch, so both sides must call this in the same order.
void TouchPlaces::use(int finger, glm::vec2 p) {
  last_[std::size_t(finger & 63)] = p;
  auto it = std::find_if(recent_.begin(), recent_.end(), [&](glm::vec2 q) { return samePlace(p, q); });
  if (it != recent_.end()) recent_.erase(it);
  recent_.insert(recent_.begin(), p);
  if (recent_.size() > kRecent) recent_.pop_back();
}

}  // namespace game::replay
