#include "game/replay/ReplayFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/input/Input.h"

namespace game::replay {

namespace {

constexpr char kMagic[8] = {'S', 'T', 'L', 'R', 'E', 'P', 'L', 'Y'};

enum Op : std::uint8_t {
  kEnd = 0x00,
  kQuiet = 0x01,
  kDtRaw = 0x02,
  kDtTicks = 0x03,
  kTilt = 0x04,
  kPad = 0x05,
  kMouseX = 0x06,
  kTimeScale = 0x07,
  kScreen = 0x08,
  kCheck = 0x09,
  kDrive = 0x0A,
  kAd = 0x0B,
  kTopBand = 0x0C,
  kTouch = 0x10,    // + stage * 4 + phase code
  kDtSmall = 0x40,  // + zigzag of a step of -32..31 grid ticks: a quiet frame of a window in one byte
};

int phaseCode(std::uint8_t phase) {
  switch (engine::TouchPhase(phase)) {
    case engine::TouchPhase::Began: return 0;
    case engine::TouchPhase::Moved: return 1;
    case engine::TouchPhase::Ended: return 2;
    case engine::TouchPhase::Canceled: return 3;
    default: return -1;
  }
}
constexpr engine::TouchPhase kPhases[4] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                           engine::TouchPhase::Ended, engine::TouchPhase::Canceled};

class Writer {
 public:
  std::string out;
  void u8(std::uint8_t v) { out.push_back(char(v)); }
  void u16(std::uint16_t v) {
    u8(std::uint8_t(v));
    u8(std::uint8_t(v >> 8));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(std::uint8_t(v >> (8 * i)));
  }
  void f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      u8(std::uint8_t(v | 0x80));
      v >>= 7;
    }
    u8(std::uint8_t(v));
  }
  void zigzag(std::int64_t v) { varint((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
  void bytes(const std::string& s) { out += s; }
};

class Reader {
 public:
  Reader(const std::string& s, std::size_t begin, std::size_t end) : s_(s), at_(begin), end_(end) {}
  bool done() const { return at_ >= end_; }
  std::size_t left() const { return end_ - at_; }
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  std::uint8_t u8() {
    if (at_ >= end_) return fail(), 0;
    return std::uint8_t(s_[at_++]);
  }
  std::uint16_t u16() {
    std::uint16_t lo = u8();
    return std::uint16_t(lo | (std::uint16_t(u8()) << 8));
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(u8()) << (8 * i);
    return v;
  }
  float f32() {
    std::uint32_t v = u32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = u8();
      v |= std::uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    return fail(), 0;
  }
  std::int64_t zigzag() {
    std::uint64_t v = varint();
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
  }
  void fail() { ok_ = false, at_ = end_; }

 private:
  const std::string& s_;
  std::size_t at_, end_;
  bool ok_ = true;
};

// The grid form of a frame length, when the length lies on it exactly.
std::optional<std::int64_t> ticksOf(float dt) {
  if (!(dt >= 0.0f) || dt > 10.0f) return std::nullopt;
  const std::int64_t t = std::llround(double(dt) / kTickSeconds);
  if (float(double(t) * kTickSeconds) != dt) return std::nullopt;
  return t;
}

}  // namespace

void FrameEncoder::add(const Frame& f) {
  Writer w;
  w.out.swap(out_);
  ++frames_;
  auto flushQuiet = [&] {
    if (quiet_ == 0) return;
    w.u8(kQuiet);
    w.varint(quiet_);
    quiet_ = 0;
  };
  const bool sameDt = std::memcmp(&f.dt, &dt_, sizeof dt_) == 0;
  const bool events = !f.touches.empty() || f.tilt || f.pad || f.mouseAxisX || f.timeScale || f.screen || f.check ||
                      f.drive || !f.ads.empty() || f.topBand;
  if (sameDt && !events) {
    ++quiet_;
    w.out.swap(out_);
    return;
  }
  flushQuiet();
  if (!sameDt) {
    if (auto t = ticksOf(f.dt)) {
      const std::int64_t step = *t - ticks_;
      ticks_ = *t;
      dt_ = f.dt;
      if (!events && step >= -32 && step <= 31) {
        w.u8(std::uint8_t(kDtSmall + ((std::uint64_t(step) << 1) ^ std::uint64_t(step >> 63))));
        w.out.swap(out_);
        return;
      }
      w.u8(kDtTicks);
      w.zigzag(step);
    } else {
      w.u8(kDtRaw);
      w.f32(f.dt);
    }
    dt_ = f.dt;
  }
  if (!events) {
    ++quiet_;
    w.out.swap(out_);
    return;
  }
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
    const bool th = d.throttle != drive_.throttle, br = d.brake != drive_.brake, st = d.steer != drive_.steer;
    w.u8(kDrive);
    w.u8(std::uint8_t((d.on ? 1 : 0) | (d.boost ? 2 : 0) | (d.handbrake ? 4 : 0) | (th ? 8 : 0) | (br ? 16 : 0) |
                      (st ? 32 : 0)));
    if (th) w.f32(d.throttle);
    if (br) w.f32(d.brake);
    if (st) w.f32(d.steer);
    drive_ = d;
  }
  if (f.topBand) {
    w.u8(kTopBand);
    w.f32(*f.topBand);
  }
  for (const AdEvent& a : f.ads) {
    w.u8(kAd);
    w.u8(std::uint8_t(a.kind | (a.screen ? 0x80 : 0)));
    if (a.screen) {
      w.u8(a.screen->format);
      const std::string name = a.screen->network.substr(0, kMaxAdNetworkName);
      w.u8(std::uint8_t(name.size()));
      w.bytes(name);
      w.f32(a.screen->closeAfter);
      w.f32(a.screen->video);
    }
  }
  for (const TouchEvent& t : f.touches) {
    const int code = phaseCode(t.phase);
    if (code < 0) continue;
    w.u8(std::uint8_t(kTouch + int(t.stage) * 4 + code));
    if (version_ < 3) {
      w.varint(t.finger);
      w.f32(t.position.x);
      w.f32(t.position.y);
      continue;
    }
    // The finger (0..63) and, in the two bits above it, where it is: given, where it last was, or
    // one of the recent places.
    std::size_t index = 0;
    const int form = places_.find(t.finger, t.position, index);
    w.u8(std::uint8_t((t.finger & 63) | (form << 6)));
    if (form == 2) w.u8(std::uint8_t(index));
    if (form == 0) {
      w.f32(t.position.x);
      w.f32(t.position.y);
    }
    places_.use(t.finger, t.position);
  }
  w.u8(kEnd);
  w.out.swap(out_);
}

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

