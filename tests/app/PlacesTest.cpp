// Where the game keeps pictures and caches on the machine (the XDG rules), and F12 in
// the real windowed loop writing the window's picture there, named by the moment.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Places.h"
#include "app/WindowedRunner.h"
#include "tests/support/Harness.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Sets or clears variables for one scope and puts back what was there.
class Env {
 public:
  // An empty optional removes the variable, which is not the same as setting it to an empty
  // string.
  void set(const char* name, std::optional<std::string> value) {
    // Only the first change of a name is recorded. A second set in the same scope would otherwise
    // save the test's own value and restore that instead of the original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // Being a destructor, this also runs when an ASSERT or GTEST_SKIP returns early from the test.
  ~Env() {
    for (auto& [k, v] : saved_) v ? setenv(k.c_str(), v->c_str(), 1) : unsetenv(k.c_str());
  }

 private:
  // The original value by name; an empty optional means the variable was not set and must be unset
  // again.
  std::map<std::string, std::optional<std::string>> saved_;
};

// std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. mktime reads
// the fields as local time, which is why the expected names can say 09-30-05 in any time zone.
std::time_t christmasMorning() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 25;
  t.tm_hour = 9;
  t.tm_min = 30;
  t.tm_sec = 5;
  // Negative lets mktime work out daylight saving for that date; a wrong fixed value could shift
  // the hour.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(Places, ScreenshotsGoToThePicturesFolderElseTheDataFolderNamedByTheMoment) {
  testkit::TempDir tmp;
  const fs::path home = tmp.path() / "home", data = tmp.path() / "data";
  fs::create_directories(home / ".config");
  struct Case {
    const char* what;
    std::optional<std::string> picturesVar;
    const char* userDirsLine;  // nullptr: no user-dirs.dirs
    fs::path folder;
  } cases[] = {
      {"the variable", (tmp.path() / "pics").string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
       tmp.path() / "pics/Stuntline"},
      {"the user-dirs file", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home / "Bilder/Stuntline"},
      {"an absolute line", std::nullopt, "XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots/Stuntline"},
      {"a relative variable is ignored", "Pictures", nullptr, data / "screenshots"},
      {"a folder turned off ($HOME/)", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/\"", data / "screenshots"},
      {"nothing says", std::nullopt, nullptr, data / "screenshots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so every case starts from the machine's own environment.
    Env env;
    env.set("HOME", home.string());
    // Cleared so that the user-dirs file is looked for under the temporary HOME, not in a folder
    // set on the machine.
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("XDG_PICTURES_DIR", c.picturesVar);
    // Drops the file a previous case wrote; without this the cases that have no line would read
    // the old one. Removing a missing file is not an error.
    fs::remove(home / ".config/user-dirs.dirs");
    if (c.userDirsLine)
      std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n" << c.userDirsLine << "\n";
    EXPECT_EQ(screenshotFile(data, christmasMorning()), c.folder / "Stuntline 2026-12-25 09-30-05.png");
  }
  // A second picture in the same second does not replace the first.
  Env env;
  env.set("XDG_PICTURES_DIR", (tmp.path() / "pics").string());
  fs::create_directories(tmp.path() / "pics/Stuntline");
  std::ofstream(tmp.path() / "pics/Stuntline/Stuntline 2026-12-25 09-30-05.png") << "x";
  EXPECT_EQ(screenshotFile(data, christmasMorning()),
            tmp.path() / "pics/Stuntline/Stuntline 2026-12-25 09-30-05 2.png");
}

TEST(Places, CachesLiveInTheXdgCacheFolder) {
  Env env;
  env.set("XDG_CACHE_HOME", "/var/tmp/cache-of-mine");
  EXPECT_EQ(cacheDir(), fs::path("/var/tmp/cache-of-mine/stuntline"));
  env.set("XDG_CACHE_HOME", std::nullopt);
  env.set("HOME", "/home/player");
  EXPECT_EQ(cacheDir(), fs::path("/home/player/.cache/stuntline"));
}

// In the suite of the other window tests, which the sanitizer run keeps with the GL ones.
TEST(WindowedLoop, F12WritesTheWindowsPictureToThePicturesFolder) {
  testkit::TempDir tmp;
  Env env;
  env.set("XDG_PICTURES_DIR", tmp.path().string());
  AppOptions o;
  o.memoryStore = true;
  o.width = 320;
  o.height = 180;
  o.fpsCap = 1000;
  int frames = 0;
  const int code = runWindowed(o, [&](engine::Runtime&) {
    // The key goes in on the fifth frame and the loop stops on the tenth, which leaves frames on
    // both sides of the press.
    if (++frames == 5) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_F12;
      e.key.keysym.scancode = SDL_SCANCODE_F12;
      SDL_PushEvent(&e);
      // The same event is reused with only its type changed, so the release carries the same key
      // as the press.
      e.type = SDL_KEYUP;
      SDL_PushEvent(&e);
    }
    return frames < 10;
  });
  if (code == 3) GTEST_SKIP() << "no window or OpenGL 3.3 context here";
  ASSERT_EQ(code, 0);
  std::vector<fs::path> shots;
  // directory_iterator throws on a missing folder; with this guard a missing picture shows as a
  // count of 0 instead.
  if (fs::exists(tmp.path() / "Stuntline"))
    for (auto& e : fs::directory_iterator(tmp.path() / "Stuntline")) shots.push_back(e.path());
  ASSERT_EQ(shots.size(), 1u) << "one press, one picture";
  // The real clock names this file, so only the start of the name can be checked.
  EXPECT_EQ(shots[0].filename().string().rfind("Stuntline 20", 0), 0u) << shots[0];
  std::ifstream png(shots[0], std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  // A PNG file starts with the byte 0x89 and then the letters PNG, so the first byte is skipped.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
}  // namespace app
