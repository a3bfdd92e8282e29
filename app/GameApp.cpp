#include "app/GameApp.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/ClipSynth.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/render/ParticleSimulator.h"
#include "engine/render/RenderSettings.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/QualitySettings.h"
#include "engine/store/PrefStore.h"
#include "game/flow/SceneNames.h"
#include "game/garage/GarageCars.h"
#include "game/garage/GarageSettings.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/GameSettings.h"

namespace app {

std::filesystem::path GameApp::defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "stuntline";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/stuntline";
  return std::filesystem::current_path() / "stuntline-data";
}

namespace {
// The clips are the same for every app of a process: made once, on a worker, shared.
std::shared_future<std::shared_ptr<engine::AudioClips>> clipJob() {
  static std::shared_future<std::shared_ptr<engine::AudioClips>> job =
      std::async(std::launch::async, [] {
        auto c = std::make_shared<engine::AudioClips>();
        engine::synthesizeGameClips(*c);
        return c;
      }).share();
  return job;
}
std::shared_ptr<engine::AudioClips> sharedClips() { return clipJob().get(); }
}  // namespace

void GameApp::prepareClips() { clipJob(); }

GameApp::GameApp(const AppOptions& options, std::unique_ptr<engine::Clock> clock) : options_(options) {
  if (options_.assetDir.empty()) options_.assetDir = STUNTLINE_ASSET_DIR;
  // Data and arguments first: a bad settings file or scene name stops start-up before anything is written.
  if (!options_.startScene.empty() &&
      std::find(game::scenes::kBuildList.begin(), game::scenes::kBuildList.end(), options_.startScene) ==
          game::scenes::kBuildList.end()) {
    std::string known;
    for (auto n : game::scenes::kBuildList) known += (known.empty() ? "" : ", ") + std::string(n);
    throw std::invalid_argument("unknown start scene \"" + options_.startScene + "\" (scenes: " + known + ")");
  }
  auto settings = std::make_shared<game::GameSettings>(
      game::GameSettings::load(options_.assetDir / "game_settings.json"));
  // Prices are checked here too, so a bad one is named before a purchase could use it.
  auto garage = std::make_shared<game::GarageSettings>(game::GarageSettings::fromSettings(*settings));
  auto cars = std::make_shared<game::GarageCars>(game::GarageCars::load(options_.assetDir / "cars.json"));

  if (options_.memoryStore) {
    store_ = engine::PrefStore::inMemory();
  } else {
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    store_ = engine::PrefStore::open(options_.dataDir);
  }

  if (!clock) clock = std::make_unique<engine::FixedClock>(options_.step);
  runtime_ = std::make_unique<engine::Runtime>(std::move(clock));
  auto& rt = *runtime_;
  rt.setStore(store_.get());
  rt.setService(settings);
  rt.setService(garage);
  rt.setService(cars);
  // Headless runs and tests play into the null device; the window gets the sound card.
  if (options_.headless)
    rt.setService<engine::AudioDevice>(std::make_shared<engine::NullAudioDevice>());
  else
    rt.setService<engine::AudioDevice>(std::shared_ptr<engine::AudioDevice>(engine::SdlAudioDevice::openOrFallback()));
  rt.setService(sharedClips());
  if (options_.headless)
    rt.setService(std::make_shared<engine::Platform>());
  else
    rt.setService<engine::Platform>(std::make_shared<engine::DesktopPlatform>());
  rt.setService(std::make_shared<engine::Input>());
  rt.setService(std::make_shared<engine::QualitySettings>());
  rt.setService(std::make_shared<engine::RenderSettings>());
  // Effects move in every run, drawn or not.
  engine::ParticleSimulator::install(rt);
  auto events = std::make_shared<engine::AppEvents>();
  // Going to the background is the last moment a phone guarantees: save now.
  events->onBackground.push_back([&rt] { rt.commitStore(); });
  rt.setService(events);
  game::registerGameScenes(rt);
}

GameApp::~GameApp() {
  shutdown();
  runtime_.reset();  // behaviours' last hooks may still write keys
  if (store_) store_->commit();
}

bool GameApp::start() {
  bool ok = options_.startScene.empty() ? runtime_->loadScene(0) : runtime_->loadScene(options_.startScene);
  if (ok) runtime_->tick();  // the load happens at the end of this first frame
  return ok;
}

bool GameApp::shutdown() {
  if (runtime_) runtime_->commitStore();
  return !store_ || !store_->hasPending();
}

}  // namespace app
