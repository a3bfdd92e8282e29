#include "app/GameApp.h"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/DeferredAudioDevice.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/MachineSettings.h"
#include "engine/platform/Platform.h"
#include "engine/render/ParticleSimulator.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/sdk/services/LocalGameServices.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/UiRouter.h"
#include "game/ads/AdSdkSetup.h"
#include "game/ads/AdSettings.h"
#include "game/audio/GameClips.h"
#include "game/flow/SceneNames.h"
#include "game/garage/GarageCars.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelTrack.h"
#include "game/replay/FrameClock.h"
#include "game/replay/ReplayLibrary.h"
#include "game/replay/ReplayRecorder.h"
#include "game/scenes/SceneBuilders.h"
#include "game/services/ServicesSettings.h"
#include "game/state/AssetFolder.h"
#include "game/state/GameSettings.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"
#include "game/track/UserLevels.h"
#include "game/ui/BackButtons.h"

namespace app {

std::filesystem::path GameApp::defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "stuntline";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/stuntline";
  return std::filesystem::current_path() / "stuntline-data";
}

namespace {
// A headless run's fixed clock outpaces the wall clock, so an answer of the services'
// thread would land on whatever frame it happened to reach. Each frame waits for that
// thread first: the same command gives the same answers on the same frames.
class SettleServices : public engine::Subsystem {
 public:
  explicit SettleServices(std::shared_ptr<engine::LocalGameServices> s) : services_(std::move(s)) {}
  void pollEvents(engine::Runtime&) override { services_->waitIdle(); }

 private:
  std::shared_ptr<engine::LocalGameServices> services_;
};

// The clips are the same for every app of a process: made once, on a worker, shared.
std::shared_future<std::shared_ptr<engine::AudioClips>> clipJob() {
  static std::shared_future<std::shared_ptr<engine::AudioClips>> job = std::async(std::launch::async, [] {
                                                                         auto c =
                                                                             std::make_shared<engine::AudioClips>();
                                                                         game::synthesizeGameClips(*c);
                                                                         return c;
                                                                       }).share();
  return job;
}
std::shared_ptr<engine::AudioClips> sharedClips() { return clipJob().get(); }
}  // namespace

void GameApp::prepareClips() { clipJob(); }

GameApp::GameApp(const AppOptions& options, std::unique_ptr<engine::Clock> clock) : options_(options) {
  if (options_.assetDir.empty()) options_.assetDir = game::assetFolder();
  // Data and arguments first: a bad settings file or scene name stops start-up before anything is written.
  if (!options_.startScene.empty() && std::find(game::scenes::kBuildList.begin(), game::scenes::kBuildList.end(),
                                                options_.startScene) == game::scenes::kBuildList.end()) {
    std::string known;
    for (auto n : game::scenes::kBuildList) known += (known.empty() ? "" : ", ") + std::string(n);
    throw std::invalid_argument("unknown start scene \"" + options_.startScene + "\" (scenes: " + known + ")");
  }
  auto settings =
      std::make_shared<game::GameSettings>(game::GameSettings::load(options_.assetDir / "game_settings.json"));
  // Prices are checked here too, so a bad one is named before a purchase could use it.
  auto garage = std::make_shared<game::GarageSettings>(game::GarageSettings::fromSettings(*settings));
  auto cars = std::make_shared<game::GarageCars>(game::GarageCars::load(options_.assetDir / "cars.json"));
  auto upgrades = std::make_shared<game::UpgradeTables>(game::UpgradeTables::load(options_.assetDir / "upgrades.json"));
  auto adConfig = std::make_shared<Tessiro::AdConfig>(Tessiro::AdConfig::load(options_.assetDir / "ads.json"));
  // A headless run plays without ads unless it asks for them: a full-screen card over the
  // menu would stop every scripted walk that does not know about it.
  if (options_.ads.empty()) options_.ads = options_.headless ? "off" : "file";
  Tessiro::checkAdsMode(options_.ads);
  auto services =
      std::make_shared<game::ServicesSettings>(game::ServicesSettings::load(options_.assetDir / "services.json"));
  const std::string servicesMode = !options_.services.empty() ? options_.services
                                   : options_.headless        ? "none"
                                                              : "online";
  if (servicesMode != "online" && servicesMode != "offline" && servicesMode != "reject" && servicesMode != "none")
    throw std::invalid_argument("unknown game-services mode \"" + servicesMode + "\" (online, offline, reject, none)");

  openStore();

  if (!clock) clock = std::make_unique<engine::FixedClock>(options_.step);
  // A window's frame lengths go on the replays' grid; a fixed step is left as it is.
  auto frames = std::make_unique<game::replay::FrameClock>(std::move(clock), !options_.headless);
  frameClock_ = frames.get();
  runtime_ = std::make_unique<engine::Runtime>(std::move(frames));
  auto& rt = *runtime_;
  rt.setStore(store_.get());
  rt.setService(settings);
  rt.setService(garage);
  rt.setService(cars);
  rt.setService(upgrades);
  rt.setService(adConfig);
  // Our local ad networks: pumped at the start of every frame, drawn on their own canvas.
  auto adSdks = Tessiro::makeAdSdks(rt, *adConfig, options_.ads);
  rt.setService(adSdks);
  rt.addSubsystem(adSdks.get());
  rt.setService(services);
  installGameServices(services, servicesMode);
  installDevices();
  auto events = std::make_shared<engine::AppEvents>();
  // Going to the background is the last moment a phone guarantees: save now.
  events->onBackground.push_back([this] {
    store_->retryNow();
    runtime_->commitStore();
  });
  rt.setService(events);
  if (options_.autopilot) rt.setService(std::make_shared<game::RaceAutopilot>());
  rt.setService(std::make_shared<game::LevelFiles>(game::LevelFiles{options_.assetDir, options_.level}));
  if (options_.level) {
    // A level on trial is played, not taught: no tutorial hints over it, from the first level slot.
    game::Prefs p(*store_);
    p.set(game::keys::TutStates, 16);
    p.set(game::keys::SelectedLevel, 0);
    p.set(game::keys::SelectedLevel1, 0);
  }
  if (!options_.memoryStore) rt.setService(std::make_shared<game::replay::ReplayLibrary>(options_.dataDir / "replays"));
  // The player's own levels, read and checked once, now: the level selections list them.
  if (!options_.memoryStore)
    rt.setService(
        game::track::UserLevels::scan(game::track::UserLevels::folderIn(options_.dataDir), options_.assetDir));
  game::registerGameScenes(rt);
}

