// One recorded run as it lives in memory and on disk: the header (what the run
// started from), the frames (how long each lasted and what reached the router
// and the car in it), the ghost track (where the car was, ten times a second)
// and the result. encode()/decode() are the only code that knows the bytes;
// FORMAT.md beside this file describes them. Owns no game object.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace game::replay {

inline constexpr std::uint16_t kFormatVersion = 3;
// The first format that keeps what the ad networks answered: an older file played in a run that
// showed an ad goes its own way from there.
inline constexpr std::uint16_t kFirstFormatWithAds = 2;
// Written limits: a reader refuses anything larger before it allocates for it.
inline constexpr std::size_t kMaxFileBytes = 8u << 20;
inline constexpr std::size_t kMaxHeaderBytes = 256u << 10;
inline constexpr std::size_t kMaxFramesBytes = 6u << 20;
inline constexpr std::size_t kMaxGhostBytes = 2u << 20;
inline constexpr std::size_t kMaxResultBytes = 16u << 10;
inline constexpr std::uint32_t kMaxFrames = 4u * 60u * 60u * 240u;  // four hours at 240 frames a second
inline constexpr std::size_t kMaxEventsPerFrame = 256;
inline constexpr int kMaxFingers = 64;
// Window frame lengths are kept on this grid (FrameClock), so most of them code in one byte.
inline constexpr double kTickSeconds = 1e-4;
inline constexpr double kGhostInterval = 0.1;

// When, within its frame, a touch reached the router.
enum class Stage : std::uint8_t {
  BeforeFrame = 0,  // between frames: scripts and tests, end-of-frame sequences of the frame before
  Input = 1,        // the input phase: the window's touches and what was sent since the last frame
  InFrame = 2,      // during the frame's behaviours: the level's keys, the autopilot
};

struct TouchEvent {
  Stage stage = Stage::Input;
  std::uint8_t phase = 0;    // engine::TouchPhase: Began, Moved, Ended or Canceled (Stationary is implied)
  std::uint8_t finger = 0;   // index of the finger within the recording, in order of first touch
  glm::vec2 position{0.0f};  // pixels, y up, on the screen of the last `screen`
};

struct PadState {
  float steer = 0, throttle = 0, brake = 0;
  bool boost = false;
  bool operator==(const PadState&) const = default;
};

// The car's controls as a driver other than the player's set them (an autopilot steering by
// the route): recorded because they do not come through the router.
struct DriveState {
  bool on = false;
  float throttle = 0, brake = 0, steer = 0;
  bool boost = false, handbrake = false;
  bool operator==(const DriveState&) const = default;
};

// A full-screen ad as its network put it up: a playback puts the same one up (no network behind
// it), which takes the touches and counts down on the recorded frames as the real one did.
struct AdScreen {
  std::uint8_t format = 0;  // engine::ads::AdFormat
  std::string network;
  float closeAfter = 0.0f, video = 0.0f;
  bool operator==(const AdScreen&) const = default;
};

// What the ad networks told the game this frame, in the order they told it.
struct AdEvent {
  enum Kind : std::uint8_t {
    Ready = 1,         // a rewarded ad was ready when the sequence asked
    Rewarded = 2,      // a rewarded ad was shown
    Interstitial = 3,  // an interstitial was shown
    Reward = 4,        // a watched rewarded ad's reward reached the game (from the main-thread queue)
    Screen = 5,        // a full-screen ad came up that no ad sequence asked for (in the main-thread queue)
  };
  Kind kind = Ready;
  std::optional<AdScreen> screen;  // Rewarded, Interstitial (when one came up) and Screen
  bool operator==(const AdEvent&) const = default;
};
inline constexpr std::size_t kMaxAdNetworkName = 32;

struct Frame {
  float dt = 0.0f;  // the frame's unscaled length as Time saw it
  std::vector<TouchEvent> touches;
  std::optional<glm::vec3> tilt;       // changed this frame
  std::optional<PadState> pad;         // changed this frame
  std::optional<float> mouseAxisX;     // changed this frame
  std::optional<float> timeScale;      // the scale the frame began with, when it changed
  std::optional<glm::vec2> screen;     // the router's screen, when it changed
  std::optional<std::uint32_t> check;  // fingerprint of the car's pose at the frame's start
  std::optional<DriveState> drive;     // changed this frame
  std::vector<AdEvent> ads;            // the ad networks' answers and rewards in this frame
  std::optional<float> topBand;        // the share of the screen's top the banners covered, when it changed
};

struct GhostSample {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
};

struct ReplayFile {
  nlohmann::json header = nlohmann::json::object();
  std::vector<Frame> frames;
  std::vector<GhostSample> ghost;  // one every kGhostInterval of game time from the run's start
  nlohmann::json result = nlohmann::json::object();
};

// Where the fingers of a recording last were: a finger that comes down where one came down
// before (a held button) is coded by reference. The writer and the reader keep the same table.
class TouchPlaces {
 public:
  static constexpr std::size_t kRecent = 32;
  // 1 when `p` is where `finger` last was, 2 with `index` when it is one of the recent places, else 0.
  int find(int finger, glm::vec2 p, std::size_t& index) const;
  std::optional<glm::vec2> last(int finger) const;
  std::optional<glm::vec2> recent(std::size_t index) const;
  void use(int finger, glm::vec2 p);

 private:
  std::array<std::optional<glm::vec2>, kMaxFingers> last_;
  std::vector<glm::vec2> recent_;  // most recently used first
};

// Codes frames one at a time, so a long run is held as bytes, not as frame records.
class FrameEncoder {
 public:
  // An older format's coding (1 and 2 code every touch's place in full); the recorder writes the current one.
  explicit FrameEncoder(std::uint16_t version = kFormatVersion) : version_(version) {}
  void add(const Frame& frame);
  // The coded frames so far (quiet frames still counted are written out first).
  std::string bytes() const;
  std::size_t frames() const { return frames_; }
  std::size_t size() const { return out_.size(); }

 private:
  std::string out_;
  float dt_ = 0.0f;
  std::int64_t ticks_ = 0;
  std::uint64_t quiet_ = 0;
  std::size_t frames_ = 0;
  DriveState drive_;
  TouchPlaces places_;
  std::uint16_t version_;
};

// Writes the current format; an older `version` (1 or 2: what older builds wrote, for the readers' sake)
// leaves the sections unpacked. The frames are coded by a FrameEncoder of the same version.
std::string encode(const ReplayFile& replay, std::uint16_t version = kFormatVersion);
std::string encode(const nlohmann::json& header, const std::string& codedFrames, const std::vector<GhostSample>& ghost,
                   const nlohmann::json& result, std::uint16_t version = kFormatVersion);
// Reads bytes that claim to be a replay; on failure returns nothing and says why in `error`
// (truncated, damaged, too large, not a replay, a newer format, a bad field).
std::optional<ReplayFile> decode(const std::string& bytes, std::string& error);
// Reads a file through the same checks, with its size checked before it is read.
std::optional<ReplayFile> readReplayFile(const std::string& path, std::string& error);

// The frames section's packing (format 3 on): repeated runs of bytes as copies of earlier ones.
std::string pack(const std::string& raw);
// Unpacks at most `limit` bytes; false, saying what is wrong ("end early"), on a damaged or oversized stream.
bool unpack(const std::string& s, std::size_t begin, std::size_t end, std::size_t limit, std::string& out,
            std::string& error);

std::uint32_t crc32(const void* data, std::size_t size);
// FNV-1a of a file's bytes, as hex; empty when the file cannot be read.
std::string fileHash(const std::string& path);

}  // namespace game::replay
