// The machine's settings file: each bad input is named by its field and falls back to that
// field's default only, the rest of the file kept; a broken file is kept byte for byte before
// the game writes over it; the bindings are checked against the game's actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/platform/MachineSettings.h"
#include "tests/support/LogWatch.h"

namespace {
using engine::KeyBinding;
using engine::MachineSettings;
using engine::WindowMode;

// Each action has its default keys, then its default gamepad buttons. The order counts: tests
// reach nitro's defaults as kActions[3].
const std::vector<std::pair<std::string, KeyBinding>> kActions = {
    {"accelerate", {{"Up", "W"}, {"a"}}},
    {"left", {{"Left", "A"}, {}}},
    {"right", {{"Right", "D"}, {}}},
    {"nitro", {{"Space"}, {"x"}}},
};
// One 1920x1080 display with a panel at the top, one 1280x1024 to its right.
const std::vector<engine::DisplayArea> kDisplays = {
    {{0, 0}, {1920, 1080}, {0, 32}, {1920, 1048}},
    {{1920, 0}, {1280, 1024}, {1920, 0}, {1280, 1024}},
};
constexpr glm::ivec2 kMin{640, 360};

// Validation happens in three stages: parse sees only the text, fitWindow judges size and place
// against the displays, and defineActions judges the bindings against the actions. Problems from
// all three gather in the same list, so a case sees its problem whichever stage finds it.
MachineSettings read(const std::string& text) {
  MachineSettings s = MachineSettings::parse(text);
  s.fitWindow(kDisplays, kMin);
  s.defineActions(kActions);
  return s;
}

// Binary mode, so that comparisons are byte for byte. A file that can't be opened gives an empty
// string.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stuntline-settings-XXXXXX").string();
    // mkdtemp writes the folder's final name over the six X's, so it needs a buffer it may change.
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // The error code overload is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

TEST(MachineSettings, EachBadInputNamesItsFieldAndFallsBackForThatFieldOnly) {
  // Every case also carries good fields that must survive the bad one.
  const std::string good = R"("fpsCap": 144, "logLevel": "info")";
  // A null field means the body is valid and must raise no problem. A null check means that only
  // the good fields are looked at afterwards.
  struct Case {
    const char* what;
    std::string body;  // fields besides the good ones
    const char* field;
    std::function<void(const MachineSettings&)> check;
  };
  const Case cases[] = {
      {"a text for a size", R"("window": {"width": "big", "height": 720, "x": 10, "y": 40})", "window.width",
       [](auto& s) {
         // The bad width costs the whole size, height included, since half a size is of no use;
         // the position in the same object is kept.
         EXPECT_FALSE(s.window.size);
         EXPECT_EQ(s.window.position, glm::ivec2(10, 40));
       }},
      {"a window bigger than any display", R"("window": {"width": 4000, "height": 3000})", "window.width",
       [](auto& s) { EXPECT_FALSE(s.window.size); }},
      {"a window fitting only the second display", R"("window": {"width": 1280, "height": 1024})", nullptr,
       [](auto& s) { EXPECT_EQ(s.window.size, glm::ivec2(1280, 1024)); }},
      {"a window under the minimum", R"("window": {"width": 1, "height": 1, "mode": "borderless"})", "window.width",
       [](auto& s) {
         // 1x1 is below kMin, 640x360. The size is dropped and not raised to the minimum.
         EXPECT_FALSE(s.window.size);
         EXPECT_EQ(s.window.mode, WindowMode::Borderless);
       }},
      {"a place off every display", R"("window": {"x": -5000, "y": 20, "width": 800, "height": 450})", "window.x",
       [](auto& s) {
         // Position and size are judged apart: a place off every display is dropped while the size
         // stays.
         EXPECT_FALSE(s.window.position);
         EXPECT_EQ(s.window.size, glm::ivec2(800, 450));
       }},
      {"x without y", R"("window": {"x": 100})", "window.y", [](auto& s) { EXPECT_FALSE(s.window.position); }},
      {"a display that is gone", R"("window": {"display": 3, "mode": "fullscreen"})", "window.display",
       [](auto& s) {
         // There are two displays, so number 3 can't be met and the setting goes back to 0.
         EXPECT_EQ(s.window.display, 0);
         EXPECT_EQ(s.window.mode, WindowMode::Fullscreen);
       }},
      {"an unknown mode", R"("window": {"mode": "tiled", "maximized": true})", "window.mode",
       [](auto& s) {
         EXPECT_EQ(s.window.mode, WindowMode::Windowed);
         EXPECT_TRUE(s.window.maximized);
       }},
      {"a resolution of the wrong shape", R"("window": {"resolution": [1920, 1080]})", "window.resolution",
       [](auto& s) { EXPECT_FALSE(s.window.resolution); }},
      {"an unknown top-level key", R"("colour": "red")", "colour", nullptr},
      {"an unknown window key", R"("window": {"opacity": 0.5, "width": 800, "height": 450})", "window.opacity",
       [](auto& s) { EXPECT_EQ(s.window.size, glm::ivec2(800, 450)); }},
      {"a window that is a number", R"("window": 3)", "window", nullptr},
      {"a key that does not exist", R"("bindings": {"nitro": {"keys": ["Hyperspace"], "pad": ["y"]}})",
       "bindings.nitro.keys[0]",
       [](auto& s) {
         // Keys and pad buttons fall back separately: the unknown key restores the default Space,
         // while the valid button y from the same entry replaces x.
         EXPECT_EQ(s.binding("nitro").keys, std::vector<std::string>{"Space"});
         EXPECT_EQ(s.binding("nitro").pad, std::vector<std::string>{"y"});
       }},
      {"a gamepad button that does not exist", R"("bindings": {"nitro": {"pad": ["turbo"]}})", "bindings.nitro.pad[0]",
       [](auto& s) { EXPECT_EQ(s.binding("nitro").pad, std::vector<std::string>{"x"}); }},
      {"a key name of the wrong type", R"("bindings": {"left": {"keys": [65]}})", "bindings.left.keys[0]",
       [](auto& s) {
         // One bad entry turns down the whole key list, so both defaults return.
         EXPECT_EQ(s.binding("left").keys, (std::vector<std::string>{"Left", "A"}));
       }},
      {"two actions on one key", R"("bindings": {"left": {"keys": ["Q"]}, "right": {"keys": ["q", "E"]}})",
       "bindings.right.keys[0]",
       [](auto& s) {
         // Key names match whatever their case, so "q" clashes with "Q". The left action keeps its
         // choice and the problem is put on right.
         EXPECT_EQ(s.binding("left").keys, std::vector<std::string>{"Q"});
         // The clash costs right its entire list: E was free but goes too, and the defaults Right
         // and D return.
         EXPECT_EQ(s.binding("right").keys, (std::vector<std::string>{"Right", "D"}));
       }},
      {"a key moved from one action to another", R"("bindings": {"nitro": {"keys": ["W"]}})", nullptr,
       [](auto& s) {
         // The file's choice wins over a default: W leaves accelerate for nitro.
         EXPECT_EQ(s.binding("nitro").keys, std::vector<std::string>{"W"});
         // Only the key that was taken is removed from the default list; Up stays.
         EXPECT_EQ(s.binding("accelerate").keys, std::vector<std::string>{"Up"});
       }},
      {"a key the window keeps", R"("bindings": {"nitro": {"keys": ["F11"]}})", "bindings.nitro.keys[0]",
       [](auto& s) { EXPECT_EQ(s.binding("nitro").keys, std::vector<std::string>{"Space"}); }},
      {"an action the game does not have", R"("bindings": {"fly": {"keys": ["F"]}})", "bindings.fly",
       [](auto& s) { EXPECT_EQ(s.actionOfKey("F"), std::nullopt); }},
      {"bindings that are a list", R"("bindings": ["W"])", "bindings",
       [](auto& s) {
         // A list where an object is expected is ignored as a whole, so the actions keep their
         // defaults.
         EXPECT_EQ(s.binding("accelerate").keys, (std::vector<std::string>{"Up", "W"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Body and good fields become one object, so each bad input is read together with valid
    // neighbours.
    const MachineSettings s = read("{" + c.body + ", " + good + "}");
    if (c.field) {
      // An assertion that stops the case, because the lines below index the first problem. Exactly
      // one also means a fault must not set off further complaints.
      ASSERT_EQ(s.problems().size(), 1u) << (s.problems().empty() ? "" : s.problems()[0]);
      // rfind from position 0 can only match at the start, so this tests for a prefix: the message
      // has to begin with the file's name and the field's path.
      EXPECT_EQ(s.problems()[0].rfind(std::string("settings.json: ") + c.field + ": ", 0), 0u) << s.problems()[0];
      const std::string& m = s.problems()[0];
      EXPECT_TRUE(m.find(" used") != std::string::npos || m.ends_with("; ignored"))
          << "says what it does instead: " << m;
    } else {
      EXPECT_TRUE(s.problems().empty()) << s.problems()[0];
    }
    // The neighbours survived: a bad field must not reset the rest of the file.
    EXPECT_EQ(s.fpsCap, 144.0);
    EXPECT_EQ(s.logLevel, engine::LogLevel::Info);
    if (c.check) c.check(s);
  }
}

TEST(MachineSettings, WholeFileFaultsGiveEveryDefault) {
  const struct {
    const char* what;
    const char* text;
    const char* says;
  } cases[] = {
      {"not JSON", R"({"fpsCap": 144,,})", "not valid JSON"},
      {"a list, not an object", "[1, 2]", "expected an object of settings"},
      {"a cap out of range", R"({"fpsCap": 3})", "fpsCap: expected 0"},
      {"an unknown log level", R"({"logLevel": "loud"})", "logLevel: expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MachineSettings s = read(c.text);
    // Text that can't be parsed at all still gives one problem and a usable object, with no
    // exception for the caller to handle.
    ASSERT_EQ(s.problems().size(), 1u);
    EXPECT_NE(s.problems()[0].find(c.says), std::string::npos) << s.problems()[0];
    // With no value accepted from the text, the cap is 0 and the log level stays unset.
    EXPECT_EQ(s.fpsCap, 0.0);
    EXPECT_FALSE(s.logLevel);
    EXPECT_EQ(s.window, engine::WindowSettings{});
    EXPECT_EQ(s.binding("nitro"), kActions[3].second);
  }
}

TEST(MachineSettings, ASavedFileReadsBackKeepingFieldsItDoesNotKnow) {
  TempFolder dir;
  const auto file = dir.path / "stuntline/settings.json";
  MachineSettings s = MachineSettings::load(file);
  // A file that isn't there is the normal first start and no problem.
  EXPECT_TRUE(s.problems().empty());
  EXPECT_FALSE(std::filesystem::exists(file)) << "reading writes nothing";
  s.defineActions(kActions);
  s.window.mode = WindowMode::Borderless;
  // A negative coordinate has to survive the round trip. Nothing here calls fitWindow, so the
  // place is not judged against any display.
  s.window.position = glm::ivec2(-20, 64);
  s.window.size = glm::ivec2(1600, 900);
  s.window.display = 1;
  s.window.resolution = glm::ivec2(1280, 720);
  s.fpsCap = 75;
  s.logLevel = engine::LogLevel::Debug;
  // An empty string means the binding was accepted; anything else is the reason for a refusal.
  EXPECT_EQ(s.setBinding("nitro", {{"Left Shift"}, {"rightshoulder"}}), "");
  // The folder that holds the file does not exist yet, so save has to create it.
  ASSERT_TRUE(s.save());
  {
    // A field from a newer game, added by hand: a save keeps it.
    auto doc = nlohmann::json::parse(slurp(file));
    doc["window"]["vsync"] = false;
    std::ofstream(file) << doc.dump(4);
  }
  MachineSettings back = MachineSettings::load(file);
  back.defineActions(kActions);
  // Every window setting is compared at once; the unknown vsync is no part of this and must not
  // disturb it.
  EXPECT_EQ(back.window, s.window);
  EXPECT_EQ(back.fpsCap, 75.0);
  EXPECT_EQ(back.logLevel, engine::LogLevel::Debug);
  EXPECT_EQ(back.bindings(), s.bindings());
  EXPECT_EQ(back.problems().size(), 1u);  // window.vsync, unknown here
  // Taken from the file as edited above, so the check that follows would also notice a save that
  // merely laid the same values out afresh.
  const std::string handLaidOut = slurp(file);
  ASSERT_TRUE(back.save());
  EXPECT_EQ(slurp(file), handLaidOut) << "nothing changed, nothing written";
  // A real change, so that this save does write and the unknown field has to come through the
  // rewriting.
  back.fpsCap = 0;
  ASSERT_TRUE(back.save());
  EXPECT_EQ(nlohmann::json::parse(slurp(file))["window"]["vsync"], false);
  // No temporary file may be left beside the settings after a save.
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(MachineSettings, AFileWithProblemsIsKeptAsItWasBeforeItIsWrittenOver) {
  const struct {
    const char* text;
    bool copied;  // to settings.json.bad before the write
  } cases[] = {
      {"{\"fpsCap\": 144,, oops", true},
      {"{\"window\": {\"width\": \"big\"}, \"fpsCap\": 144}", true},
      {"{\"bindings\": {\"nitro\": {\"keys\": [\"Hyperspace\"]}}}", true},
      // An unknown field is written back as it was: nothing is lost, so no copy.
      {"{\"colour\": \"red\", \"fpsCap\": 144}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TempFolder dir;
    const auto file = dir.path / "settings.json";
    std::ofstream(file) << c.text;
    MachineSettings s = MachineSettings::load(file);
    s.defineActions(kActions);
    // Counted after defineActions, since bindings are checked against the actions.
    EXPECT_EQ(s.problems().size(), 1u);
    EXPECT_EQ(slurp(file), c.text) << "reading a bad file leaves it alone";
    // Without a change save would have nothing to write, and the copy would never be put to the
    // test.
    s.window.size = glm::ivec2(1024, 576);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(std::filesystem::exists(file.string() + ".bad"), c.copied);
    if (c.copied) {
      // The copy holds the text as it was found, broken syntax and all, so whatever was typed by
      // hand can still be recovered.
      EXPECT_EQ(slurp(file.string() + ".bad"), c.text);
    }
    // The write went through in every case: a file that was once broken must not block later
    // settings.
    EXPECT_EQ(MachineSettings::load(file).window.size, glm::ivec2(1024, 576));
  }
}

TEST(MachineSettings, AFileThatCannotBeReadIsNeverWritten) {
  TempFolder dir;
  const auto file = dir.path / "settings.json";
  // A directory under the file's name is something that exists but can't be read as a file,
  // whatever rights the test runs with.
  std::filesystem::create_directory(file);
  MachineSettings s = MachineSettings::load(file);
  ASSERT_EQ(s.problems().size(), 1u);
  EXPECT_NE(s.problems()[0].find("a directory"), std::string::npos) << s.problems()[0];
  EXPECT_FALSE(s.writable());
  s.fpsCap = 30;
  // True although nothing was written: leaving an unreadable file alone is a decision and not a
  // failed write.
  EXPECT_TRUE(s.save());
  // The directory is still there, so save did not replace it.
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(MachineSettings, AWriteThatFailsSaysSoOnceAndReportsIt) {
  TempFolder dir;
  // The settings folder's place is taken by a file: nothing can be written under it.
  std::ofstream(dir.path / "stuntline") << "a file";
  MachineSettings s = MachineSettings::load(dir.path / "stuntline/settings.json");
  // Starts after the load, so only what the saves log is captured.
  testkit::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    // A different cap each time gives every save something to write, so all three really try and
    // fail.
    s.fpsCap = 30 + i;
    EXPECT_FALSE(s.save());
  }
  int said = 0;
  // Adds 1 for each line with the text. Every call reports the failure through its result, but the
  // log mentions it once, so repeated saves don't flood it.
  for (const std::string& line : log.lines()) said += line.find("cannot write") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(MachineSettings, RebindingRefusesKeysThatDoNotExistOrAreTaken) {
  MachineSettings s;
  s.defineActions(kActions);
  // The cases run in order on the same settings object. The accepted one stands last, so the
  // checks after the loop see what it left.
  const struct {
    const char* action;
    KeyBinding binding;
    const char* refusal;  // empty: accepted
  } cases[] = {
      {"nitro", {{"Hyperspace"}, {}}, "no key is called \"Hyperspace\""},
      {"nitro", {{}, {"turbo"}}, "no gamepad button is called \"turbo\""},
      {"nitro", {{"W"}, {}}, "\"W\" is already bound to accelerate"},
      {"fly", {{"F"}, {}}, "no such action: fly"},
      {"nitro", {{"escape"}, {}}, "\"Escape\": Esc is kept for back"},
      {"nitro", {{"left shift", "Left Shift"}, {"B"}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The W case differs from loading a file: there the file's choice takes W away from
    // accelerate's defaults, while a rebinding is refused and names the action that holds the key.
    EXPECT_EQ(s.setBinding(c.action, c.binding), c.refusal);
  }
  // Names are the keys' own, whatever case they were given in, and each once.
  EXPECT_EQ(s.binding("nitro"), (KeyBinding{{"Left Shift"}, {"b"}}));
  // Lookup ignores case as well, so "left shift" finds the binding stored as "Left Shift".
  EXPECT_EQ(s.actionOfKey("left shift"), "nitro");
  EXPECT_EQ(s.actionOfPadButton("b"), "nitro");
  s.resetBindings();
  // The defaults come from the actions given to defineActions, so a reset brings back both Space
  // and the x button.
  EXPECT_EQ(s.binding("nitro"), kActions[3].second);
}