// In memory, read-only for a level on trial, else the player's save, held against a second copy.
void GameApp::openStore() {
  if (options_.memoryStore) {
    store_ = engine::PrefStore::inMemory();
  } else if (options_.level) {
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    store_ = engine::PrefStore::openReadOnly(options_.dataDir, "a level file on trial (--level) saves nothing");
  } else {
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    // One copy per save: a second one writing the same file would undo the first's purchases.
    std::string holder;
    saveLock_ = engine::SaveLock::acquire(options_.dataDir, holder);
    if (!saveLock_) {
      const std::string why =
          "another copy of the game (" + holder + ") is playing the save in " + options_.dataDir.string();
      if (!options_.saveReadOnly) throw SaveInUse(why);
      engine::logWarn("prefs: ", why, "; this copy plays on it without saving");
      store_ = engine::PrefStore::openReadOnly(options_.dataDir, why + "; this copy does not save");
    } else {
      store_ = engine::PrefStore::open(options_.dataDir);
    }
  }
}

void GameApp::installGameServices(const std::shared_ptr<game::ServicesSettings>& services, const std::string& mode) {
  auto& rt = *runtime_;
  if (mode == "none") {
    rt.setService<engine::GameServices>(std::make_shared<engine::NullGameServices>());
  } else {
    engine::LocalGameServicesOptions so;
    so.signIn = mode == "offline" ? engine::LocalGameServicesOptions::SignIn::Fail
                                  : engine::LocalGameServicesOptions::SignIn::Succeed;
    so.rejectReports = mode == "reject";
    if (!options_.memoryStore && saveLock_) so.dataDir = options_.dataDir;
    so.playerName = services->player;
    auto local = std::make_shared<engine::LocalGameServices>(rt, services->catalogue(), so);
    rt.setService<engine::GameServices>(local);
    if (options_.headless) {
      servicesSettle_ = std::make_unique<SettleServices>(local);
      rt.addSubsystem(servicesSettle_.get());
    }
  }
}

// Sound, the platform, input, the machine's settings, the UI router, quality and the effects.
void GameApp::installDevices() {
  auto& rt = *runtime_;
  // Headless runs and tests play into the null device; the window gets the sound card (openSoundCard).
  if (options_.headless) {
    rt.setService<engine::AudioDevice>(
        std::make_shared<engine::NullAudioDevice>([&rt] { return rt.time().unscaledTime; }));
  } else {
    sound_ = std::make_shared<engine::DeferredAudioDevice>();
    rt.setService<engine::AudioDevice>(sound_);
  }
  rt.setService(sharedClips());
  if (options_.headless)
    rt.setService(std::make_shared<engine::Platform>());
  else
    rt.setService<engine::Platform>(std::make_shared<engine::DesktopPlatform>());
  rt.setService(std::make_shared<engine::Input>());
  rt.setService(options_.machine ? options_.machine : std::make_shared<engine::MachineSettings>());
  // Every touch, a player's, a script's or a test's, meets the UI here first.
  engine::UiRouter::install(rt, {float(options_.width), float(options_.height)}).backButtons = game::backButtonNames();
  rt.setService(std::make_shared<engine::QualitySettings>());
  rt.setService(std::make_shared<engine::RenderSettings>());
  // Effects move in every run, drawn or not.
  engine::ParticleSimulator::install(rt);
}

GameApp::~GameApp() {
  shutdown();
  runtime_.reset();  // behaviours' last hooks may still write keys
  if (store_) store_->commit();
}

void GameApp::openSoundCard() {
  if (!sound_) return;
  sound_->attach(engine::SdlAudioDevice::openOrFallback());
  sound_.reset();  // the Runtime's service keeps it
}

bool GameApp::start() {
  if (options_.beforeStart) options_.beforeStart(*this);
  bool ok = options_.startScene.empty() ? runtime_->loadScene(0) : runtime_->loadScene(options_.startScene);
  if (ok) runtime_->tick();  // the load happens at the end of this first frame
  return ok;
}

bool GameApp::shutdown() {
  if (runtime_) game::replay::endRuns(*runtime_);
  // A save that could not be written is tried once more now, not at its next retry time.
  if (store_) store_->retryNow();
  if (runtime_) runtime_->commitStore();
  // A level on trial saves nothing by design: that is no failure to save.
  return !store_ || options_.level || !store_->hasPending();
}

}  // namespace app
