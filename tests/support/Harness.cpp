#include "tests/support/Harness.h"

#include <atomic>
#include <random>
#include <unistd.h>

#include "engine/core/Runtime.h"

namespace testkit {

LogCapture::LogCapture() {
  engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
    lines_.emplace_back(line);
    if (level != engine::LogLevel::Error) return;
    for (auto& e : expected_)
      if (line.find(e) != std::string_view::npos) return;
    unexpected_.emplace_back(line);
  });
  engine::setLogEcho(false);
}

LogCapture::~LogCapture() {
  engine::setLogSink({});
  engine::setLogEcho(true);
  for (auto& u : unexpected_) ADD_FAILURE() << "unexpected error log line: " << u;
}

bool LogCapture::contains(std::string_view s) const {
  for (auto& l : lines_)
    if (l.find(s) != std::string::npos) return true;
  return false;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("stuntline-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Harness::Harness(HarnessOptions options) {
  app::AppOptions o;
  o.headless = true;
  o.startScene = options.startScene;
  o.memoryStore = options.dataDir.empty();
  o.dataDir = options.dataDir;
  o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  app_ = std::make_unique<app::GameApp>(o);
  if (options.seed) options.seed(prefs());
  if (options.services) rt().setService<engine::GameServices>(options.services(rt()));
  EXPECT_TRUE(app_->start()) << "start scene " << options.startScene;
}

Harness::~Harness() { app_.reset(); }

bool Harness::runUntilScene(std::string_view sceneName, double maxSeconds) {
  double end = rt().time().unscaledTime + maxSeconds;
  while (rt().activeSceneName() != sceneName && rt().time().unscaledTime < end) rt().tick();
  return rt().activeSceneName() == sceneName;
}

engine::GameObject* Harness::find(std::string_view name) const { return app_->runtime().find(name); }
engine::GameObject* Harness::findAny(std::string_view name) const { return app_->runtime().findIncludingInactive(name); }

bool Harness::active(std::string_view name) const {
  auto* o = findAny(name);
  return o && o->activeInHierarchy();
}

std::string Harness::text(std::string_view name) const {
  auto* o = findAny(name);
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  return t ? t->text : "<no text " + std::string(name) + ">";
}

void Harness::press(std::string_view name) {
  auto* o = find(name);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  if (!b) {
    ADD_FAILURE() << "no active button \"" << name << "\" in scene \"" << scene() << "\"";
    return;
  }
  if (!b->click()) ADD_FAILURE() << "button \"" << name << "\" is not interactable";
}

}  // namespace testkit
