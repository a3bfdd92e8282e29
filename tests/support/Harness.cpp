/*
 * Drives a headless app for one test. The constructor seeds the store and swaps services before
 * the start scene loads, and the test then steps frames and looks objects up by name. press() and
 * hold() first ask unreachable() for a reason and record it as a failure if there is one;
 * otherwise they touch the button's centre through the router. hold() keeps the finger in held_
 * until release() lifts it.
 */
#include "tests/support/Harness.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <random>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/scenes/Managers.h"

namespace testkit {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id keeps test processes that run side by side apart, the counter the folders
  // within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("stuntline-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process with the same id may have left its folder behind.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload reports a failure without throwing, since a throw from a destructor
  // would end the whole test run.
  std::filesystem::remove_all(path_, ec);
}

Harness::Harness(HarnessOptions options) : Harness(std::move(options), {}) {}

Harness::Harness(HarnessOptions options, const std::function<void(app::GameApp&)>& beforeStart) {
  app::AppOptions o;
  o.headless = true;
  o.ads = options.ads;  // by default the shipped networks, as a player sees them
  // The quiet scene is the harness's own, so the app does not know it yet.
  const bool quiet = options.startScene == kQuietScene;
  o.startScene = quiet ? std::string() : options.startScene;
  o.memoryStore = options.dataDir.empty();
  o.dataDir = options.dataDir;
  o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  app_ = std::make_unique<app::GameApp>(o);
  app_->runtime().setService<engine::Platform>(platform_);
  // An empty scene outside the build list, for tests of a layer that no screen should disturb.
  // Like every scene of the game but the splash, it gets the cross-scene managers made first.
  app_->runtime().scenes().add(
      kQuietScene, [](engine::Runtime& r) { game::ensureManagers(r); }, false);
  // beforeStart runs last of the three, so it finds the store seeded and the chosen services in
  // place.
  if (options.seed) options.seed(prefs());
  if (options.services) rt().setService<engine::GameServices>(options.services(rt()));
  if (beforeStart) beforeStart(*app_);
  if (quiet) {
    // ASSERT macros cannot be used in a constructor, so a failed load is only recorded and the
    // test body still runs.
    EXPECT_TRUE(rt().loadScene(kQuietScene));
    rt().tick();
  } else {
    EXPECT_TRUE(app_->start()) << "start scene " << options.startScene;
  }
}

// Members are destroyed in reverse order of declaration, which would release platform_ and held_
// before app_; the reset takes the app down while both still exist.
Harness::~Harness() { app_.reset(); }

// Returns true without running a frame if the scene is already active; a maxSeconds of 0 only
// checks.
bool Harness::runUntilScene(std::string_view sceneName, double maxSeconds) {
  double end = rt().time().unscaledTime + maxSeconds;
  while (rt().activeSceneName() != sceneName && rt().time().unscaledTime < end) rt().tick();
  return rt().activeSceneName() == sceneName;
}

engine::GameObject* Harness::find(std::string_view name) const { return app_->runtime().find(name); }
engine::GameObject* Harness::findAny(std::string_view name) const {
  return app_->runtime().findIncludingInactive(name);
}

bool Harness::active(std::string_view name) const {
  auto* o = findAny(name);
  return o && o->activeInHierarchy();
}

// A missing object or component gives a marker such as "<no text Coins>", so a failed comparison
// names what was not found.
std::string Harness::text(std::string_view name) const {
  auto* o = findAny(name);
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  return t ? t->text : "<no text " + std::string(name) + ">";
}

engine::UiRouter& Harness::router() const { return *engine::UiRouter::of(app_->runtime()); }

std::string Harness::unreachable(std::string_view name) const {
  auto* o = find(name);
  // An inactive button is still looked up, so that the router can say why it is unreachable; an
  // active object of the same name wins.
  if (!o) o = findAny(name);
  if (!o || !o->getComponent<engine::Button>()) return "is no button in scene \"" + scene() + "\"";
  return router().unreachable(*o);
}

bool Harness::press(std::string_view name) {
  if (std::string why = unreachable(name); !why.empty()) {
    ADD_FAILURE() << "button \"" << name << "\" cannot be pressed: it " << why;
    return false;
  }
  engine::UiRouter& r = router();
  int finger = r.touchDown(*r.centreOf(*find(name)));
  r.touchUp(finger);
  r.flush();
  return true;
}

bool Harness::hold(std::string_view name) {
  if (std::string why = unreachable(name); !why.empty()) {
    ADD_FAILURE() << "button \"" << name << "\" cannot be held: it " << why;
    return false;
  }
  engine::UiRouter& r = router();
  held_[std::string(name)] = r.touchDown(*r.centreOf(*find(name)));
  r.flush();
  return true;
}

void Harness::release(std::string_view name) {
  auto it = held_.find(name);
  if (it == held_.end()) {
    ADD_FAILURE() << "button \"" << name << "\" is not held";
    return;
  }
  router().touchUp(it->second);
  router().flush();
  held_.erase(it);
}

}  // namespace testkit

namespace testkit {

void Harness::drag(std::string_view name, glm::vec2 by, int steps) {
  auto* o = find(name);
  auto from = o ? router().centreOf(*o) : std::nullopt;
  if (!from) {
    ADD_FAILURE() << "\"" << name << "\" is not drawn on an active canvas; it cannot be dragged";
    return;
  }
  engine::UiRouter& r = router();
  int finger = r.touchDown(*from);
  frames(1);
  for (int i = 1; i <= steps; ++i) {
    // Each point is taken from the start, so rounding does not add up: 80 pixels in 8 steps gives
    // 10, 20 and so on to exactly 80.
    r.touchMove(finger, *from + by * (float(i) / float(steps)));
    frames(1);
  }
  r.touchUp(finger);
  frames(1);
}

engine::GameObject& coverTheScreen(engine::Runtime& rt) {
  auto& cover = rt.createObject("TestCover");
  // This covers what sorts below 10000; the panel is a child, so the returned object controls
  // both.
  cover.addComponent<engine::Canvas>().sortOrder = 10000;
  auto& panel = rt.createObject("TestCoverPanel", &cover.transform());
  panel.addComponent<engine::RectTransform>().at({0.5f, 0.5f}, {0, 0}, {4000, 4000});
  panel.addComponent<engine::Image>();
  return cover;
}

}  // namespace testkit
