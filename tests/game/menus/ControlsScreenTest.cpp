// The controls screen from the main menu's settings, driven as a player does
// through the UI router: a cell waits for the next key (or gamepad button), a
// key another action holds moves over and the screen says so, Esc cancels a
// wait and then closes the screen, the window's own keys are refused, RESET
// brings the defaults back, and every change lands in settings.json.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/platform/MachineSettings.h"
#include "game/state/ControlBindings.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using engine::KeyBinding;
using testkit::Harness;
namespace controls = game::controls;

testkit::HarnessOptions menu() {
  testkit::HarnessOptions o;
  o.ads = "off";
  o.startScene = "Main";
  o.seed = [](game::Prefs p) { p.set(game::keys::TutStates, 16); };
  return o;
}
// A key (by its place) or a pad button down for a frame, then up.
void key(Harness& h, const std::string& place) {
  auto* in = h.rt().service<engine::Input>();
  // Press and release each get their own input frame and harness frame, so the screen sees the key
  // down before it goes up.
  in->beginFrame();
  in->setKey(place, true);
  h.frames(1);
  in->beginFrame();
  in->setKey(place, false);
  h.frames(1);
}
void pad(Harness& h, const std::string& button) {
  auto* in = h.rt().service<engine::Input>();
  in->beginFrame();
  in->setPadButton(button, true);
  h.frames(1);
  in->beginFrame();
  in->setPadButton(button, false);
  h.frames(1);
}
// ASSERT_* returns from the current function, so it needs a void helper, and a failure here ends
// only this helper, not the test that called it.
void openControls(Harness& h) {
  h.seconds(1.0);
  ASSERT_TRUE(h.press("Setting"));
  h.frames(1);
  ASSERT_TRUE(h.press("Controls"));
  h.frames(1);
  ASSERT_TRUE(h.active("ControlsPanel"));
}
}  // namespace

