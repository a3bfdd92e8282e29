// Level files: what the loader refuses (and that its message names the file
// and the field), the shipped set as a whole, and the objects the builder
// makes for the race code to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/Track.h"
#include "game/track/TrackLayout.h"
#include "tests/support/Harness.h"
#include "tests/support/LogWatch.h"
#include "tests/support/RunBinary.h"

namespace {
using namespace game::track;
using nlohmann::json;
namespace fs = std::filesystem;

// A small level that loads: a jump, a narrow stretch, a curve, every kind of item.
json goodLevel() {
  // About 480 m long: 120 straight, ramp to 134, gap to 146, rise to 176, a quarter turn of radius
  // 60 (some 94 m) to about 270, narrow to 330, then 150 straight. The finish at 420 leaves about
  // 60 m of run-out. The zone ends at 360 and the nitro follows at 372. The tests below edit these
  // numbers, so moving a piece here changes what their cases mean.
  return json::parse(R"({
    "name": "Test Run", "mode": "stunt", "width": 10, "edges": "rails", "altitude": 60,
    "spawn": 5, "finish": 420,
    "pieces": [
      {"piece": "straight", "length": 120},
      {"piece": "ramp", "length": 14, "height": 2.2},
      {"piece": "gap", "length": 12, "drop": 1},
      {"piece": "rise", "length": 30, "height": -1.2},
      {"piece": "curve", "turn": -90, "radius": 60, "bank": 6},
      {"piece": "narrow", "length": 60, "width": 6},
      {"piece": "straight", "length": 150}
    ],
    "items": [
      {"type": "coins", "at": 30, "count": 5, "length": 16},
      {"type": "nos", "at": 372},
      {"type": "checkpoint", "at": 250},
      {"type": "speedZone", "at": 330, "length": 30},
      {"type": "bump", "at": 380},
      {"type": "enabler", "at": 200, "length": 20},
      {"type": "mover", "at": 300, "kind": "spin", "speed": 90, "size": [12, 0.5, 0.6], "height": 3.4},
      {"type": "scenery", "at": 400, "kind": "arch"}
    ]
  })");
}