bool decodeFrames(const std::string& s, std::size_t begin, std::size_t end, int version, std::vector<Frame>& frames,
                  std::string& error) {
  Reader r(s, begin, end);
  TouchPlaces places;
  float dt = 0.0f;
  std::int64_t ticks = 0;
  Frame cur;
  DriveState drive;
  std::size_t events = 0;
  bool open = false;
  auto bad = [&](const std::string& what) {
    error = "frame " + std::to_string(frames.size()) + ": " + what;
    return false;
  };
  auto checkDt = [&](float v) { return finite(v) && v >= 0.0f && v <= 10.0f; };
  while (!r.done()) {
    const std::uint8_t op = r.u8();
    if (op == kQuiet) {
      if (open) return bad("a run of quiet frames inside a frame");
      const std::uint64_t n = r.varint();
      if (!r.ok() || n == 0 || n > kMaxFrames || frames.size() + n > kMaxFrames)
        return bad("a run of " + std::to_string(n) + " frames is past the limit of " + std::to_string(kMaxFrames));
      Frame q;
      q.dt = dt;
      frames.insert(frames.end(), std::size_t(n), q);
      continue;
    }
    if (op == kEnd) {
      if (!open) return bad("an end mark with no events before it");
      cur.dt = dt;
      if (frames.size() >= kMaxFrames) return bad("more frames than the limit of " + std::to_string(kMaxFrames));
      frames.push_back(std::move(cur));
      cur = Frame{};
      open = false;
      events = 0;
      continue;
    }
    if (op == kDtRaw || op == kDtTicks || (op >= kDtSmall && op < kDtSmall + 64)) {
      if (open) return bad("a frame length inside a frame's events");
      float v;
      if (op == kDtRaw) {
        v = r.f32();
      } else {
        const std::uint64_t z = op == kDtTicks ? 0 : std::uint64_t(op - kDtSmall);
        const std::int64_t d = op == kDtTicks ? r.zigzag() : std::int64_t(z >> 1) ^ -std::int64_t(z & 1);
        if (d > 100000000 || d < -100000000) return bad("a frame length step out of range");
        ticks += d;
        v = float(double(ticks) * kTickSeconds);
      }
      if (!r.ok() || !checkDt(v)) return bad("a frame length that is not 0..10 s");
      dt = v;
      if (op >= kDtSmall) {
        if (frames.size() >= kMaxFrames) return bad("more frames than the limit of " + std::to_string(kMaxFrames));
        Frame q;
        q.dt = dt;
        frames.push_back(q);
      }
      // A length change with no events is one frame on its own, coded as a quiet run of one.
      continue;
    }
    open = true;
    if (++events > kMaxEventsPerFrame)
      return bad("more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame");
    switch (op) {
      case kTilt: {
        glm::vec3 t;
        for (int i = 0; i < 3; ++i) t[i] = r.f32();
        if (!finite(t.x) || !finite(t.y) || !finite(t.z)) return bad("a tilt that is not a number");
        cur.tilt = t;
        break;
      }
      case kPad: {
        PadState p;
        p.steer = r.f32();
        p.throttle = r.f32();
        p.brake = r.f32();
        p.boost = r.u8() != 0;
        if (!finite(p.steer) || !finite(p.throttle) || !finite(p.brake))
          return bad("a gamepad axis that is not a number");
        cur.pad = p;
        break;
      }
      case kMouseX: {
        const float v = r.f32();
        if (!finite(v)) return bad("a mouse axis that is not a number");
        cur.mouseAxisX = v;
        break;
      }
      case kTimeScale: {
        const float v = r.f32();
        if (!finite(v) || v < 0.0f || v > 100.0f) return bad("a time scale out of 0..100");
        cur.timeScale = v;
        break;
      }
      case kScreen: {
        glm::vec2 v{r.f32(), r.f32()};
        if (!(v.x >= 1.0f && v.x <= 16384.0f && v.y >= 1.0f && v.y <= 16384.0f))
          return bad("a screen size out of 1..16384");
        cur.screen = v;
        break;
      }
      case kCheck: cur.check = r.u32(); break;
      case kTopBand: {
        const float v = r.f32();
        if (!(v >= 0.0f && v <= 1.0f)) return bad("a banner band out of 0..1");
        cur.topBand = v;
        break;
      }
      case kAd: {
        const std::uint8_t bits = r.u8();
        const std::uint8_t kind = bits & 0x7F;
        if (kind < AdEvent::Ready || kind > AdEvent::Screen) return bad("an unknown ad event " + std::to_string(kind));
        AdEvent a;
        a.kind = AdEvent::Kind(kind);
        if (bits & 0x80) {
          AdScreen sc;
          sc.format = r.u8();
          const std::size_t n = r.u8();
          if (sc.format > 7 || n > kMaxAdNetworkName) return bad("an ad screen of an unknown kind or network");
          for (std::size_t i = 0; i < n && r.ok(); ++i) sc.network.push_back(char(r.u8()));
          sc.closeAfter = r.f32();
          sc.video = r.f32();
          if (!(sc.closeAfter >= 0.0f && sc.closeAfter <= 600.0f && sc.video >= 0.0f && sc.video <= 600.0f))
            return bad("an ad screen's times out of 0..600 s");
          a.screen = std::move(sc);
        }
        if (cur.ads.size() >= kMaxEventsPerFrame) return bad("too many ad events in one frame");
        cur.ads.push_back(std::move(a));
        break;
      }
      case kDrive: {
        const std::uint8_t bits = r.u8();
        if (bits & 0xC0) return bad("unknown drive flags");
        drive.on = bits & 1;
        drive.boost = bits & 2;
        drive.handbrake = bits & 4;
        if (bits & 8) drive.throttle = r.f32();
        if (bits & 16) drive.brake = r.f32();
        if (bits & 32) drive.steer = r.f32();
        if (!finite(drive.throttle) || !finite(drive.brake) || !finite(drive.steer) || std::fabs(drive.steer) > 10.0f ||
            std::fabs(drive.throttle) > 10.0f || std::fabs(drive.brake) > 10.0f)
          return bad("a car control out of range");
        cur.drive = drive;
        break;
      }
      default: {
        if (op < kTouch || op >= kTouch + 12) return bad("an unknown event code " + std::to_string(op));
        TouchEvent t;
        t.stage = Stage((op - kTouch) / 4);
        t.phase = std::uint8_t(kPhases[(op - kTouch) % 4]);
        if (version < 3) {
          const std::uint64_t finger = r.varint();
          if (finger >= std::uint64_t(kMaxFingers)) return bad("a finger number past the limit of 64");
          t.finger = std::uint8_t(finger);
          t.position = {r.f32(), r.f32()};
        } else {
          const std::uint8_t b = r.u8();
          t.finger = b & 63;
          std::optional<glm::vec2> at;
          switch (b >> 6) {
            case 0: at = glm::vec2{r.f32(), r.f32()}; break;
            case 1: at = places.last(t.finger); break;
            case 2: at = places.recent(r.u8()); break;
            default: return bad("an unknown touch place form");
          }
          if (!r.ok()) break;
          if (!at) return bad("a touch at a place the recording never had");
          t.position = *at;
          places.use(t.finger, t.position);
        }
        if (!finite(t.position.x) || !finite(t.position.y) || std::fabs(t.position.x) > 1e6f ||
            std::fabs(t.position.y) > 1e6f)
          return bad("a touch position out of range");
        cur.touches.push_back(t);
      }
    }
    if (!r.ok()) break;
  }
  if (!r.ok()) return bad("the events end in the middle of one");
  if (open) return bad("the last frame has no end mark");
  return true;
}

