/*
 * Packs a replay into one byte string and reads it back. The layout is the magic, a version, a
 * zero 16-bit field, then header, frames, ghost track and result, each behind its 32-bit length,
 * and a CRC-32 of all before it. Reading checks from the outside in: size, magic and version, then
 * section bounds and checksum, and only then the contents. Error texts are phrased to follow a
 * file's name, as in "is truncated in its header".
 */
#include "game/replay/ReplayFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "game/replay/ReplayBytes.h"

namespace game::replay {

using namespace bytes;

namespace {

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
    // Assumes the last step repeats. With x at 100 and then 150 the guess is 200, so an actual 203
    // is coded as 3, a single byte. The first sample is measured from zero and the second from the
    // first.
    const glm::i64vec3 guess = i >= 2 ? b + b - a : b;
    for (int k = 0; k < 3; ++k) w.zigzag(q[k] - guess[k]);
    a = b;
    b = q;
    glm::quat r = glm::normalize(g.rotation);
    // A quaternion and its negative are the same rotation; choosing w >= 0 gives both the same
    // bytes.
    if (r.w < 0) r = -r;
    // The order w, x, y, z is the one the decoder reads. Each part becomes a signed byte: 0.5 is
    // stored as 64 and comes back as about 0.504.
    for (float c : {r.w, r.x, r.y, r.z})
      w.u8(std::uint8_t(std::int8_t(std::lround(std::clamp(c, -1.0f, 1.0f) * 127.0f))));
  }
  return w.out;
}

bool decodeGhost(const std::string& s, std::size_t begin, std::size_t end, std::vector<GhostSample>& ghost,
                 std::string& error) {
  Reader r(s, begin, end);
  // A section with no bytes at all is a valid, empty track.
  if (r.done()) return true;
  const std::uint64_t n = r.varint();
  // Each sample takes at least seven bytes: a count past what the section holds is damage.
  if (!r.ok() || n > (end - begin) / 7 + 1) {
    error = "the ghost track claims more samples than it holds";
    return false;
  }
  glm::i64vec3 a{0}, b{0};
  // Reserved only after the count has been held against the section's size, so a damaged count
  // cannot ask for huge memory.
  ghost.reserve(std::size_t(n));
  for (std::uint64_t i = 0; i < n && r.ok(); ++i) {
    // Must stay the same prediction as in encodeGhost, because the stored differences mean nothing
    // without it.
    const glm::i64vec3 guess = i >= 2 ? b + b - a : b;
    glm::i64vec3 q;
    for (int k = 0; k < 3; ++k) {
      const std::int64_t d = r.zigzag();
      // Failing the reader ends the loop after this sample, and the check below then reports the
      // damage.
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
    // Rounding to bytes leaves the length slightly off 1, so it is restored. A length near zero
    // has no usable direction and becomes the identity, which also avoids a division by zero.
    g.rotation = len > 0.5f ? rot / len : glm::quat(1, 0, 0, 0);
    ghost.push_back(g);
  }
  // Bytes left over after the last sample count as damage, just like too few.
  if (!r.ok() || !r.done()) {
    error = "the ghost track is damaged";
    return false;
  }
  return true;
}

// Nesting deeper than this in the header or result is not ours.
bool shallowJson(const std::string& s, std::size_t begin, std::size_t end, int limit) {
  // A scan ahead of the parser, which bounds how deep the parser can be made to go. It counts
  // brackets outside strings only and does not check that they match; that is left to the parser.
  // With a limit of 8, the ninth open level is refused.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = s[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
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
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, tested
  // below.
  nlohmann::json j =
      nlohmann::json::parse(s.begin() + std::ptrdiff_t(begin), s.begin() + std::ptrdiff_t(end), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = std::string("the ") + what + " is not a JSON object";
    return std::nullopt;
  }
  return j;
}

// The sections in order; the checksum is last and covers all of them.
struct Section {
  const char* name;
  // The most bytes the section may take in the file; begin and end are filled in by findSections.
  std::size_t limit;
  std::size_t begin = 0, end = 0;
};
using Sections = std::array<Section, 4>;

// The format version after the magic; 0, saying why in `error`, for bytes that are not a replay
// this build reads.
std::uint16_t readVersion(const std::string& s, std::string& error) {
  if (s.size() > kMaxFileBytes) {
    error = "is " + std::to_string(s.size()) + " bytes, over the limit of " + std::to_string(kMaxFileBytes);
    return 0;
  }
  if (s.size() < sizeof kMagic || std::memcmp(s.data(), kMagic, sizeof kMagic) != 0) {
    error = "is not a replay (it does not start with STLREPLY)";
    return 0;
  }
  Reader r(s, sizeof kMagic, s.size());
  const std::uint16_t version = r.u16();
  // Steps over the 16-bit field that encode writes as 0. Its value is ignored, but its bytes must
  // be there.
  r.u16();
  if (!r.ok()) {
    error = "is truncated in its first bytes";
    return 0;
  }
  if (version > kFormatVersion) {
    error = "is replay format " + std::to_string(version) + ", newer than this build reads (" +
            std::to_string(kFormatVersion) + ")";
    return 0;
  }
  // 0 doubles as the failure result, so a file that really says 0 needs its own message.
  if (version == 0) error = "has format version 0, which no build writes";
  return version;
}

// Where each section lies, by the lengths before them, each within its limit; the checksum after
// the last must match.
std::optional<Sections> findSections(const std::string& s, std::string& error) {
  Sections sections = {Section{"header", kMaxHeaderBytes}, Section{"frames", kMaxFramesBytes},
                       Section{"ghost track", kMaxGhostBytes}, Section{"result", kMaxResultBytes}};
  // The first length sits at offset 12, after 8 bytes of magic and 4 of version and spare field.
  // readVersion must have succeeded first: it ensures those bytes exist, so the unsigned
  // subtraction below cannot wrap.
  std::size_t at = sizeof kMagic + 4;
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
    // Compares with what is left instead of adding n to the offset, and keeps `at` within the
    // string for the next round.
    if (s.size() - at < n) {
      error = std::string("is truncated in its ") + sec.name;
      return std::nullopt;
    }
    sec.begin = at;
    sec.end = at + n;
    at += n;
  }
  // Exactly the four bytes of the checksum may remain.
  if (s.size() - at != 4) {
    error = s.size() - at < 4 ? "is truncated before its checksum" : "has bytes after its checksum";
    return std::nullopt;
  }
  Reader tail(s, at, s.size());
  // Covers magic, version and lengths too, and is tested before any section's contents are parsed.
  if (tail.u32() != crc32(s.data(), at)) {
    error = "is damaged (its checksum does not match)";
    return std::nullopt;
  }
  return sections;
}

