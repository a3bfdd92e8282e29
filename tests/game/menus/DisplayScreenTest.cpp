// The display screen from the settings panel: its arrows change the window's mode and size
// through the window service at once and show what the window then is; the frame cap is stored
// in the machine's settings; with no window the window rows show a dash and change nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/MachineSettings.h"
#include "engine/platform/WindowControl.h"
#include "game/menus/DisplayScreen.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;

struct FakeWindow : engine::WindowControl {
  engine::WindowMode mode_ = engine::WindowMode::Windowed;
  glm::ivec2 size_{1000, 600};  // dragged to a size of its own
  engine::WindowMode mode() const override { return mode_; }
  bool setMode(engine::WindowMode m) override {
    mode_ = m;
    return true;
  }
  std::vector<glm::ivec2> resolutions() const override { return {{640, 360}, {1280, 720}, {1920, 1080}}; }
  glm::ivec2 resolution() const override { return size_; }
  bool setResolution(glm::ivec2 s) override {
    size_ = s;
    return true;
  }
};

testkit::HarnessOptions menu() {
  testkit::HarnessOptions o{"Main", {}, [](game::Prefs p) { p.set(game::keys::TutStates, 16); }};
  o.ads = "off";
  return o;
}

void openDisplay(Harness& h) {
  h.seconds(1.0);
  ASSERT_TRUE(h.press("Setting"));
  h.seconds(0.2);
  ASSERT_TRUE(h.press("DisplayOpen"));
  h.frames(2);
  ASSERT_TRUE(h.active("DisplayPanel"));
}
}  // namespace

TEST(DisplayScreen, TheArrowsChangeTheWindowAtOnceAndShowWhatItIs) {
  Harness h(menu());
  auto window = std::make_shared<FakeWindow>();
  h.rt().setService<engine::WindowControl>(window);
  openDisplay(h);
  EXPECT_EQ(h.text("DisplayModeValue"), "WINDOWED");
  EXPECT_EQ(h.text("DisplaySizeValue"), "1000 \u00d7 600");
  const struct {
    const char* button;
    engine::WindowMode mode;
    glm::ivec2 size;
    const char* modeShown;
    const char* sizeShown;
  } steps[] = {
      {"DisplaySizeUp", engine::WindowMode::Windowed, {1280, 720}, "WINDOWED", "1280 \u00d7 720"},
      {"DisplaySizeUp", engine::WindowMode::Windowed, {1920, 1080}, "WINDOWED", "1920 \u00d7 1080"},
      {"DisplaySizeUp", engine::WindowMode::Windowed, {1920, 1080}, "WINDOWED", "1920 \u00d7 1080"},
      {"DisplaySizeDown", engine::WindowMode::Windowed, {1280, 720}, "WINDOWED", "1280 \u00d7 720"},
      {"DisplayModeUp", engine::WindowMode::Borderless, {1280, 720}, "BORDERLESS", "1280 \u00d7 720"},
      {"DisplayModeUp", engine::WindowMode::Fullscreen, {1280, 720}, "FULLSCREEN", "1280 \u00d7 720"},
      {"DisplayModeUp", engine::WindowMode::Windowed, {1280, 720}, "WINDOWED", "1280 \u00d7 720"},
      {"DisplayModeDown", engine::WindowMode::Fullscreen, {1280, 720}, "FULLSCREEN", "1280 \u00d7 720"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.button) + " to " + s.modeShown + " " + s.sizeShown);
    ASSERT_TRUE(h.press(s.button));
    h.frames(1);
    EXPECT_EQ(window->mode_, s.mode);
    EXPECT_EQ(window->size_, s.size);
    EXPECT_EQ(h.text("DisplayModeValue"), s.modeShown);
    EXPECT_EQ(h.text("DisplaySizeValue"), s.sizeShown);
  }
  // F11 or the desktop may change the window behind the panel's back: the rows follow it.
  window->mode_ = engine::WindowMode::Windowed;
  h.frames(1);
  EXPECT_EQ(h.text("DisplayModeValue"), "WINDOWED");
  // Esc closes this panel, not the settings under it.
  ASSERT_TRUE(h.router().back());
  h.frames(1);
  EXPECT_FALSE(h.active("DisplayPanel"));
  EXPECT_TRUE(h.active("SettingPanel"));
}

TEST(DisplayScreen, TheFrameCapStepsThroughItsListAndIsStored) {
  Harness h(menu());
  openDisplay(h);
  EXPECT_EQ(h.text("DisplayModeValue"), "-") << "no window here";
  ASSERT_TRUE(h.press("DisplayModeUp"));
  auto* machine = h.rt().service<engine::MachineSettings>();
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(h.text("DisplayCapValue"), "DISPLAY");
  ASSERT_TRUE(h.press("DisplayCapUp"));
  h.frames(1);
  EXPECT_EQ(machine->fpsCap, 30.0);
  EXPECT_EQ(h.text("DisplayCapValue"), "30 FPS");
  ASSERT_TRUE(h.press("DisplayCapDown"));
  h.frames(1);
  EXPECT_EQ(machine->fpsCap, 0.0);
  // A cap set by hand in the file, off the list, steps to its neighbours.
  const struct {
    double from;
    int step, to;
  } cases[] = {{100, 1, 120}, {100, -1, 75}, {240, 1, 240}, {0, -1, 0}, {500, -1, 240}};
  for (const auto& c : cases) EXPECT_EQ(game::DisplayScreen::stepCap(c.from, c.step), c.to) << c.from;
}
