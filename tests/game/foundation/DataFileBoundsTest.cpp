// Every data reader of the game against the files that used to hang, exhaust or crash it: each is
// refused at once with a short message that names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>

#include "engine/vehicle/CarSpec.h"
#include "game/ads/AdSettings.h"
#include "game/freedrive/FreeModeSettings.h"
#include "game/services/ServicesSettings.h"
#include "game/state/GameSettings.h"
#include "game/state/UpgradeTables.h"
#include "game/track/Track.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so callers must check for
// content before building on it.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a reader can open it.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The load wrappers throw away what was parsed; an exception is the only result that the test
// looks at.
struct Reader {
  const char* name;
  const char* shipped;  // the asset it reads, under assets/
  std::function<void(const fs::path&)> load;
};

const Reader kReaders[] = {
    {"level", "levels/gt/level01.json", [](const fs::path& f) { game::track::loadLevelFile(f); }},
    {"cars", "cars.json", [](const fs::path& f) { engine::loadCarSpecs(f); }},
    {"upgrades", "upgrades.json", [](const fs::path& f) { game::UpgradeTables::load(f); }},
    {"ads", "ads.json", [](const fs::path& f) { Tessiro::AdConfig::load(f); }},
    {"services", "services.json", [](const fs::path& f) { game::ServicesSettings::load(f); }},
    {"free mode", "freemode.json", [](const fs::path& f) { game::loadFreeModeFile(f); }},
    {"game settings", "game_settings.json", [](const fs::path& f) { game::GameSettings::load(f); }},
};

struct Bad {
  // The returned path can differ from the one passed in: the device case ignores its place in the
  // temporary folder and gives /dev/zero.
  const char* name;
  // Makes the bad file at the path from the shipped text; returns the path to read.
  std::function<fs::path(const fs::path& at, const std::string& shipped)> make;
  // A fragment that the exception's text must contain, so a refusal for some other reason does not
  // pass.
  const char* says;
};

// Seven readers against six bad files make 42 pairs. The pipe and the device have no end to reach,
// so a reader that simply reads to the end would hang here instead of failing.
TEST(DataFileBounds, EveryReaderRefusesFilesOutOfBoundsAtOnceNamingTheFile) {
  const Bad bads[] = {
      {"a pipe",
       [](const fs::path& at, const std::string&) {
         // Nothing ever writes to this pipe, so a plain blocking open for reading would wait
         // forever.
         EXPECT_EQ(mkfifo(at.c_str(), 0644), 0);
         return at;
       },
       "pipe"},
      {"a device", [](const fs::path&, const std::string&) { return fs::path("/dev/zero"); }, "device"},
      {"a directory",
       [](const fs::path& at, const std::string&) {
         fs::create_directories(at);
         return at;
       },
       "directory"},
      {"oversize",
       [](const fs::path& at, const std::string& shipped) {
         // Trailing spaces leave the JSON valid, so the 2 MiB of padding is the only thing to
         // refuse.
         writeText(at, shipped + std::string(2 * 1024 * 1024, ' '));
         return at;
       },
       "bytes"},
      {"nested 20,000 deep",
       [](const fs::path& at, const std::string&) {
         // The brackets balance, so the text is well-formed JSON and the depth alone must cause
         // the refusal.
         writeText(at, "{\"note\": " + std::string(20000, '[') + std::string(20000, ']') + "}");
         return at;
       },
       "nested"},
      {"a number past a double",
       [](const fs::path& at, const std::string& shipped) {
         // The first number of the file, wherever it is, made 1e400.
         writeText(at, std::regex_replace(shipped, std::regex(":\\s*-?[0-9][0-9.]*"), ": 1e400",
                                          std::regex_constants::format_first_only));
         return at;
       },
       "too large"},
  };
  for (const Reader& r : kReaders) {
    const std::string shipped = readText(fs::path(STUNTLINE_SOURCE_DIR) / "assets" / r.shipped);
    ASSERT_FALSE(shipped.empty()) << r.shipped;
    for (const Bad& b : bads) {
      SCOPED_TRACE(std::string(r.name) + " reader, " + b.name);
      // A new folder for each pair keeps a pipe or directory made for one case from standing where
      // the next case writes its file.
      testkit::TempDir t;
      fs::create_directories(t.path() / "gt");
      // The shipped file name is kept, so levels/gt/level01.json becomes gt/level01.json in the
      // temporary folder and the message can be checked for that name.
      const fs::path file = b.make(t.path() / "gt" / fs::path(r.shipped).filename(), shipped);
      try {
        r.load(file);
        ADD_FAILURE() << "read without complaint";
      } catch (const std::exception& e) {
        const std::string what = e.what();
        // The name comes from the path actually read, so for the device the message has to contain
        // "zero".
        EXPECT_NE(what.find(file.filename().string()), std::string::npos) << what;
        EXPECT_NE(what.find(b.says), std::string::npos) << what;
        EXPECT_LT(what.size(), 400u) << "a short message, never the value's dump";
      }
    }
  }
}

// Indices and counts are range-checked before they become sizes: the paint's material index
// sizes the body's material list.
TEST(DataFileBounds, ACarsPaintIndexOutOfRangeIsRefusedNamingTheField) {
  const std::string shipped = readText(fs::path(STUNTLINE_SOURCE_DIR) / "assets/cars.json");
  // Several of these would look plausible after a careless conversion: 4294967297 is 2^32 + 1 and
  // wraps to 1 in 32 bits, 18446744073709551615 is 2^64 - 1 and becomes -1 when read as signed,
  // and 2.5 truncates to 2.
  for (const char* value : {"2147483647", "100000000", "18446744073709551615", "-1", "4294967297", "2.5"}) {
    SCOPED_TRACE(value);
    const std::string text =
        std::regex_replace(shipped, std::regex("\"paintMaterialIndex\"\\s*:\\s*[0-9]+"),
                           std::string("\"paintMaterialIndex\": ") + value, std::regex_constants::format_first_only);
    // If the pattern stopped matching, the untouched file would be parsed and the test would blame
    // the parser; this stops it first.
    ASSERT_NE(text, shipped);
    try {
      engine::parseCarSpecs(text, "cars.json");
      ADD_FAILURE() << "accepted";
    } catch (const engine::CarDataError& e) {
      // Only the first match is replaced, hence cars[0]. An exception of another type is not
      // caught here and fails the test.
      EXPECT_NE(std::string(e.what()).find("cars.json: cars[0].paintMaterialIndex"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
