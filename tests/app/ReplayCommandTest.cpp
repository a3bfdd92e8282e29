// `stuntline --headless --replay FILE` on good and bad files: a damaged,
// truncated, oversized or foreign file, a newer format, a level that is gone
// or changed, or a bad header field exits 2 naming the file and what is wrong;
// another build plays with a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

using namespace game;
namespace fs = std::filesystem;

namespace {
// A few seconds of GT level 1 with the pedal held, left for the main menu.
std::string recordShortRun() {
  testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
  t.prefs().set(keys::TutStates, 16);
  t.rt().loadScene("LevelsScene");
  t.frames(1);
  t.seconds(3.5);
  t.hold("accelarator");
  t.seconds(2.0);
  // Leaving the level ends the run; the recorder's bytes are read one frame later. If there are
  // none, the empty string fails the caller's size check.
  t.rt().loadScene("Main");
  t.frames(1);
  return replay::ReplayRecorder::of(t.rt()).lastBytes().value_or("");
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Decodes the run, changes its header and encodes it again, so the file stays well formed and only
// the edited field can be at fault. The input must be a replay that decodes, as the result is used
// directly.
std::string withHeader(const std::string& good, const std::function<void(nlohmann::json&)>& edit) {
  std::string error;
  auto r = replay::decode(good, error);
  edit(r->header);
  return replay::encode(*r);
}

// The run as an older build wrote it.
std::string inFormat(const std::string& good, std::uint16_t version) {
  std::string error;
  auto r = replay::decode(good, error);
  // The header names the format too, so it is changed together with the version given to encode.
  r->header["format"] = version;
  return replay::encode(*r, version);
}

// The last four bytes hold the CRC of everything before them, lowest byte first: 0x12345678 is
// stored as 78 56 34 12. The input needs at least those four bytes.
std::string resealed(std::string bytes) {
  const std::uint32_t crc = replay::crc32(bytes.data(), bytes.size() - 4);
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + std::size_t(i)] = char(crc >> (8 * i));
  return bytes;
}
}  // namespace

TEST(ReplayCommand, BadFilesExitTwoNamingTheFileAndTheFaultAnotherBuildPlaysWithAWarning) {
  const std::string good = recordShortRun();
  // The cases below change bytes at fixed places and cut the file in half, so an empty or tiny
  // recording must stop the test here.
  ASSERT_GT(good.size(), 100u);
  testkit::TempDir dir;
  struct Case {
    const char* name;
    // Puts the case's file at the given path, or leaves nothing there for the missing one.
    std::function<void(const fs::path&)> make;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"good", [&](const fs::path& p) { put(p, good); }, 0, "same"},
      {"another build", [&](const fs::path& p) { put(p, withHeader(good, [](auto& h) { h["build"] = "0.0.1-old"; })); },
       0, "warning: recorded by build \"0.0.1-old\""},
      {"the first format", [&](const fs::path& p) { put(p, inFormat(good, 1)); }, 0,
       "warning: is replay format 1, which keeps no ad answers"},
      {"the second format", [&](const fs::path& p) { put(p, inFormat(good, 2)); }, 0, "same"},
      {"missing", [](const fs::path&) {}, 2, "does not exist"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, 2, "is not a regular file"},
      {"empty", [](const fs::path& p) { put(p, ""); }, 2, "is not a replay"},
      {"foreign", [](const fs::path& p) { put(p, "\x89PNG\r\n\x1a\n0000000000000000"); }, 2, "is not a replay"},
      {"truncated", [&](const fs::path& p) { put(p, good.substr(0, good.size() / 2)); }, 2, "is truncated"},
      {"damaged",
       [&](const fs::path& p) {
         std::string b = good;
         // Flips one bit in the middle. The size stays right, so the checksum is what has to catch
         // it.
         b[b.size() / 2] = char(b[b.size() / 2] ^ 0x20);
         put(p, b);
       },
       2, "its checksum does not match"},
      {"oversized",
       [&](const fs::path& p) {
         put(p, good);
         // One byte over the limit, 8 × 1024 × 1024 = 8388608. The good replay in front means that
         // size is the first thing wrong with it.
         fs::resize_file(p, replay::kMaxFileBytes + 1);
       },
       2, "over the limit of 8388608"},
      {"a section past its limit",
       [&](const fs::path& p) {
         std::string b = good;
         // The length is stored lowest byte first, so 0x7F here makes it at least 0x7F000000, over
         // two thousand million. The checksum is left stale on purpose: the expected message is
         // about the length, so that must be checked first.
         b[15] = char(0x7F);  // the header's length, highest byte
         put(p, b);
       },
       2, "has a header of"},
      {"a newer format",
       [&](const fs::path& p) {
         std::string b = good;
         b[8] = 9;
         // Byte 8 is the low byte of the format version. The checksum is made to match again, so
         // the version is the only thing to refuse.
         put(p, resealed(b));
       },
       2, "is replay format 9, newer than this build reads"},
      {"the level is gone",
       [&](const fs::path& p) { put(p, withHeader(good, [](auto& h) { h["levelFile"] = "levels/gt/level99.json"; })); },
       2, "which this build's assets no longer have"},
      {"the level has changed",
       [&](const fs::path& p) { put(p, withHeader(good, [](auto& h) { h["levelHash"] = "0123456789abcdef"; })); }, 2,
       "was recorded on another version of \"levels/gt/level01.json\""},
      {"a bad header field",
       [&](const fs::path& p) { put(p, withHeader(good, [](auto& h) {
                                      // Becomes the JSON array [0, 0], which has the right shape,
                                      // so it is the zero sizes that must be refused.
                                      h["screen"] = {0, 0};
                                    })); }, 2,
       "header: screen: expected [width, height]"},
      {"a stored key of the wrong kind",
       [&](const fs::path& p) {
         // The save is otherwise as recorded; an array stands where the key's plain value was.
         put(p, withHeader(good, [](auto& h) { h["save"]["earn"] = nlohmann::json::array(); }));
       },
       2, "bad entry for key \"earn\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Numbered names give each case its own path, so the missing case cannot find a file left by
    // an earlier one.
    const fs::path file = dir.path() / ("case" + std::to_string(n++) + ".replay");
    c.make(file);
    const testkit::RunResult r = testkit::runStuntline({"--headless", "--replay", file.string()});
    EXPECT_EQ(r.code, c.code) << r.err;
    // The expected text may be on either stream: a result or a warning for runs that play, an
    // error for those refused.
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
    if (c.code == 2) {
      // A refusal must name the full path in quotes, and on standard error.
      EXPECT_NE(r.err.find("replay \"" + file.string() + "\""), std::string::npos) << r.err;
    }
  }
}