TEST(ControlsScreen, ACellTakesTheNextKeyAndTwoActionsNeverShareOne) {
  // One row is one answer to a waiting cell. `after` is the full binding expected for `action`,
  // keys and pad together, and `also` checks a second action that loses its key to the first.
  struct Case {
    const char* what;
    const char* cell;
    std::function<void(Harness&)> answer;
    const char* action;
    KeyBinding after;
    const char* cellShows;
    const char* says;
    std::function<void(const engine::MachineSettings&)> also;
  };
  const Case cases[] = {
      {"a free key",
       "Bind_accelerate_key0",
       [](Harness& h) { key(h, "I"); },
       controls::kAccelerate,
       {{"I", "Up"}, {"a"}},
       "I",
       "Accelerate: I",
       {}},
      {"the other slot",
       "Bind_nitro_key1",
       [](Harness& h) { key(h, "Left Shift"); },
       controls::kNitro,
       {{"Space", "Left Shift"}, {"x", "rightshoulder"}},
       "L Shift",
       "Nitro: L Shift",
       {}},
      {"brake's key",
       "Bind_accelerate_key0",
       [](Harness& h) { key(h, "S"); },
       controls::kAccelerate,
       {{"S", "Up"}, {"a"}},
       "S",
       "S moved from Brake to Accelerate",
       [](const engine::MachineSettings& s) {
         // Brake held S and Down. Losing S closes the list up, so Down moves to the first slot and
         // no blank entry stays behind.
         EXPECT_EQ(s.binding(controls::kBrake).keys, std::vector<std::string>{"Down"});
       }},
      {"pause's only key",
       "Bind_reset_key0",
       [](Harness& h) { key(h, "P"); },
       controls::kReset,
       {{"P"}, {"back"}},
       "P",
       "P moved from Pause to Back to the road; Pause has no key now",
       [](const engine::MachineSettings& s) { EXPECT_TRUE(s.binding(controls::kPause).keys.empty()); }},
      {"a gamepad button",
       "Bind_brake_pad",
       [](Harness& h) { pad(h, "leftshoulder"); },
       controls::kBrake,
       {{"S", "Down"}, {"leftshoulder"}},
       "LB",
       "Brake: LB",
       {}},
      {"the window's screenshot key",
       "Bind_camera_key0",
       [](Harness& h) { key(h, "F12"); },
       controls::kCamera,
       {{"C"}, {"y"}},
       "C",
       "F3, F11 and F12 are kept for the window; nothing changed",
       {}},
      {"Esc",
       "Bind_left_key0",
       [](Harness& h) { key(h, "Escape"); },
       controls::kLeft,
       {{"A", "Left"}, {"dpleft"}},
       "A",
       "Nothing changed",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh harness for each row starts from the default bindings, so a key moved by one row
    // can't change the result of the next.
    Harness h(menu());
    openControls(h);
    ASSERT_TRUE(h.press(c.cell));
    h.frames(1);
    EXPECT_TRUE(h.active("BindCapture"));
    EXPECT_FALSE(h.unreachable(c.cell).empty()) << "the cover takes the pointer while it waits";
    c.answer(h);
    EXPECT_FALSE(h.active("BindCapture"));
    EXPECT_TRUE(h.active("ControlsPanel")) << "Esc cancels the wait, not the screen";
    const engine::MachineSettings& s = controls::settings(h.rt());
    EXPECT_EQ(s.binding(c.action).keys, c.after.keys);
    // Both halves are compared in each row, so a key change that disturbs the pad button, or the
    // reverse, also fails.
    EXPECT_EQ(s.binding(c.action).pad, c.after.pad);
    // The label carries the cell's name plus "Label" and shows a short form: Left Shift is stored
    // but L Shift is shown, and leftshoulder appears as LB.
    EXPECT_EQ(h.text(std::string(c.cell) + "Label"), c.cellShows);
    EXPECT_EQ(h.text("ControlsStatus"), c.says);
    // Rows without a second action leave `also` as an empty std::function, which tests false and
    // is skipped.
    if (c.also) c.also(s);
  }
}

TEST(ControlsScreen, ResetBringsTheDefaultsBackAndEscClosesTheScreen) {
  Harness h(menu());
  openControls(h);
  // Giving S to Accelerate changes two actions at once, so the reset has to restore the one that
  // gained the key and the one that lost it.
  h.press("Bind_accelerate_key0");
  h.frames(1);
  key(h, "S");
  // Makes sure the move really happened; otherwise the reset would have nothing to undo and the
  // checks below would pass without proving anything.
  ASSERT_EQ(controls::settings(h.rt()).binding(controls::kBrake).keys, std::vector<std::string>{"Down"});
  ASSERT_TRUE(h.press("ControlsReset"));
  h.frames(1);
  for (const controls::Action& a : controls::actions())
    EXPECT_EQ(controls::settings(h.rt()).binding(a.id), a.defaults) << a.id;
  // The stored bindings were checked above; this checks that the open screen redraws its cells
  // too.
  EXPECT_EQ(h.text("Bind_brake_key0Label"), "S");
  // No cell is waiting at this point, so Esc goes to the panel instead of cancelling a capture.
  key(h, "Escape");
  EXPECT_FALSE(h.active("ControlsPanel"));
  EXPECT_TRUE(h.active("SettingPanel")) << "back one panel at a time";
}

TEST(ControlsScreen, AChangeIsWrittenToTheSettingsFileAtOnce) {
  // Declared before the harness and so destroyed after it, which keeps the directory object alive
  // for as long as the settings service may use the file.
  testkit::TempDir dir;
  const auto file = dir.path() / "settings.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before load()
  // reads it.
  std::ofstream(file) << R"({"fpsCap": 50})";
  // Replaces the settings service with one loaded from the file, so the screen's changes go there.
  Harness h(menu(), [&](app::GameApp& a) {
    a.runtime().setService(std::make_shared<engine::MachineSettings>(engine::MachineSettings::load(file)));
  });
  openControls(h);
  h.press("Bind_right_key1");
  h.frames(1);
  key(h, "L");
  // The harness is still alive here, so the file must have been written by the change itself and
  // not on shutdown.
  std::ifstream in(file);
  const nlohmann::json j = nlohmann::json::parse(in);
  // The cell was slot 1, so L goes second and D keeps the first place.
  EXPECT_EQ(j["bindings"]["right"]["keys"], nlohmann::json::array({"D", "L"}));
  EXPECT_EQ(j["fpsCap"], 50) << "the rest of the file is kept";
  // The next run reads it back.
  auto again = engine::MachineSettings::load(file);
  std::vector<std::pair<std::string, KeyBinding>> defaults;
  for (const controls::Action& a : controls::actions()) defaults.emplace_back(a.id, a.defaults);
  // A newly loaded object is given the default list before it is asked for a binding; the stored
  // keys must win over those defaults.
  again.defineActions(defaults);
  EXPECT_EQ(again.binding(controls::kRight).keys, (std::vector<std::string>{"D", "L"}));
}