// Each case takes the level that loads, makes one thing wrong and expects a message with the file,
// the path of the field and the reason.
TEST(LevelFile, RefusesBadFilesNamingTheFileAndTheField) {
  // edit changes a fresh copy of goodLevel. message needs to be only a part of the error text, so
  // long explanations can be cut short in the table.
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;
  };
  // Pieces and items are counted from zero in the messages. goodLevel has items 0 to 7, so an item
  // pushed on by a case is items[8].
  const Case cases[] = {
      {"unknown piece", [](json& j) { j["pieces"][4]["piece"] = "spiral"; },
       "lvl.json: pieces[4].piece: unknown piece \"spiral\""},
      {"no spawn", [](json& j) { j.erase("spawn"); }, "lvl.json: spawn: missing"},
      {"no finish", [](json& j) { j.erase("finish"); }, "lvl.json: finish: missing"},
      {"finish past the end", [](json& j) { j["finish"] = 900; },
       "lvl.json: finish: 900 m is past the end of the track"},
      {"no run-out after the finish", [](json& j) { j["finish"] = 470; }, "lvl.json: finish: leave at least 20 m"},
      {"trigger past the end", [](json& j) { j["items"][1]["at"] = 1200; },
       "lvl.json: items[1].at: 1200 m is past the end"},
      {"zone running past the end", [](json& j) { j["items"][3]["length"] = 400; }, "lvl.json: items[3].length:"},
      {"item after the finish", [](json& j) { j["items"][4]["at"] = 450; },
       "lvl.json: items[4].at: 450 m lies after the finish"},
      {"checkpoint over the gap", [](json& j) { j["items"][2]["at"] = 140; },
       "lvl.json: items[2].at: a checkpoint at 140 m sits on a gap"},
      {"negative length", [](json& j) { j["pieces"][0]["length"] = -5; },
       "lvl.json: pieces[0].length: expected a number from 1"},
      {"text for a number", [](json& j) { j["pieces"][4]["radius"] = "wide"; },
       "lvl.json: pieces[4].radius: expected a number"},
      {"curve that does not turn", [](json& j) { j["pieces"][4]["turn"] = 0; },
       "lvl.json: pieces[4].turn: a curve must turn"},
      {"too steep", [](json& j) { j["pieces"][3]["height"] = -20; },
       "lvl.json: pieces[3].height: -20 m over 30 m is steeper"},
      {"gap nobody can clear", [](json& j) { j["pieces"][2]["length"] = 40; }, "lvl.json: pieces[1]: the jump needs"},
      {"ends in a gap",
       [](json& j) {
         // The new array is built from copies before it replaces the old list, so reading from j
         // on the right-hand side is fine.
         j["pieces"] = json::array({j["pieces"][0], j["pieces"][2]});
       },
       "the track cannot end in a gap"},
      {"no checkpoint before a hard section",
       [](json& j) {
         // The ramp now ends at 700 + 14 = 714 m, where the gap starts. The checkpoint at 250 is
         // 464 m behind it and the spawn further still, both beyond the 400 m allowed. The finish
         // moves along with the longer track.
         j["pieces"][0]["length"] = 700;
         j["finish"] = 1000;
       },
       "lvl.json: pieces[2]: no checkpoint (or the spawn) in the 400 m before this gap at 714 m"},
      {"road over itself",
       [](json& j) {
         // A full circle at one height comes back to its own start, so the road crosses itself.
         // The place along the track is left out of the expected text.
         j["pieces"][4] = {{"piece", "curve"}, {"turn", 360}, {"radius", 40}};
       },
       "lvl.json: pieces[4]: the road at "},
      {"unknown field", [](json& j) { j["pieces"][0]["lenght"] = 5; }, "lvl.json: pieces[0].lenght: unknown field"},
      {"unknown item", [](json& j) { j["items"][0]["type"] = "gift"; },
       "lvl.json: items[0].type: unknown item \"gift\""},
      {"unknown sky",
       [](json& j) {
         j["look"] = {{"sky", "mars"}};
       },
       "lvl.json: look.sky: unknown sky \"mars\""},
      {"unknown sky in the list",
       [](json& j) {
         // The first sky is a known one, so the index in the message has to point at the second.
         j["look"] = {{"skies", {"night", "aurora"}}};
       },
       "lvl.json: look.skies[1]: unknown sky \"aurora\""},
      {"empty sky list",
       [](json& j) {
         j["look"] = {{"skies", json::array()}};
       },
       "lvl.json: look.skies: expected a list of one to eight skies"},
      {"one sky and a list",
       [](json& j) {
         j["look"] = {{"sky", "day"}, {"skies", {"day"}}};
       },
       "lvl.json: look.sky: give \"sky\" (one) or \"skies\" (a list), not both"},
      {"spinner turning backwards",
       [](json& j) {
         // At 50 m the item stands on the opening straight, clear of the gap and before the
         // finish, which leaves the speed as the one thing to refuse.
         j["items"].push_back({{"type", "dressing"}, {"at", 50}, {"kind", "spinner"}, {"speed", -2}});
       },
       "lvl.json: items[8].speed: expected a number from 0.05 to 30, found -2"},
      {"flicker of no period",
       [](json& j) {
         j["items"].push_back({{"type", "dressing"}, {"at", 50}, {"kind", "flicker"}, {"period", 0}});
       },
       "lvl.json: items[8].period: expected a number from 0.05 to 60, found 0"},
      {"runner with no speed",
       [](json& j) {
         j["items"].push_back({{"type", "dressing"}, {"at", 50}, {"kind", "runner"}});
       },
       "lvl.json: items[8].speed: missing"},
      {"a number the kind does not take",
       [](json& j) {
         // Fields are checked per kind of dressing: speed is a real field for a runner, but for
         // badges it is reported as unknown, not as out of range.
         j["items"].push_back({{"type", "dressing"}, {"at", 50}, {"kind", "badges"}, {"speed", 3}});
       },
       "lvl.json: items[8].speed: unknown field"},
      {"unknown dressing",
       [](json& j) {
         j["items"].push_back({{"type", "dressing"}, {"at", 50}, {"kind", "fountain"}});
       },
       "lvl.json: items[8].kind: unknown dressing \"fountain\""},
      {"bad colour",
       [](json& j) {
         j["look"] = {{"road", "grey"}};
       },
       "lvl.json: look.road: expected a colour"},
      {"bad mode", [](json& j) { j["mode"] = "rally"; }, "lvl.json: mode: expected \"gt\" or \"stunt\""},
      {"no pieces", [](json& j) { j["pieces"] = json::array(); }, "lvl.json: pieces: expected a non-empty list"},
      {"speed zone with no nitro after it", [](json& j) { j["items"][1]["at"] = 60; },
       "lvl.json: items[3]: a speedZone leaves the car at 40 km/h until a nitro press: put a nos item within 100 m "
       "after its exit at 360 m"},
      {"nitro too far after the zone", [](json& j) { j["items"][3]["at"] = 200; },
       "lvl.json: items[3]: a speedZone leaves the car at 40 km/h until a nitro press: put a nos item within 100 m "
       "after its exit at 230 m"},
      {"platform sliding off the line",
       [](json& j) {
         // The last straight becomes the platform, and a new straight after it keeps solid road
         // under the finish and its run-out. The travel of 4 is just over the limit of 3.5.
         j["pieces"][6] = {{"piece", "platform"}, {"length", 16}, {"travel", 4}, {"speed", 1}};
         j["pieces"].push_back({{"piece", "straight"}, {"length", 150}});
       },
       "lvl.json: pieces[6].travel: expected a number from 0 to 3.5, found 4"},
      {"platform standing still",
       [](json& j) {
         j["pieces"][6] = {{"piece", "platform"}, {"length", 16}, {"travel", 2}, {"speed", 0}};
         j["pieces"].push_back({{"piece", "straight"}, {"length", 150}});
       },
       "lvl.json: pieces[6].speed: expected a number from 0.1 to 5, found 0"},
      {"speed zone starting on a platform",
       [](json& j) {
         // The platform takes the place of the straight that begins at about 330 m, which is where
         // the speed zone starts.
         j["pieces"][6] = {{"piece", "platform"}, {"length", 30}, {"travel", 2}, {"speed", 1}};
         j["pieces"].push_back({{"piece", "straight"}, {"length", 150}});
       },
       "lvl.json: items[3].at: this item at 330 m sits on a platform"},
      {"wall ride too flat",
       [](json& j) {
         // A bank of 12 would do for a plain curve; a wall ride has a range of its own, starting
         // at 26.
         j["pieces"][4] = {{"piece", "wallride"}, {"turn", -90}, {"radius", 60}, {"bank", 12}};
       },
       "lvl.json: pieces[4].bank: expected a number from 26 to 50, found 12"},
      {"wall ride on the ground",
       [](json& j) {
         j["mode"] = "gt";
         j["pieces"][4] = {{"piece", "wallride"}, {"turn", -90}, {"radius", 60}, {"bank", 40}};
       },
       "lvl.json: pieces[4].piece: a wallride is for sky tracks"},
      {"wall ride with no checkpoint before it",
       [](json& j) {
         // Ramp and gap are replaced by straights of the same lengths, so no jump can be reported
         // in place of the wall ride. It starts at 700 + 14 + 12 + 30 = 756 m, and the checkpoint
         // moved to 60 is 696 m back.
         j["pieces"][0]["length"] = 700;
         j["pieces"][1] = {{"piece", "straight"}, {"length", 14}};
         j["pieces"][2] = {{"piece", "straight"}, {"length", 12}};
         j["pieces"][4] = {{"piece", "wallride"}, {"turn", -90}, {"radius", 60}, {"bank", 40}};
         j["items"][2]["at"] = 60;
         j["finish"] = 1000;
       },
       "this wallride at"},
      {"unknown landmark",
       [](json& j) {
         j["items"].push_back({{"type", "landmark"}, {"at", 50}, {"offset", 90}, {"kind", "castle"}});
       },
       "lvl.json: items[8].kind: unknown landmark \"castle\""},
      {"landmark beyond sight",
       [](json& j) {
         j["items"].push_back({{"type", "landmark"}, {"at", 50}, {"offset", 900}, {"kind", "wheel"}});
       },
       "lvl.json: items[8].offset: expected a number from -400 to 400, found 900"},
      {"corkscrew of half a turn",
       [](json& j) {
         j["pieces"][6] = {{"piece", "corkscrew"}, {"length", 150}, {"roll", 180}};
       },
       "lvl.json: pieces[6].roll: a corkscrew rolls whole turns so the car comes out on its wheels"},
      {"corkscrew rolled past two turns",
       [](json& j) {
         // The piece is made 400 m long so that its length is not what gets refused: the roll
         // itself is past the 720 limit.
         j["pieces"][6] = {{"piece", "corkscrew"}, {"length", 400}, {"roll", 1080}};
       },
       "lvl.json: pieces[6].roll: expected a number from -720 to 720, found 1080"},
      {"corkscrew twisting too fast",
       [](json& j) {
         // Two turns are within the allowed roll, so here it is the length that fails. 240 m for
         // 720 degrees is 3 degrees a metre, and 150 m would need 4.8.
         j["pieces"][6] = {{"piece", "corkscrew"}, {"length", 150}, {"roll", -720}};
       },
       "lvl.json: pieces[6].length: a 720-degree corkscrew needs at least 240 m, got 150"},
      {"corkscrew on the ground",
       [](json& j) {
         j["mode"] = "gt";
         j["pieces"][6] = {{"piece", "corkscrew"}, {"length", 150}, {"roll", 360}};
       },
       "lvl.json: pieces[6].piece: a corkscrew is for sky tracks"},
      {"nitro on the corkscrew",
       [](json& j) {
         // The corkscrew covers about 330 to 480 m, and the nitro at 372 lands on it. The extra
         // straight and the finish at 600 keep the line itself off the corkscrew.
         j["pieces"][6] = {{"piece", "corkscrew"}, {"length", 150}, {"roll", 360}};
         j["pieces"].push_back({{"piece", "straight"}, {"length", 150}});
         j["finish"] = 600;
       },
       "lvl.json: items[1].at: this item at 372 m sits on a corkscrew"},
      {"boost pad that pushes nothing",
       [](json& j) {
         j["items"].push_back({{"type", "boost"}, {"at", 100}, {"speed", 0}});
       },
       "lvl.json: items[8].speed: expected a number from 5 to 60, found 0"},
      {"boost pad off the road",
       [](json& j) {
         // The road is 10 m wide, so 4 m off the line is still within its 5 m half. The refusal
         // therefore has to take in more than the pad's centre.
         j["items"].push_back({{"type", "boost"}, {"at", 100}, {"offset", -4}, {"speed", 20}});
       },
       "lvl.json: items[8].offset: a boost pad -4 m off the line lies off the road"},
      {"boost pad over a gap",
       [](json& j) {
         // 140 m lies inside the gap, which runs from 134 to 146 m.
         j["items"].push_back({{"type", "boost"}, {"at", 140}, {"speed", 20}});
       },
       "lvl.json: items[8].at: this item at 140 m sits on a gap"},
      {"road too wide", [](json& j) { j["width"] = 50; }, "lvl.json: width: expected a number from 6 to 30, found 50"},
      {"nitro on the loop",
       [](json& j) {
         // A loop of radius 8 is about 50 m round and begins near 330 m, so the nitro at 372 falls
         // on it.
         j["pieces"][6] = {{"piece", "loop"}, {"radius", 8}};
         j["pieces"].push_back({{"piece", "straight"}, {"length", 150}});
         j["items"][1]["at"] = 372;
       },
       "lvl.json: items[1].at: this item at 372 m sits on a loop"},
  };
  for (const Case& c : cases) {
    // A new copy for each case, so one edit never reaches the next.
    json j = goodLevel();
    c.edit(j);
    try {
      parseLevel(j.dump(), "lvl.json");
      // Reached only when the loader let the bad level through. Any exception of another type is
      // not caught here and fails the test as well.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const LevelFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // The unedited level must load. If it did not, a refusal above might come from the base level
  // and not from the edit.
  EXPECT_NO_THROW(parseLevel(goodLevel().dump(), "lvl.json"));
  // Text cut off in the middle of the JSON: the parser's complaint has to reach the caller as a
  // LevelFileError, like any other fault.
  EXPECT_THROW(parseLevel("{\"name\": ", "lvl.json"), LevelFileError);
  // A number too big for a double is the parser's own error: still refused as this file's.
  EXPECT_THROW(parseLevel("{\"name\": \"x\", \"pieces\": [{\"piece\": \"straight\", \"length\": 1e999}]}", "lvl.json"),
               LevelFileError);
  // Faults only the file's place shows: a folder where a file should be, a level in the other mode's folder.
  testkit::TempDir dir;
  // Creates a folder whose name ends in .json, so that the path exists but is no file.
  fs::create_directories(dir.path() / "gt/level02.json");
  fs::create_directories(dir.path() / "stunt");
  std::ofstream(dir.path() / "gt/level03.json") << goodLevel().dump();  // a stunt level
  std::ofstream(dir.path() / "stunt/level03.json") << goodLevel().dump();
  const struct {
    fs::path file;
    std::string message;  // empty: loads
  } placed[] = {
      {dir.path() / "gt/level02.json", "gt/level02.json: is a directory"},
      {dir.path() / "gt/level03.json", "gt/level03.json: mode: a \"stunt\" level in the gt folder"},
      {dir.path() / "stunt/level03.json", ""},
  };
  // A file with an empty message is meant to load and one with text is meant to be refused. Both
  // outcomes are checked in both branches.
  for (const auto& c : placed) {
    try {
      loadLevelFile(c.file);
      EXPECT_EQ(c.message, "") << c.file << " loaded";
    } catch (const LevelFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.file << ": " << e.what();
      // Searching for an empty string always succeeds, so the line above would pass for a file
      // that should have loaded. This one catches that refusal.
      EXPECT_NE(c.message, "") << e.what();
    }
  }
  try {
    loadLevelFile("/no/such/dir/gt/level99.json");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const LevelFileError& e) {
    // The whole text is compared here, not a part: the path as it was given, then the reason.
    EXPECT_STREQ(e.what(), "/no/such/dir/gt/level99.json: cannot be read");
  }
}

// goodLevel has no stars entry, so it falls back to 1 and 3. The band is what the level check
// compares a run with, hence the warning that defaults are in force.
TEST(LevelFile, AFileWithNoStarsLoadsWithItsDefaultBandAndAWarningNamingTheField) {
  testkit::LogCapture log;
  const LevelDef quiet = parseLevel(goodLevel().dump(), "lvl.json");
  EXPECT_EQ(quiet.band.firstCarStars, 1);
  EXPECT_EQ(quiet.band.bestCarStars, 3);
  EXPECT_TRUE(
      log.contains("lvl.json: stars: missing; the check holds the level to its defaults, firstCar 1 and bestCar 3"));
  json given = goodLevel();
  // Naming just one of the two cars is enough for the field to count as present, so no warning may
  // follow.
  given["stars"] = {{"firstCar", 2}};
  // A second capture, started after the first parse, so the warning already logged for lvl.json is
  // not in it.
  testkit::LogCapture second;
  EXPECT_EQ(parseLevel(given.dump(), "lvl2.json").band.firstCarStars, 2);
  EXPECT_FALSE(second.contains("stars: missing"));
}

TEST(LevelFile, ShippedLevelsAreFifteenPerModeEachWithItsOwnNameAndLook) {
  // Shared by both modes, so a GT level and a stunt level may not have the same name or look
  // either.
  std::set<std::string> names, looks;
  for (Mode m : {Mode::GT, Mode::Stunt}) {
    std::vector<LevelDef> sameMode;
    for (int i = 0; i < kLevelsPerMode; ++i) {
      // Throws for a missing or faulty file, which fails the test, so all kLevelsPerMode files of
      // each mode have to be there.
      LevelDef L = loadLevelFile(levelFilePath(m, i));
      EXPECT_EQ(L.mode, m) << L.file;
      EXPECT_TRUE(names.insert(L.name).second) << L.file << ": the name \"" << L.name << "\" is taken";
      const LevelLook& k = L.look;
      char look[160];
      // The look is boiled down to sky, fog, first kerb colour and scenery. Colours are rounded to
      // two decimals, so a difference too small to survive rounding counts as the same look.
      std::snprintf(look, sizeof look, "%s %.2f %.2f %.2f %.2f %.2f %.2f %s", k.sky.c_str(), k.fogColor.r, k.fogColor.g,
                    k.fogColor.b, k.kerbA.r, k.kerbA.g, k.kerbA.b, k.scenery.c_str());
      EXPECT_TRUE(looks.insert(look).second) << L.file << " looks like another level";
      // Under the same sky and theme, the ground or the fog must tell two levels apart at a glance.
      for (const LevelDef& o : sameMode)
        if (o.look.sky == k.sky && o.look.scenery == k.scenery) {
          const glm::vec3 dg = glm::abs(o.look.ground - k.ground), df = glm::abs(o.look.fogColor - k.fogColor);
          // The largest difference in any single channel counts. Grounds 0.08 apart with equal fog
          // would fail, while one channel 0.12 apart is enough.
          EXPECT_GE(std::max({dg.r, dg.g, dg.b, df.r, df.g, df.b}), 0.12f)
              << L.file << " and " << o.file << " share a sky and a theme and look alike";
        }
      // Added after the comparison, so a level is never held against itself and each pair in a
      // mode is compared once.
      sameMode.push_back(L);
      if (m == Mode::Stunt) {
        EXPECT_GE(L.altitude, 80.0f) << L.file << ": a sky track flies high";
      }
      // The curve the levels are designed to: the first GT five and stunt three are three-star
      // levels for a new player's car, and the best car fully upgraded gets three stars everywhere.
      if (i < (m == Mode::GT ? 5 : 3)) {
        // The index counts from zero, so this covers GT levels 1 to 5 and stunt levels 1 to 3.
        // Later levels may ask for fewer stars of the first car.
        EXPECT_EQ(L.band.firstCarStars, 3) << L.file;
      }
      EXPECT_EQ(L.band.bestCarStars, 3) << L.file;
    }
  }
}

// A level built into a bare runtime, without the race scene. rt is declared first and so is
// destroyed last, after the level that refers to its objects.
struct Built {
  engine::Runtime rt;
  LevelDef def;
  BuiltLevel level;
  // One entry for each call of the attach hook: the object's name and the item it was made from.
  std::vector<std::pair<std::string, const ItemDef*>> hooked;
  explicit Built(const LevelDef& d) : def(d) {
    engine::PhysicsWorld::install(rt);
    engine::GameObject& parent = rt.createObject("Levels");
    BuildHooks hooks;
    hooks.attachItem = [this](engine::GameObject& o, const ItemDef& it) { hooked.push_back({o.name(), &it}); };
    // The member def is passed, not the argument d. The argument is often a temporary, and the
    // item pointers kept in hooked are read after the constructor has returned.
    level = buildLevel(rt, def, parent, hooks);
    rt.tick();
  }
};

// The race code finds things by name and tag, so these are a contract: a renamed object or a lost
// tag would leave a pickup or the finish without effect.
TEST(LevelBuilder, MakesTheNamedAndTaggedObjectsTheRaceCodeLooksFor) {
  Built b(parseLevel(goodLevel().dump(), "lvl.json"));
  engine::Runtime& rt = b.rt;
  ASSERT_NE(rt.find(ids::kSpawnName), nullptr);
  // The object found by name and the handle in the built level must be one and the same.
  EXPECT_EQ(rt.find(ids::kSpawnName), b.level.spawnPoint.get());
  // The file has a single coins item with a count of 5, and the builder makes one tagged object
  // for each coin.
  EXPECT_EQ(rt.findGameObjectsWithTag(ids::kCoinTag).size(), 5u);
  EXPECT_EQ(b.level.coins, 5);
  auto nos = rt.findGameObjectsWithTag(ids::kNosTag);
  ASSERT_EQ(nos.size(), 1u);
  EXPECT_EQ(rt.find("NOS"), nullptr) << "a pickup must not take the nitro button's name";
  EXPECT_EQ(rt.findGameObjectsWithTag(ids::kCheckpointTag).size(), 1u);
  EXPECT_EQ(rt.findGameObjectsWithTag(ids::kFinishTag).size(), 1u);
  EXPECT_EQ(rt.findGameObjectsWithTag(ids::kFinishCameraTag).size(), 1u);
  EXPECT_EQ(rt.findGameObjectsWithTag(ids::kEnablerTag).size(), 1u);
  // One speedZone item turns into two named objects, one at its entry and one at its exit.
  ASSERT_NE(rt.find(ids::kSpeedEnterName), nullptr);
  ASSERT_NE(rt.find(ids::kSpeedExitName), nullptr);
  ASSERT_NE(rt.find(ids::kSpeedBumpName), nullptr);
  // A sky track has a crash volume under all of it, and every trigger is a trigger.
  auto falls = rt.findGameObjectsWithTag(ids::kGameoverTag);
  ASSERT_EQ(falls.size(), 1u);
  // The crash volume is measured against the lowest point of the centre line and not the spawn,
  // since the road drops along the way. It must lie more than 5 m below that point.
  float lowest = 1e9f;
  for (const TrackSample& s : b.level.centreLine) lowest = std::min(lowest, s.position.y);
  EXPECT_LT(falls[0]->transform().position().y, lowest - 5.0f);
  for (const char* tag :
       {ids::kCoinTag, ids::kNosTag, ids::kCheckpointTag, ids::kFinishTag, ids::kGameoverTag, ids::kEnablerTag})
    for (engine::GameObject* o : rt.findGameObjectsWithTag(tag)) {
      // A solid collider in one of these places would stop the car where it should pass through
      // and be noticed.
      auto* c = o->getComponent<engine::Collider>();
      ASSERT_NE(c, nullptr) << tag;
      EXPECT_TRUE(c->isTrigger) << tag;
    }
  // The scene hears of every pickup and zone.
  int coinsHooked = 0;
  // The hook is called for each coin with the same item behind it, so one item adds five.
  for (auto& [name, it] : b.hooked) coinsHooked += it->kind == ItemKind::Coins;
  EXPECT_EQ(coinsHooked, 5);

  // The spawn and the checkpoint face the way to drive and sit just above the road.
  TrackSample atSpawn = sampleAt(layoutTrack(b.def).samples, b.def.spawnAt);
  glm::vec3 fwd = b.level.spawnRotation * glm::vec3(0, 0, 1);
  // Both are unit vectors, so 0.99 allows the car to be turned about 8 degrees from the road at
  // most.
  EXPECT_GT(glm::dot(fwd, atSpawn.forward), 0.99f);
  EXPECT_NEAR(b.level.spawnPosition.y - atSpawn.position.y, 0.8f, 0.05f);
  // The finish camera looks at the finish line.
  engine::GameObject* cam = b.level.finishCameraPos.get();
  glm::vec3 toLine = glm::normalize(b.level.finish->transform().position() - cam->transform().position());
  // 0.95 keeps the finish line within about 18 degrees of the middle of the camera's view.
  EXPECT_GT(glm::dot(cam->transform().forward(), toLine), 0.95f);
}

// The dressing a player sees: a coast is an island in a sea below the road, a sky
// track flies over cloud that never reaches up to the road, and after dark lamps line it.
TEST(LevelBuilder, DressesEachLookAndKeepsItOutOfTheCarsWay) {
  // present names objects that must exist with something to draw; absent names those that belong
  // to another look and must not be there.
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {"sky track by day", [](json&) {}, {"Clouds", "FarGroundLook", "Fields0"}, {"LampHeads", "Sea"}},
      {"sky track at night",
       [](json& j) {
         j["look"] = {{"sky", "night"}, {"fog", "#08101c"}};
       },
       {"Clouds", "LampHeads", "RoadStuds"},
       {"Sea"}},
      {"coast",
       [](json& j) {
         // Coast scenery is tried on a ground track: the mode changes to gt and the altitude, a
         // sky track's field, is taken out.
         j["mode"] = "gt";
         j.erase("altitude");
         j["look"] = {{"scenery", "coast"}};
       },
       {"Sea", "Beach", "GroundLook", "Crowns"},
       {"Clouds", "LampHeads", "FarGroundLook"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json j = goodLevel();
    c.edit(j);
    Built b(parseLevel(j.dump(), "lvl.json"));
    float lowest = 1e9f;
    for (const TrackSample& s : b.level.centreLine) lowest = std::min(lowest, s.position.y);
    for (const char* name : c.present) {
      engine::GameObject* o = b.rt.find(name);
      ASSERT_NE(o, nullptr) << name;
      auto* r = o->getComponent<engine::MeshRenderer>();
      // An object with an empty mesh would be found by name and still show nothing, so the
      // vertices are checked too.
      ASSERT_TRUE(r && r->mesh && !r->mesh->positions.empty()) << name;
      // Below the road everywhere, with the scenery holder at the origin: clouds, sea and fields never meet a car.
      if (std::string(name) == "Clouds" || std::string(name) == "Sea" || std::string(name) == "Fields0") {
        float top = -1e9f;
        for (const glm::vec3& v : r->mesh->positions)
          top = std::max(top, (o->transform().worldMatrix() * glm::vec4(v, 1.0f)).y);
        // top is the highest vertex in world space. Under a sky track it has to stay more than 10
        // m below the lowest road; on the ground it is enough to be below it.
        EXPECT_LT(top, lowest - (b.def.mode == Mode::Stunt ? 10.0f : 0.0f)) << name;
      }
    }
    for (const char* name : c.absent) EXPECT_EQ(b.rt.find(name), nullptr) << name;
  }
}

TEST(LevelBuilder, RouteFollowsTheRoadFromTheSpawnToPastTheFinishAndAsksForJumpSpeed) {
  Built b(parseLevel(goodLevel().dump(), "lvl.json"));
  const auto& route = b.level.route;
  ASSERT_GT(route.size(), 20u);
  EXPECT_LT(glm::distance(route.front().position, b.level.spawnPosition), 12.0f);
  glm::vec3 finish = b.level.finish->transform().position();
  glm::vec3 dir = b.level.finish->transform().forward();
  // Measures along the finish's forward direction, so a last point 10 m to the side of the line
  // would not count as past it.
  EXPECT_GT(glm::dot(route.back().position - finish, dir), 10.0f) << "the route runs on through the line";
  // No step in the route is longer than a few metres and none leaves the centre line.
  Layout lay = layoutTrack(b.def);
  for (std::size_t i = 1; i < route.size(); ++i) {
    EXPECT_LT(glm::distance(route[i].position, route[i - 1].position), 8.0f) << i;
    float nearest = 1e9f;
    // Compares with all the samples, because route points and layout samples need not be spaced
    // alike. The distance includes height, so a point floating over the road would fail too.
    for (const LayoutSample& s : lay.samples) nearest = std::min(nearest, glm::distance(s.position, route[i].position));
    EXPECT_LT(nearest, 2.0f) << i;
  }
  // The run-up, the ramp and the gap ask for the speed the jump needs; the rest asks nothing.
  ASSERT_EQ(lay.jumps.size(), 1u);
  // Keeps the last speed asked for. The level has one jump, so one value is enough to compare with
  // the layout's.
  float asked = 0.0f;
  int plain = 0;
  for (const auto& p : route) {
    if (p.speedKmh > 0)
      asked = p.speedKmh;
    else
      ++plain;
  }
  EXPECT_FLOAT_EQ(asked, lay.jumps[0].speedKmh);
  EXPECT_GT(lay.jumps[0].speedKmh, 45.0f);
  EXPECT_LT(lay.jumps[0].speedKmh, 95.0f);
  // More than half of the points must ask for nothing, which guards against the jump speed
  // spreading over the whole route.
  EXPECT_GT(plain, int(route.size()) / 2);
}

using Cli = testkit::ShellResult;
Cli runCli(const std::string& args) { return testkit::runStuntlineShell(args); }

// Runs the real program and reads its exit code and output: 0 when the levels pass, 2 when a file
// or an option is refused.
TEST(LevelCheckCommand, PrintsOneLinePerLevelAndRefusesABadFileByName) {
  testkit::TempDir dir;
  json good = goodLevel();
  std::ofstream(dir.path() / "good.json") << good.dump();
  json bad = good;
  bad["pieces"][4]["piece"] = "helix";
  std::ofstream(dir.path() / "bad.json") << bad.dump();

  // goodLevel names no stars, so the default of one star for the first car applies. The coin line
  // must show all five of its coins.
  Cli ok = runCli("--check-levels " + (dir.path() / "good.json").string() + " --check-setup first");
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_NE(ok.out.find("\"Test Run\": time "), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("coins 5/5"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("falls 0, finished"), std::string::npos) << ok.out;

  // The bad file is given first, so a line for the good one shows that the check went on after the
  // refusal.
  Cli refused =
      runCli("--check-levels " + (dir.path() / "bad.json").string() + " " + (dir.path() / "good.json").string());
  EXPECT_EQ(refused.code, 2) << refused.out;
  EXPECT_NE(refused.out.find("bad.json: pieces[4].piece: unknown piece \"helix\""), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("\"Test Run\""), std::string::npos)
      << "the other files are still checked: " << refused.out;
  // An unknown set-up gives the same code as a refused file.
  EXPECT_EQ(runCli("--check-levels --check-setup fastest").code, 2);
}

}  // namespace

namespace {

TEST(LevelCheckCommand, SaysWhichConditionOfItsBandALevelMissed) {
  // A long straight haul asks three stars of the first-run car, which it is too slow for.
  testkit::TempDir dir;
  // The two curves turn 120 degrees each way and cancel out. The zone ends at 340 and the nitro at
  // 352 follows in time, so the file loads and it is the drive that misses the band.
  std::ofstream(dir.path() / "haul.json") << R"({
    "name": "Long Haul", "mode": "gt", "spawn": 5, "finish": 1400, "stars": {"firstCar": 3, "bestCar": 3},
    "pieces": [{"piece": "straight", "length": 600}, {"piece": "curve", "turn": 120, "radius": 40},
               {"piece": "curve", "turn": -120, "radius": 40}, {"piece": "straight", "length": 700}],
    "items": [{"type": "speedZone", "at": 300, "length": 40}, {"type": "nos", "at": 352}]})";
  const auto r =
      testkit::runStuntlineShell("--check-levels " + (dir.path() / "haul.json").string() + " --check-setup first");
  // 1 means the level loaded and was driven but missed its band, as opposed to 2 for a file that
  // was refused.
  EXPECT_EQ(r.code, 1) << r.out;
  // The line has to give the condition that failed, here the star times, beside the stars earned,
  // so that a level designer knows what to change.
  EXPECT_NE(r.out.find("OUTSIDE BAND (designed for 3+ stars, no falls: earned 2 stars of 3: too slow for the level's "
                       "star times)"),
            std::string::npos)
      << r.out;
}

}  // namespace