// The frames and the ghost track, unpacked first from format 3 on.
bool readTracks(const std::string& s, const Sections& sections, int version, ReplayFile& out, std::string& error) {
  const bool packed = version >= 3;
  std::string frames, ghost, why;
  // The same limits that held for the packed sizes are passed on for the unpacked ones, as a small
  // section can expand to a large one.
  for (auto [sec, limit, into] :
       {std::tuple{&sections[1], kMaxFramesBytes, &frames}, std::tuple{&sections[2], kMaxGhostBytes, &ghost}})
    if (packed && !unpack(s, sec->begin, sec->end, limit, *into, why)) {
      error = std::string("is damaged: its packed ") + sec->name + " " + why;
      return false;
    }
  if (!packed) {
    frames = s.substr(sections[1].begin, sections[1].end - sections[1].begin);
    ghost = s.substr(sections[2].begin, sections[2].end - sections[2].begin);
  }
  if (!decodeFrames(frames, 0, frames.size(), version, out.frames, why) ||
      !decodeGhost(ghost, 0, ghost.size(), out.ghost, why)) {
    error = "is damaged: " + why;
    return false;
  }
  return true;
}

}  // namespace

std::string encode(const ReplayFile& replay, std::uint16_t version) {
  FrameEncoder frames(version);
  for (const Frame& f : replay.frames) frames.add(f);
  return encode(replay.header, frames.bytes(), replay.ghost, replay.result, version);
}

// Takes frames that are already coded, so `version` must be the one their FrameEncoder was made
// with: it decides both the touch coding and whether the tracks are packed.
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
  // The checksum is computed before its own bytes are appended, so it covers exactly what precedes
  // it.
  w.u32(crc32(w.out.data(), w.out.size()));
  return w.out;
}

std::optional<ReplayFile> decode(const std::string& s, std::string& error) {
  const std::uint16_t version = readVersion(s, error);
  if (version == 0) return std::nullopt;
  // The steps depend on each other: the section search relies on the 12 bytes readVersion has
  // checked, and the parsing on the bounds found here.
  const std::optional<Sections> sections = findSections(s, error);
  if (!sections) return std::nullopt;
  ReplayFile out;
  std::string why;
  auto header = parseObject(s, (*sections)[0].begin, (*sections)[0].end, "header", why);
  if (!header) {
    error = "is damaged: " + why;
    return std::nullopt;
  }
  out.header = std::move(*header);
  if (!readTracks(s, *sections, version, out, error)) return std::nullopt;
  auto result = parseObject(s, (*sections)[3].begin, (*sections)[3].end, "result", why);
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
  // Directories, pipes and the like have no dependable size to read by.
  if (!std::filesystem::is_regular_file(status)) {
    error = "is not a regular file";
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot be read: " + ec.message();
    return std::nullopt;
  }
  // Refused before the buffer is allocated; decode checks the limit again for bytes that come from
  // elsewhere.
  if (size > kMaxFileBytes) {
    error = "is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(kMaxFileBytes);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // Fails unless the full size arrives, for instance when the file has shrunk since it was
  // measured.
  if (!in.read(bytes.data(), std::streamsize(size))) {
    error = "cannot be read";
    return std::nullopt;
  }
  return decode(bytes, error);
}

// Hashes the file's bytes to 16 hex digits, mixing in each byte by xor and then a multiplication
// that wraps at 64 bits, so their order matters. An unreadable file, or one over 64 MiB, gives an
// empty string; an empty file still gives a hash.
std::string fileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::uint64_t h = 1469598103934665603ull;
  char buf[8192];
  std::size_t total = 0;
  // The last, partial block makes read fail but still leaves a count. A file of 10000 bytes comes
  // as 8192 and then 1808, and testing read alone would drop the tail.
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
