// A level's right turn ("turn": 90) bends right on the screen: the real level
// scene with its own camera, drawn offscreen, the road picked out by colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Runtime.h"
#include "engine/io/PngWrite.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/private/GlRenderer.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/track/LevelCheck.h"
#include "tests/support/Harness.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// Matches on the name prefix, so objects with other names keep their look. Magenta with no texture
// and full emission gives the pixel scan below one colour to look for, in place of the road's own.
void paintRoad(engine::GameObject& o) {
  if (o.name().rfind("Road_", 0) == 0)
    if (auto* mr = o.getComponent<engine::MeshRenderer>())
      for (auto& m : mr->materials) {
        m.color = {1, 0, 1};
        m.texture.clear();
        m.emission = 1.0f;
      }
}

TEST(TurnOnScreen, ALevelsRightTurnBendsRightAndItsLeftTurnLeft) {
  // The last argument 0 keeps a driver the caller has already set. SDL reads the variable when its
  // video starts, so this has to come before the window opens.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::SdlWindow window;
  if (!window.open(engine::SdlWindow::Options::picture(64, 64)))
    GTEST_SKIP() << "no OpenGL 3.3 context here: " << window.error();
  const glm::ivec2 size{320, 180};
  // Both hands are driven, so a picture that leans the same way whatever the level says fails one
  // of them.
  for (int turn : {90, -90}) {
    SCOPED_TRACE("turn " + std::to_string(turn));
    testkit::TempDir assets;
    fs::create_directories(assets.path() / "levels/gt");
    std::ofstream(assets.path() / "levels/gt/level01.json")
        << R"({"name": "Bend", "mode": "gt", "width": 12, "spawn": 5, "finish": 250,
               "pieces": [{"piece": "straight", "length": 40},
                          {"piece": "curve", "turn": )"
        << turn << R"(, "radius": 30}, {"piece": "straight", "length": 200}]})";
    testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    const track::CheckSetup car = track::firstSetup();
    t.prefs().set(keys::vehical, car.car);
    t.prefs().set(keys::TutStates, 16);
    // Set before the scene loads, so that the level just written to the temporary folder is there
    // to be found.
    t.rt().setService(std::make_shared<LevelFiles>(LevelFiles{assets.path(), nullptr}));
    t.rt().loadScene("LevelsScene");
    t.seconds(4.0);  // past the intro: the driving camera behind the car
    ASSERT_TRUE(t.active("accelarator"));
    // The road's objects exist only once the scene has loaded, and they must be repainted before
    // the picture is drawn.
    t.rt().forEachObject(paintRoad);

    engine::GlRenderer renderer(t.rt());
    ASSERT_TRUE(renderer.ok());
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(renderer.renderToImage(t.rt(), size, px));
    // The far road, a band just under the horizon: where it reaches either side of the centre.
    int minX = size.x, maxX = -1, n = 0;
    // At 180 rows the band is rows 54 to 80.
    for (int y = size.y * 30 / 100; y < size.y * 45 / 100; ++y)
      for (int x = 0; x < size.x; ++x) {
        // Four bytes a pixel, row after row: x 10 on row 54 starts at byte (54 * 320 + 10) * 4 =
        // 69160.
        const std::uint8_t* p = &px[(std::size_t(y) * size.x + std::size_t(x)) * 4];
        if (p[0] > 200 && p[1] < 60 && p[2] > 200) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          ++n;
        }
      }
    ASSERT_GT(n, 200) << "the road is in view";
    // Halfway between the outermost road pixels, not their average. At 320 wide a right turn must
    // pass 192 and a left turn stay under 128.
    const double middle = (minX + maxX) * 0.5;
    if (turn > 0)
      EXPECT_GT(middle, size.x * 0.6) << "a right turn bends right: " << minX << ".." << maxX;
    else
      EXPECT_LT(middle, size.x * 0.4) << "a left turn bends left: " << minX << ".." << maxX;
    // The bend checks above don't end the test, so a picture that fails them is still written.
    if (std::getenv("STUNTLINE_KEEP_PICTURES")) engine::writePng("/tmp/turn" + std::to_string(turn) + ".png", size, px);
  }
}

}  // namespace