// Positions in centimetres, each coded as its difference from where the last two samples say the
// car would be (a car keeps going: the differences are a byte or two); rotations in four bytes.
std::string encodeGhost(const std::vector<GhostSample>& ghost) {
  Writer w;
  w.varint(ghost.size());
  glm::i64vec3 a{0}, b{0};  // the two samples before
  for (std::size_t i = 0; i < ghost.size(); ++i) {
    const GhostSample& g = ghost[i];
    const glm::i64vec3 q{std::llround(double(g.position.x) * 100.0), std::llround(double(g.position.y) * 100.0),
                         std::llround(double(g.position.z) * 100.0)};
    const glm::i64vec3 guess = i >= 2 ? b + b - a : b;
    for (int k = 0; k < 3; ++k) w.zigzag(q[k] - guess[k]);
    a = b;
    b = q;
    glm::quat r = glm::normalize(g.rotation);
    if (r.w < 0) r = -r;
    for (float c : {r.w, r.x, r.y, r.z})
      w.u8(std::uint8_t(std::int8_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 127.0f))));
  }
  return w.out;
}

bool decodeGhost(const std::string& s, std::size_t begin, std::size_t end, std::vector<GhostSample>& ghost,
                 std::string& error) {
  Reader r(s, begin, end);
  if (r.done()) return true;
  const std::uint64_t n = r.varint();
  // Each sample takes at least seven bytes: a count past what the section holds is damage.
  if (!r.ok() || n > (end - begin) / 7 + 1) {
    error = "the ghost track claims more samples than it holds";
    return false;
  }
  glm::i64vec3 a{0}, b{0};
  ghost.reserve(std::size_t(n));
  for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
    const glm::i64vec3 guess = i >= 2 ? b + b - a : b;
    glm::i64vec3 q;
    for (int k = 0; k < 3; ++k) {
      const std::int64_t d = r.zigzag();
      if (d > 100000000 || d < -100000000 || std::llabs(guess[k]) > 1000000000ll) r.fail();
      q[k] = guess[k] + d;
    }
    a = b;
    b = q;
    GhostSample g;
    g.position = glm::vec3(double(q.x) / 100.0, double(q.y) / 100.0, double(q.z) / 100.0);
    float c[4];
    for (float& v : c) v = float(std::int8_t(r.u8())) / 127.0f;
    glm::quat rot(c[0], c[1], c[2], c[3]);
    const float len = glm::length(rot);
    g.rotation = len > 0.5f ? rot / len : glm::quat(1, 0, 0, 0);
    ghost.push_back(g);
  }
  if (!r.ok() || !r.done()) {
    error = "the ghost track is damaged";
    return false;
  }
  return true;
}

