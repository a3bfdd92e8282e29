// The real game in a real window on a virtual X server, driven by real X
// events (xdotool) and judged by screen grabs (xwd), never by the game's own
// report: Tab and Enter answer a new player's welcome card, a click on PLAY
// reaches the garage, Esc walks back and asks to leave, Tab and Enter press
// "Yes" and the game ends; the next start opens the window where it was moved
// and sized; in a level a held Left turns the car left on screen, Esc pauses
// and resumes, and another window taking the focus shows the pause panel at once. Skips only where Xvfb, xdotool or xwd
// is missing (scripts/install-deps installs them).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Harness.h"

namespace fs = std::filesystem;

namespace {

std::string out(const std::string& cmd) {
  std::string s;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) s += buf.data();
    pclose(p);
  }
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}
bool have(const char* tool) { return !out(std::string("command -v ") + tool + " 2>/dev/null").empty(); }
void sleepFor(double s) { std::this_thread::sleep_for(std::chrono::milliseconds(int(s * 1000))); }
bool alive(int pid) { return pid > 0 && kill(pid, 0) == 0 && out("ps -o stat= -p " + std::to_string(pid))[0] != 'Z'; }

// A screen grab of the X server's root window, as RGB.
struct Grab {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  glm::ivec3 at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0};
    const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
};

