// The ghost of a level's best run: a finished run leaves the best replay, the
// next run of that level shows "GhostCar" driving it (see-through, touching no
// trigger: no coin, no finish), the pause panel's switch hides it, the result
// panel shows the gap to the best and the level selection the best time.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/LevelCheckCommand.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelAutopilot.h"
#include "game/replay/GhostCar.h"
#include "game/state/Keys.h"
#include "game/track/LevelCheck.h"
#include "tests/support/Harness.h"

using namespace game;
namespace fs = std::filesystem;

namespace {
std::unique_ptr<testkit::Harness> levelRun(const fs::path& data, bool autopilot) {
  auto t = std::make_unique<testkit::Harness>(testkit::HarnessOptions{"ModeSelection", data, {}, {}, "off"});
  app::seedSetup(t->app(), track::firstSetup());
  t->prefs().set(keys::TutStates, 16);
  t->prefs().set(keys::SelectedLevel, 0);
  if (autopilot) t->rt().setService(std::make_shared<RaceAutopilot>());
  t->rt().loadScene("LevelsScene");
  t->frames(1);
  return t;
}

// Runs until the claim panel opens (at most two minutes); the run time then.
float finish(testkit::Harness& t) {
  for (int s = 0; s < 1200; ++s) {
    auto* gp = GamePlayController::instance();
    if (gp && gp->claimPanelOpen()) return gp->timer;
    t.seconds(0.1);
  }
  ADD_FAILURE() << "the run did not finish";
  return 0.0f;
}
}  // namespace

TEST(Ghost, TextsOfTheGapAndTheBestTime) {
  const struct {
    float seconds;
    const char* gap;
    const char* clock;
  } rows[] = {{-1.24f, "\u22121.24 s", "0:00.00"},
              {0.5f, "+0.50 s", "0:00.50"},
              {0.0f, "+0.00 s", "0:00.00"},
              {83.456f, "+83.46 s", "1:23.46"},
              {-0.004f, "\u22120.00 s", "0:00.00"}};
  for (const auto& r : rows) {
    EXPECT_EQ(replay::gapText(r.seconds), r.gap) << r.seconds;
    EXPECT_EQ(replay::clockText(r.seconds), r.clock) << r.seconds;
  }
}

TEST(Ghost, TheBestRunDrivesBesideTheNextTouchingNoTriggerAndTheResultShowsTheGap) {
  testkit::TempDir dir;
  float best = 0.0f;
  {
    auto t = levelRun(dir.path(), true);
    EXPECT_EQ(t->rt().findIncludingInactive("GhostCar"), nullptr) << "no best run yet, no ghost";
    best = finish(*t);
    t->seconds(1.0);
  }
  ASSERT_TRUE(fs::exists(dir.path() / "replays/best-gt-01.replay"));

  // Parked at the start: the ghost drives the whole best run through the coins and over the finish.
  {
    auto t = levelRun(dir.path(), false);
    t->frames(2);
    engine::GameObject* ghost = t->rt().findIncludingInactive("GhostCar");
    ASSERT_NE(ghost, nullptr);
    const glm::vec3 start = ghost->transform().position();
    std::vector<engine::GameObject*> parts{ghost};
    for (std::size_t k = 0; k < parts.size(); ++k) {
      for (engine::Transform* c : parts[k]->transform().children()) parts.push_back(&c->gameObject());
      EXPECT_EQ(parts[k]->getComponent<engine::Collider>(), nullptr) << parts[k]->name();
      EXPECT_EQ(parts[k]->getComponent<engine::Rigidbody>(), nullptr) << parts[k]->name();
      if (auto* m = parts[k]->getComponent<engine::MeshRenderer>()) {
        for (auto& mat : m->materials) EXPECT_LT(mat.alpha, 1.0f) << parts[k]->name() << " is drawn opaque";
      }
    }
    t->seconds(double(best) + 3.0);
    EXPECT_GT(glm::distance(ghost->transform().position(), start), 100.0f) << "the ghost did not drive";
    auto* gp = GamePlayController::instance();
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->run.coinCollector, 0) << "the ghost picked up coins";
    EXPECT_FALSE(gp->isWin) << "the ghost crossed the finish for the player";
    EXPECT_FALSE(gp->claimPanelOpen());
    EXPECT_FALSE(gp->crashed());

    // The pause panel's switch takes it away (and the choice is stored).
    ASSERT_TRUE(t->press("Paus"));
    t->seconds(3.5);
    ASSERT_TRUE(t->press("Ghost"));
    t->frames(1);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_EQ(t->prefs().get(keys::GhostOff), 1);
    EXPECT_EQ(t->text("GhostLabel"), "GHOST OFF");
    ASSERT_TRUE(t->press("Ghost"));
    t->frames(1);
    EXPECT_TRUE(ghost->activeSelf());
  }

  // The same autopilot again: the same time, so no gap, and the level selection shows the best.
  {
    auto t = levelRun(dir.path(), true);
    t->frames(2);
    ASSERT_NE(t->rt().findIncludingInactive("GhostCar"), nullptr);
    EXPECT_EQ(finish(*t), best);
    t->frames(1);
    EXPECT_EQ(t->text("BestGap"), "+0.00 s");
    t->rt().loadScene("LevelSelction");
    t->frames(2);
    EXPECT_EQ(t->text("LevelBest1"), "BEST " + replay::clockText(best));
    EXPECT_EQ(t->findAny("LevelBest2"), nullptr) << "an unfinished level shows no best time";
  }
}