// Nesting deeper than this in the header or result is not ours.
bool shallowJson(const std::string& s, std::size_t begin, std::size_t end, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = s[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']')
      --depth;
  }
  return true;
}

std::optional<nlohmann::json> parseObject(const std::string& s, std::size_t begin, std::size_t end, const char* what,
                                          std::string& error) {
  if (!shallowJson(s, begin, end, 8)) {
    error = std::string("the ") + what + " nests deeper than 8 levels";
    return std::nullopt;
  }
  nlohmann::json j =
      nlohmann::json::parse(s.begin() + std::ptrdiff_t(begin), s.begin() + std::ptrdiff_t(end), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = std::string("the ") + what + " is not a JSON object";
    return std::nullopt;
  }
  return j;
}

}  // namespace

namespace {
bool samePlace(glm::vec2 a, glm::vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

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
  if (index >= recent_.size()) return std::nullopt;
  return recent_[index];
}

void TouchPlaces::use(int finger, glm::vec2 p) {
  last_[std::size_t(finger & 63)] = p;
  auto it = std::find_if(recent_.begin(), recent_.end(), [&](glm::vec2 q) { return samePlace(p, q); });
  if (it != recent_.end()) recent_.erase(it);
  recent_.insert(recent_.begin(), p);
  if (recent_.size() > kRecent) recent_.pop_back();
}

// A byte below 0x80 is a run of that many plus one bytes as they are; from 0x80 on, a copy of
// (byte - 0x80 + 3) bytes from a varint distance (+ 1) back in what is unpacked so far. An
// autopilot's fingers come down and lift in the same few patterns, which copy in three bytes.
std::string pack(const std::string& in) {
  constexpr std::size_t kMinMatch = 3, kMaxMatch = 0x7F + kMinMatch, kWindow = 1u << 20;
  constexpr int kHashBits = 15, kTries = 48;
  Writer w;
  w.varint(in.size());
  const std::size_t n = in.size();
  std::vector<std::int32_t> head(std::size_t(1) << kHashBits, -1), prev(n, -1);
  auto hash = [&](std::size_t i) {
    const std::uint32_t v = std::uint8_t(in[i]) | std::uint32_t(std::uint8_t(in[i + 1])) << 8 |
                            std::uint32_t(std::uint8_t(in[i + 2])) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](std::size_t i) {
    if (i + kMinMatch > n) return;
    const std::uint32_t h = hash(i);
    prev[i] = head[h];
    head[h] = std::int32_t(i);
  };
  std::size_t literal = 0;
  auto literals = [&](std::size_t upTo) {
    while (literal < upTo) {
      const std::size_t k = std::min<std::size_t>(128, upTo - literal);
      w.u8(std::uint8_t(k - 1));
      w.out.append(in, literal, k);
      literal += k;
    }
  };
  std::size_t i = 0;
  while (i + kMinMatch <= n) {
    std::size_t best = 0, bestAt = 0;
    int tries = kTries;
    for (std::int32_t c = head[hash(i)]; c >= 0 && tries-- > 0 && i - std::size_t(c) <= kWindow;
         c = prev[std::size_t(c)]) {
      std::size_t len = 0;
      const std::size_t most = std::min(kMaxMatch, n - i);
      while (len < most && in[std::size_t(c) + len] == in[i + len]) ++len;
      if (len > best) {
        best = len;
        bestAt = std::size_t(c);
        if (len == most) break;
      }
    }
    if (best < kMinMatch) {
      insert(i++);
      continue;
    }
    literals(i);
    w.u8(std::uint8_t(0x80 + best - kMinMatch));
    w.varint(i - bestAt - 1);
    for (std::size_t k = 0; k < best; ++k) insert(i + k);
    i += best;
    literal = i;
  }
  literals(n);
  return w.out;
}

bool unpack(const std::string& s, std::size_t begin, std::size_t end, std::size_t limit, std::string& out,
            std::string& error) {
  Reader r(s, begin, end);
  const std::uint64_t n = r.varint();
  if (!r.ok() || n > limit) {
    error = "unpack to more than the limit of " + std::to_string(limit) + " bytes";
    return false;
  }
  out.clear();
  out.reserve(std::size_t(n));
  while (out.size() < n) {
    const std::uint8_t t = r.u8();
    if (!r.ok()) break;
    if (t < 0x80) {
      const std::size_t k = std::size_t(t) + 1;
      if (k > r.left() || out.size() + k > n) {
        error = "overrun their length";
        return false;
      }
      for (std::size_t j = 0; j < k; ++j) out.push_back(char(r.u8()));
      continue;
    }
    const std::size_t len = std::size_t(t - 0x80) + 3;
    const std::uint64_t back = r.varint() + 1;
    if (!r.ok() || back == 0 || back > out.size() || out.size() + len > n) {
      error = "copy from before their start";
      return false;
    }
    const std::size_t from = out.size() - std::size_t(back);
    for (std::size_t j = 0; j < len; ++j) out.push_back(out[from + j]);
  }
  if (out.size() != n) {
    error = "end early";
    return false;
  }
  if (!r.done()) {
    error = "have bytes after their end";
    return false;
  }
  return true;
}

std::uint32_t crc32(const void* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string encode(const ReplayFile& replay, std::uint16_t version) {
  FrameEncoder frames(version);
  for (const Frame& f : replay.frames) frames.add(f);
  return encode(replay.header, frames.bytes(), replay.ghost, replay.result, version);
}

std::string encode(const nlohmann::json& headerJson, const std::string& frames,
                   const std::vector<GhostSample>& ghostTrack, const nlohmann::json& resultJson,
                   std::uint16_t version) {
  const bool packed = version >= 3;
  Writer w;
  w.out.append(kMagic, sizeof kMagic);
  w.u16(version);
  w.u16(0);
  const std::string header = headerJson.dump();
  w.u32(std::uint32_t(header.size()));
  w.bytes(header);
  const std::string framesOut = packed ? pack(frames) : frames;
  w.u32(std::uint32_t(framesOut.size()));
  w.bytes(framesOut);
  const std::string ghost = packed ? pack(encodeGhost(ghostTrack)) : encodeGhost(ghostTrack);
  w.u32(std::uint32_t(ghost.size()));
  w.bytes(ghost);
  const std::string result = resultJson.dump();
  w.u32(std::uint32_t(result.size()));
  w.bytes(result);
  w.u32(crc32(w.out.data(), w.out.size()));
  return w.out;
}

std::optional<ReplayFile> decode(const std::string& s, std::string& error) {
  if (s.size() > kMaxFileBytes) {
    error = "is " + std::to_string(s.size()) + " bytes, over the limit of " + std::to_string(kMaxFileBytes);
    return std::nullopt;
  }
  if (s.size() < sizeof kMagic || std::memcmp(s.data(), kMagic, sizeof kMagic) != 0) {
    error = "is not a replay (it does not start with STLREPLY)";
    return std::nullopt;
  }
  Reader r(s, sizeof kMagic, s.size());
  const std::uint16_t version = r.u16();
  r.u16();
  if (!r.ok()) {
    error = "is truncated in its first bytes";
    return std::nullopt;
  }
  if (version > kFormatVersion) {
    error = "is replay format " + std::to_string(version) + ", newer than this build reads (" +
            std::to_string(kFormatVersion) + ")";
    return std::nullopt;
  }
  if (version == 0) {
    error = "has format version 0, which no build writes";
    return std::nullopt;
  }
  // The sections in order; the checksum is last and covers all of them.
  struct Section {
    const char* name;
    std::size_t limit;
    std::size_t begin = 0, end = 0;
  };
  Section sections[4] = {{"header", kMaxHeaderBytes},
                         {"frames", kMaxFramesBytes},
                         {"ghost track", kMaxGhostBytes},
                         {"result", kMaxResultBytes}};
  std::size_t at = r.at();
  for (Section& sec : sections) {
    if (s.size() - at < 4) {
      error = std::string("is truncated before its ") + sec.name;
      return std::nullopt;
    }
    Reader len(s, at, at + 4);
    const std::uint32_t n = len.u32();
    if (n > sec.limit) {
      error = std::string("has a ") + sec.name + " of " + std::to_string(n) + " bytes, over the limit of " +
              std::to_string(sec.limit);
      return std::nullopt;
    }
    at += 4;
    if (s.size() - at < n) {
      error = std::string("is truncated in its ") + sec.name;
      return std::nullopt;
    }
    sec.begin = at;
    sec.end = at + n;
    at += n;
  }
  if (s.size() - at != 4) {
    error = s.size() - at < 4 ? "is truncated before its checksum" : "has bytes after its checksum";
    return std::nullopt;
  }
  Reader tail(s, at, s.size());
  if (tail.u32() != crc32(s.data(), at)) {
    error = "is damaged (its checksum does not match)";
    return std::nullopt;
  }
  ReplayFile out;
  std::string why;
  auto header = parseObject(s, sections[0].begin, sections[0].end, "header", why);
  if (!header) {
    error = "is damaged: " + why;
    return std::nullopt;
  }
  out.header = std::move(*header);
  // From format 3 the frames and the ghost track are packed.
  const bool packed = version >= 3;
  std::string frames, ghost;
  for (auto [sec, limit, into] :
       {std::tuple{&sections[1], kMaxFramesBytes, &frames}, std::tuple{&sections[2], kMaxGhostBytes, &ghost}})
    if (packed && !unpack(s, sec->begin, sec->end, limit, *into, why)) {
      error = std::string("is damaged: its packed ") + sec->name + " " + why;
      return std::nullopt;
    }
  if (!packed) {
    frames = s.substr(sections[1].begin, sections[1].end - sections[1].begin);
    ghost = s.substr(sections[2].begin, sections[2].end - sections[2].begin);
  }
  if (!decodeFrames(frames, 0, frames.size(), version, out.frames, why) ||
      !decodeGhost(ghost, 0, ghost.size(), out.ghost, why)) {
    error = "is damaged: " + why;
    return std::nullopt;
  }
  auto result = parseObject(s, sections[3].begin, sections[3].end, "result", why);
  if (!result) {
    error = "is damaged: " + why;
    return std::nullopt;
  }
  out.result = std::move(*result);
  return out;
}

std::optional<ReplayFile> readReplayFile(const std::string& path, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "does not exist";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "is not a regular file";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot be read: " + ec.message();
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    error = "is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(kMaxFileBytes);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), std::streamsize(size))) {
    error = "cannot be read";
    return std::nullopt;
  }
  return decode(bytes, error);
}

std::string fileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::uint64_t h = 1469598103934665603ull;
  char buf[8192];
  std::size_t total = 0;
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    const auto n = std::size_t(in.gcount());
    total += n;
    if (total > (64u << 20)) return {};  // no level is this large: not one of ours
    for (std::size_t i = 0; i < n; ++i) h = (h ^ std::uint8_t(buf[i])) * 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

}  // namespace game::replay