std::uint32_t be32(const std::vector<char>& d, std::size_t at) {
  auto b = [&](std::size_t i) { return std::uint32_t(std::uint8_t(d[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// xwd's file: a big-endian header, a colour map, then rows of pixels of 3 or 4
// bytes (depth 24), each row padded to bytes_per_line.
bool readXwd(const fs::path& file, Grab& g) {
  std::ifstream f(file, std::ios::binary);
  std::vector<char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (d.size() < 100) return false;
  const std::uint32_t headerSize = be32(d, 0), width = be32(d, 16), height = be32(d, 20), byteOrder = be32(d, 28),
                      bitsPerPixel = be32(d, 44), bytesPerLine = be32(d, 48), ncolors = be32(d, 76);
  const std::uint32_t bpp = bitsPerPixel / 8;
  if (width == 0 || height == 0 || (bpp != 3 && bpp != 4) || bytesPerLine < width * bpp) return false;
  const std::size_t start = headerSize + std::size_t(ncolors) * 12;
  if (d.size() < start + std::size_t(bytesPerLine) * height) return false;
  g.w = int(width);
  g.h = int(height);
  g.rgb.resize(std::size_t(width) * height * 3);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t i = start + std::size_t(y) * bytesPerLine + std::size_t(x) * bpp;
      std::uint32_t v = 0;
      for (std::uint32_t k = 0; k < bpp; ++k)
        v |= std::uint32_t(std::uint8_t(d[i + k])) << (byteOrder == 0 ? 8 * k : 8 * (bpp - 1 - k));
      std::uint8_t* p = &g.rgb[(std::size_t(y) * width + x) * 3];
      p[0] = std::uint8_t(v >> 16);
      p[1] = std::uint8_t(v >> 8);
      p[2] = std::uint8_t(v);
    }
  return true;
}

// A tutorial card's paper.
bool cream(glm::ivec3 c) { return c.r > 230 && c.g > 225 && c.b > 205 && c.b < c.r; }

// A button's green, not the grass's duller one.
bool green(glm::ivec3 c) { return c.g > 110 && c.r < 50 && c.g > c.b + 60; }

struct Desktop {
  testkit::TempDir home;
  std::string display;
  int xvfb = -1, game = -1;
  std::string window;
  glm::ivec4 rect{0};  // x, y, w, h of the game's window on the screen
  int grabs_ = 0;

  bool start() {
    for (int n = 77; n < 99 && display.empty(); ++n)
      if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        display = ":" + std::to_string(n);
    if (display.empty()) return false;
    xvfb = std::stoi(out("Xvfb " + display + " -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & echo $!"));
    for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + display.substr(1)); ++i) sleepFor(0.05);
    return fs::exists("/tmp/.X11-unix/X" + display.substr(1));
  }
  std::string x(const std::string& cmd) { return out("DISPLAY=" + display + " " + cmd); }
  bool launch(const std::string& args) {
    const fs::path h = home.path();
    const std::string env =
        "DISPLAY=" + display +
        " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 XDG_DATA_HOME=" + (h / "data").string() +
        " XDG_CONFIG_HOME=" + (h / "config").string() + " XDG_STATE_HOME=" + (h / "state").string() +
        " XDG_CACHE_HOME=" + (h / "cache").string();
    game = std::stoi(out(env + " " STUNTLINE_BINARY " --ads off --services none " + args + " >" +
                         (h / "game.log").string() + " 2>&1 & echo $!"));
    // Generous: on a loaded machine the first frame can take a while.
    window = x("timeout 60 xdotool search --sync --onlyvisible --name '^Stuntline' 2>/dev/null | head -1");
    if (window.empty()) return false;
    readGeometry();
    x("xdotool windowfocus --sync " + window);
    return rect.z > 0 && rect.w > 0;
  }
  void readGeometry() {
    std::istringstream geo(x("xdotool getwindowgeometry --shell " + window));
    for (std::string line; std::getline(geo, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string k = line.substr(0, eq);
      const int v = std::atoi(line.c_str() + eq + 1);
      if (k == "X") rect.x = v;
      if (k == "Y") rect.y = v;
      if (k == "WIDTH") rect.z = v;
      if (k == "HEIGHT") rect.w = v;
    }
  }
  // A point of the 1280x720 layout on the screen.
  glm::ivec2 screen(float rx, float ry) const {
    return {rect.x + int(rx / 1280.0f * float(rect.z)), rect.y + int(ry / 720.0f * float(rect.w))};
  }
  Grab grab() {
    Grab g;
    const fs::path f = home.path() / "screen.xwd";
    x("xwd -root -silent -out " + f.string());
    if (!readXwd(f, g)) ADD_FAILURE() << "no screen grab in " << f << " (" << fs::file_size(f) << " bytes)";
    // STUNTLINE_KEEP_PICTURES=DIR keeps every grab there, to look at.
    if (const char* dir = std::getenv("STUNTLINE_KEEP_PICTURES"))
      fs::copy_file(f, fs::path(dir) / ("grab" + std::to_string(grabs_++) + ".xwd"),
                    fs::copy_options::overwrite_existing);
    return g;
  }
  glm::ivec3 colourAt(const Grab& g, float rx, float ry) const {
    const glm::ivec2 p = screen(rx, ry);
    return g.at(p.x, p.y);
  }
  // Grabs until the picture shows what is asked, for at most the given seconds.
  bool waitFor(const std::function<bool(const Grab&)>& shows, double seconds) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         std::chrono::steady_clock::now() < end; sleepFor(0.2))
      if (shows(grab())) return true;
    return false;
  }
  void key(const std::string& k) { x("xdotool key --delay 60 " + k); }
  void click(float rx, float ry) {
    const glm::ivec2 p = screen(rx, ry);
    x("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  std::string log() {
    std::ifstream f(home.path() / "game.log");
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  void stopGame() {
    if (alive(game)) kill(game, SIGTERM);
    for (int i = 0; i < 40 && alive(game); ++i) sleepFor(0.05);
    game = -1;
  }
  ~Desktop() {
    stopGame();
    if (xvfb > 0) kill(xvfb, SIGTERM);
  }
};

// Where the far road lies, a band just under the horizon: the asphalt's mean x in the layout.
double roadMiddle(const Desktop& d, const Grab& g) {
  double sum = 0;
  int n = 0;
  for (float ry = 255; ry < 300; ry += 2)
    for (float rx = 0; rx < 1280; rx += 2) {
      // Asphalt is a cool dark grey: a little more blue than red, never brown or green.
      const glm::ivec3 c = d.colourAt(g, rx, ry);
      if (c.r > 25 && c.b < 100 && c.b >= c.r + 3 && c.b - c.r < 30 && c.g >= c.r && c.g <= c.b + 4) {
        sum += rx;
        ++n;
      }
    }
  return n > 50 ? sum / n : -1;
}

// How much of the middle of the window is a button's green (the pause panel's RESUME lies there).
double greenShare(const Desktop& d, const Grab& g) {
  int n = 0, all = 0;
  for (float ry = 300; ry < 440; ry += 4)
    for (float rx = 470; rx < 810; rx += 4, ++all) n += green(d.colourAt(g, rx, ry));
  return double(n) / all;
}

TEST(DesktopWindow, MenusByMouseAndKeysAndALevelByTheKeyboardInARealWindow) {
  if (!have("Xvfb") || !have("xdotool") || !have("xwd")) GTEST_SKIP() << "needs Xvfb, xdotool and xwd";
  Desktop d;
  ASSERT_TRUE(d.start()) << "Xvfb did not start";

  // The menus: a click on PLAY, then Esc back, Esc to the exit question, Tab and Enter on "Yes".
  ASSERT_TRUE(d.launch("--scene Main")) << d.log();
  auto mainView = [&](const Grab& g) { return green(d.colourAt(g, 540, 640)) && !green(d.colourAt(g, 1060, 655)); };
  auto garageView = [&](const Grab& g) { return green(d.colourAt(g, 1060, 655)) && !green(d.colourAt(g, 540, 640)); };
  ASSERT_TRUE(d.waitFor(mainView, 30)) << "PLAY on the main view; window at " << d.rect.x << "," << d.rect.y << " "
                                       << d.rect.z << "x" << d.rect.w;
  // A new player's welcome card (cream, in the middle) holds the ring: Tab and Enter answer it.
  auto card = [&](const Grab& g) { return cream(d.colourAt(g, 640, 330)); };
  ASSERT_TRUE(d.waitFor(card, 10)) << "the welcome card";
  d.key("Tab");
  d.key("Return");
  EXPECT_TRUE(d.waitFor([&](const Grab& g) { return !card(g); }, 10)) << "Tab and Enter pressed its OK";
  // Placed and sized by hand; the next start opens it there.
  d.x("xdotool windowmove " + d.window + " 100 60 windowsize " + d.window + " 1024 576");
  sleepFor(1.0);
  d.readGeometry();
  ASSERT_EQ(d.rect, glm::ivec4(100, 60, 1024, 576));
  d.click(640, 640);
  EXPECT_TRUE(d.waitFor(garageView, 10)) << "the click on PLAY reached the garage and its go button";
  d.key("Escape");
  EXPECT_TRUE(d.waitFor(mainView, 10)) << "Esc goes back to the main view";
  d.key("Escape");
  sleepFor(1.0);
  ASSERT_TRUE(alive(d.game));
  d.key("Tab");
  d.key("Return");
  for (int i = 0; i < 200 && alive(d.game); ++i) sleepFor(0.05);
  EXPECT_FALSE(alive(d.game)) << "Tab put the ring on \"Yes\" and Enter pressed it: the game has quit";
  EXPECT_EQ(d.log().find("[error]"), std::string::npos) << d.log();
  d.stopGame();

  // A level: Up, then Left as well; the road ahead swings right as the car turns left.
  ASSERT_TRUE(d.launch("--scene LevelsScene")) << d.log();
  EXPECT_EQ(d.rect, glm::ivec4(100, 60, 1024, 576)) << "the window opens where the last run left it";
  // The pedal (a darker green under its glass) shows when the intro ends.
  auto pedal = [&](const Grab& g) {
    const glm::ivec3 c = d.colourAt(g, 1110, 630);
    return c.g > 70 && c.r < 40 && c.g > c.b + 40;
  };
  ASSERT_TRUE(d.waitFor(pedal, 40)) << "the pedal";
  sleepFor(0.3);
  d.x("xdotool keydown Up");
  sleepFor(1.5);
  Grab straight = d.grab();
  const double before = roadMiddle(d, straight);
  ASSERT_GT(before, 0) << "the road is on screen";
  EXPECT_NEAR(before, 640, 80) << "driving straight, the road runs up the middle";
  // Left in short presses, the picture looked at between them: on two busy cores the software
  // renderer draws a few frames a second, and one long press could turn the road off the screen.
  double after = before;
  bool swung = false;
  for (int i = 0; i < 16 && !swung; ++i) {
    d.x("xdotool keydown Left");
    sleepFor(0.25);
    d.x("xdotool keyup Left");
    after = roadMiddle(d, d.grab());
    swung = after > before + 40;
    if (after >= 0 && after < before - 40) break;  // swung the wrong way
  }
  d.x("xdotool keyup Up");
  EXPECT_TRUE(swung) << "held Left turns the car left: the road ahead swings to the right (last " << after
                     << ", straight " << before << ")";

  // Esc pauses at once and Esc again drives on.
  EXPECT_LT(greenShare(d, d.grab()), 0.1) << "no panel while driving";
  d.key("Escape");
  EXPECT_TRUE(d.waitFor([&](const Grab& g) { return greenShare(d, g) > 0.2; }, 15)) << "Esc: the pause panel's RESUME";
  d.key("Escape");
  EXPECT_TRUE(d.waitFor([&](const Grab& g) { return greenShare(d, g) < 0.1; }, 15)) << "Esc again resumes";

  // Another window takes the focus (the root window here, there is no window manager).
  const std::string root = d.x("xdotool search --maxdepth 0 --name '' 2>/dev/null | head -1");
  d.x("xdotool windowfocus " + root);
  // At once in the game's frames; the wall-clock wait is only for a slow renderer.
  EXPECT_TRUE(d.waitFor([&](const Grab& g) { return greenShare(d, g) > 0.2; }, 5))
      << "the pause panel's RESUME at once";
  EXPECT_EQ(d.log().find("[error]"), std::string::npos) << d.log();
}

}  // namespace
