// Both level scenes ("LevelsScene" for GT racing, "ImpossibleStunts" for the
// stunt mode): the fifteen level objects (the chosen one built from its level
// file), the ten car templates, the cameras and the intro, the driving
// controls canvas "VrocCanvas" with the HUD, and every panel of the level.
#include <filesystem>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/ads/BannerClearance.h"
#include "game/camera/ChaseClearance.h"
#include "game/camera/RearView.h"
#include "game/dressing/CarEffects.h"
#include "game/dressing/LevelDressing.h"
#include "game/dressing/ObstacleMover.h"
#include "game/dressing/SceneCameraRotator.h"
#include "game/flow/LoadingScript.h"
#include "game/flow/SceneNames.h"
#include "game/garage/GarageCars.h"
#include "game/race/AdTimeFreeze.h"
#include "game/race/BoostPad.h"
#include "game/race/Booster.h"
#include "game/race/DrivingHud.h"
#include "game/race/FocusPause.h"
#include "game/race/GamePlayController.h"
#include "game/race/Keycaps.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelKeys.h"
#include "game/race/LevelPlayerDriver.h"
#include "game/race/LevelTrack.h"
#include "game/race/NosRotator.h"
#include "game/race/PanelPulse.h"
#include "game/race/RoadRecovery.h"
#include "game/race/SpeedBracker.h"
#include "game/race/SteeringWheel.h"
#include "game/race/StuntEnabler.h"
#include "game/race/playercontroller.h"
#include "game/replay/GhostCar.h"
#include "game/replay/ReplayRecorder.h"
#include "game/scenes/DrivingCanvas.h"
#include "game/scenes/LevelSceneParts.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/RefusedNotice.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/track/Track.h"
#include "game/track/UserLevels.h"

namespace game {

namespace {
using namespace ui;
using Ctl = GamePlayController;

using levelscene::h;

// A short straight run, the last resort when a refused level file is reached anyway (a stored
// "SelectedLevel" pointing at it): the level selection keeps such a level locked.
track::LevelDef fallbackLevel(track::Mode mode, int index) {
  track::LevelDef d;
  d.file = "(built-in)";
  d.mode = mode;
  d.name = "Level " + std::to_string(index + 1);
  track::PieceDef straight;
  straight.kind = track::PieceKind::Straight;
  straight.length = 320.0f;
  d.pieces = {straight};
  d.spawnAt = 8.0f;
  d.finishAt = 300.0f;
  d.edges = "walls";
  return d;
}

void buildTrack(engine::Runtime& rt, engine::GameObject& levelObj, track::Mode mode, int index) {
  track::LevelDef def;
  const LevelFiles* files = rt.service<LevelFiles>();
  const auto file = track::levelFilePath(mode, index, files ? files->assetDir : LevelFiles{}.assetDir);
  try {
    const auto* user = track::UserLevels::of(rt);
    const track::UserLevel* own = user ? user->chosen(mode) : nullptr;
    def = files && files->level ? *files->level : own ? *own->def : track::loadLevelFile(file);
  } catch (const std::exception& e) {
    engine::logError("level scene: ", e.what(), "; playing a plain straight instead");
    def = fallbackLevel(mode, index);
  }
  track::BuildHooks hooks;
  hooks.attachItem = [](engine::GameObject& o, const track::ItemDef& item) {
    if (item.kind == track::ItemKind::Nos) o.addComponent<NosRotator>();
    if (item.kind == track::ItemKind::SpeedBump) o.addComponent<SpeedBracker>();
    if (item.kind == track::ItemKind::Boost) o.addComponent<BoostPad>().pushKmh = item.pushKmh;
  };
  auto sliders = std::make_shared<std::vector<track::TrackPilot::SlidingBlock>>();
  hooks.attachMover = [sliders](engine::GameObject& o, const track::MoverDef& m) {
    auto& mv = o.addComponent<ObstacleMover>();
    mv.kind = m.kind;
    mv.speed = m.speed;
    mv.travel = m.travel;
    if (m.kind == "slide")
      sliders->push_back({o.handle(), o.transform().position(), o.transform().right(), m.travel, m.speed,
                          m.size.x * 0.5f, m.size.z * 0.5f, o.name() != "Slider"});
  };
  hooks.attachDressing = attachDressing;
  auto& lt = levelObj.addComponent<LevelTrack>();
  lt.width = def.width;
  lt.built = track::buildLevel(rt, def, levelObj, hooks);
  lt.sliders = *sliders;
  track::applyLook(rt, def.look);
  // The level's own skies to draw from, each with its fog and its sun (the scene's plain sun gives way).
  if (auto* gp = rt.findObjectOfType<Ctl>()) {
    gp->skyboxes = def.look.skies;
    gp->useSky = [&rt, look = def.look](int sky) { track::applyLook(rt, look, sky); };
  }
  if (lt.built.sun)
    if (auto* sun = rt.find("Sun")) sun->setActive(false);
}

engine::Template levelCar(const engine::CarSpec& spec) {
  engine::Template base = engine::carTemplate(spec);
  return {spec.name, [base](engine::Runtime& rt) -> engine::GameObject& {
            engine::GameObject& car = base.build(rt);
            car.setTag("Player");
            // The engine's voice; the car controller sets its pitch and volume from the revs.
            auto& voice = car.addComponent<engine::AudioSource>();
            if (auto* clips = rt.service<engine::AudioClips>()) voice.clip = clips->get("engine");
            voice.loop = true;
            voice.setVolume(0.3f);
            voice.play();
            car.addComponent<LevelPlayerDriver>();
            car.addComponent<playercontroller>();
            auto& coinPoint = rt.createObject("CoinsMover", &car.transform());
            coinPoint.transform().localPosition = {0, 2.5f, 0};
            auto& flame = rt.createObject("NosPartical", &car.transform());
            flame.transform().localPosition = {0, 0.1f, -2.2f};
            flame.transform().setLocalEulerDegrees({0, 180, 0});
            auto& fx = flame.addComponent<engine::ParticleEffect>();
            fx.startColor = {1.0f, 0.7f, 0.2f, 0.95f};
            fx.endColor = {0.2f, 0.4f, 1.0f, 0.0f};
            car.addComponent<CarEffects>();
            return car;
          }};
}

engine::AudioSource& audio(engine::GameObject& o, const char* clip, bool loop = false) {
  auto& a = o.addComponent<engine::AudioSource>();
  if (auto* clips = o.runtime().service<engine::AudioClips>()) a.clip = clips->get(clip);
  a.loop = loop;
  return a;
}

// A hold button for the driving controls: press and release reach the player's driver.
engine::Button& holdButton(engine::GameObject& parent, const std::string& name, const std::string& icon,
                           glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec4 color,
                           bool LevelPlayerDriver::*flag) {
  auto& b = iconButton(parent, name, icon, anchor, pos, size, color, {}, true);
  // The car by its tag, so free mode (with no level controller) drives with the same buttons.
  auto set = [flag](engine::Button& btn, bool on) {
    if (auto* car = btn.runtime().findWithTag("Player"))
      if (auto* d = car->getComponent<LevelPlayerDriver>()) d->*flag = on;
  };
  b.onPress.push_back([set](engine::Button& btn) { set(btn, true); });
  b.onRelease.push_back([set](engine::Button& btn) { set(btn, false); });
  return b;
}

// Steering and pedals where the thumbs rest.
void addSteeringAndPedals(engine::GameObject& c) {
  auto& left = holdButton(c, "left", "arrow_left", BottomLeft, {110, 110}, {150, 150}, {0.1f, 0.12f, 0.2f, 0.7f},
                          &LevelPlayerDriver::leftPressed);
  auto& right = holdButton(c, "right", "arrow_right", BottomLeft, {290, 110}, {150, 150}, {0.1f, 0.12f, 0.2f, 0.7f},
                           &LevelPlayerDriver::rightPressed);
  // The wheel of the "Steering" scheme takes the place of the two buttons.
  auto& wheelTrack = image(c, "SteeringWheel", BottomLeft, {200, 110}, {330, 90}, {0.1f, 0.12f, 0.2f, 0.7f}, "pill");
  deco(wheelTrack.gameObject(), "SteeringWheelIcon", Center, {0, 0}, {60, 60}, {1, 1, 1, 0.5f}, "wheel");
  auto& wheel = wheelTrack.gameObject().addComponent<engine::Slider>();
  wheel.minValue = -1.0f;
  wheel.maxValue = 1.0f;
  wheel.targetGraphic = h(wheelTrack);
  wheel.fillColor = {0, 0, 0, 0};
  wheelTrack.gameObject().setActive(false);
  auto& wheelCtl = c.addComponent<SteeringWheel>();
  wheelCtl.wheel = h(wheel);
  wheelCtl.leftButton = h(left.gameObject());
  wheelCtl.rightButton = h(right.gameObject());
  holdButton(c, "brake", "pedal", BottomRight, {-300, 100}, {130, 130}, {0.75f, 0.2f, 0.2f, 0.8f},
             &LevelPlayerDriver::brakePressed);
  holdButton(c, "accelarator", "pedal", BottomRight, {-120, 130}, {170, 170}, {0.16f, 0.65f, 0.3f, 0.85f},
             &LevelPlayerDriver::pedalPressed);
}

// The three steering-scheme switches share one spot: the scheme shows the next choice. Then pause.
void addSchemeSwitches(engine::GameObject& c, DrivingCanvas& ctl, const std::function<void(engine::Button&)>& click) {
  auto& tilday = button(c, "Tilday", "TILT", TopLeft, {250, -50}, {120, 56}, Colors::blue, click, "pill");
  auto& steering = button(c, "Steering", "WHEEL", TopLeft, {380, -50}, {120, 56}, Colors::blue, click, "pill");
  auto& lr = button(c, "LRbtn", "BUTTONS", TopLeft, {250, -50}, {120, 56}, Colors::blue, click, "pill");
  // Placed hidden: a scheme that touches no button (the wheel's 3) must not leave it over "Tilday".
  lr.gameObject().setActive(false);
  ctl.tildaybtn = h(tilday.gameObject());
  ctl.steeringbtn = h(steering.gameObject());
  ctl.LRbtn = h(lr.gameObject());

  iconButton(c, "Paus", "pause", TopRight, {-60, -50}, {72, 72}, Colors::blue, click, false);
}

// Nitro: a round button whose rim is the gauge.
void addNitroButton(engine::GameObject& c) {
  auto& nosRoot = iconButton(c, "NOS", "nitro", BottomRight, {-140, 330}, {130, 130}, Colors::accent, {}, true);
  auto& nosObj = nosRoot.gameObject();
  auto& booster = nosObj.addComponent<Booster>();
  audio(nosObj, "nitro", true);
  auto& gaugeBg = image(nosObj, "fillBg", Center, {0, 0}, {156, 156}, {0, 0, 0, 0.45f}, "circle");
  gaugeBg.raycastTarget = false;
  auto& gauge = image(gaugeBg.gameObject(), "fillNos", Center, {0, 0}, {156, 156}, Colors::gold, "circle");
  gauge.raycastTarget = false;
  gauge.fillMethod = engine::FillMethod::Radial360;
  gauge.fillAmount = 1.0f;
  // Children draw over their parent, so the gauge would hide the button's own face: a face
  // disc inside the gauge, then the gloss and the icon moved after it, leave the gauge a rim.
  deco(nosObj, "NOSFace", Center, {0, 0}, {118, 118}, Colors::accent, "circle");
  for (const char* part : {"NOSIconGloss", "NOSIcon"})
    for (engine::Transform* ch : std::vector<engine::Transform*>(nosObj.transform().children()))
      if (ch->gameObject().name() == part) {
        ch->setParent(nullptr);
        ch->setParent(&nosObj.transform());
      }
  booster.fillNos = h(gauge);
  booster.fillBg = h(gaugeBg.gameObject());
  nosRoot.onPress.push_back([](engine::Button&) {
    if (auto* b = Booster::instance()) b->switchMethodeDown();
  });
  nosRoot.onRelease.push_back([](engine::Button&) {
    if (auto* b = Booster::instance())
      if (b->held()) b->switchMethodeUp();
  });
}

// HUD: timer and coins top centre, speed bottom centre, map top left.
void addDrivingHud(engine::GameObject& c, DrivingCanvas& ctl) {
  auto& top = image(c, "HudTop", Top, {0, -44}, {360, 70}, {0.02f, 0.03f, 0.07f, 0.55f}, "rounded");
  top.raycastTarget = false;
  auto& timerT = text(top.gameObject(), "HudTimer", "0:00.00", Center, {-60, 0}, {200, 50}, 36, Colors::white);
  timerT.bold = true;
  deco(top.gameObject(), "HudCoinIcon", Center, {80, 0}, {34, 34}, Colors::gold, "coin");
  auto& coinsT = text(top.gameObject(), "levelCoins", "0", Center, {135, 0}, {80, 50}, 32, Colors::gold);
  coinsT.bold = true;
  ctl.levelCoins = h(coinsT);
  ctl.hudTop = h(top.gameObject());
  // Above the 80 px of a bottom banner, just under the car.
  auto& spd = image(c, "HudSpeed", Bottom, {0, 124}, {180, 80}, {0.02f, 0.03f, 0.07f, 0.55f}, "rounded");
  spd.raycastTarget = false;
  auto& speedT = text(spd.gameObject(), "HudSpeedValue", "0", Center, {0, 10}, {170, 50}, 42, Colors::white);
  speedT.bold = true;
  ctl.speedText = h(speedT);
  text(spd.gameObject(), "HudSpeedUnit", "km/h", Center, {0, -24}, {170, 26}, 18, Colors::dim);
  auto& mapBg = image(c, "HudMap", TopLeft, {130, -170}, {200, 150}, {0.02f, 0.03f, 0.07f, 0.5f}, "rounded");
  mapBg.raycastTarget = false;
  auto& marker = deco(mapBg.gameObject(), "HudMapCar", Center, {0, 0}, {14, 14}, Colors::accent, "circle");
  auto& hud = c.addComponent<DrivingHud>();
  hud.timerText = h(timerT);
  hud.speedText = h(speedT);
  hud.map = h(mapBg.gameObject());
  ctl.map = h(mapBg.gameObject());
  hud.carMarker = h(*marker.gameObject().getComponent<engine::RectTransform>());
}

void buildDrivingCanvas(engine::Runtime& rt, DrivingCanvas& ctl, const std::function<void(engine::Button&)>& click) {
  auto& c = canvas(rt, "VrocCanvas", 1);
  c.setTag("VrocCanvas");
  ctl.canvas = h(c);
  addSteeringAndPedals(c);
  addSchemeSwitches(c, ctl, click);
  addNitroButton(c);
  addDrivingHud(c, ctl);
}

}  // namespace

DrivingCanvas buildDrivingCanvas(engine::Runtime& rt, std::function<void(engine::Button&)> click) {
  DrivingCanvas out;
  buildDrivingCanvas(rt, out, click);
  if (auto* c = out.canvas.get()) addKeycaps(*c);
  return out;
}

engine::Template playerCarTemplate(const engine::CarSpec& spec) { return levelCar(spec); }

namespace {

// The controller first: its start places the car the other behaviours look for.
Ctl& levelController(engine::Runtime& rt, std::string_view sceneName, track::Mode mode, int play, int car) {
  auto& ctlObj = rt.createObject("GamePlayController");
  auto& ctl = ctlObj.addComponent<Ctl>();
  ctl.playLevel = play;
  ctl.playCar = car;
  if (const LevelFiles* lf = rt.service<LevelFiles>();
      const auto* user = lf && lf->level ? nullptr : track::UserLevels::of(rt))
    if (const track::UserLevel* own = user->chosen(mode)) {
      ctl.userLevel = own->id;
      ctl.userLevelName = own->name;
    }
  ctlObj.addComponent<engine::AudioSource>();
  ctlObj.addComponent<LevelKeys>();
  ctlObj.addComponent<FocusPause>();
  ctlObj.addComponent<RoadRecovery>();
  ctlObj.addComponent<AdTimeFreeze>();
  ctlObj.addComponent<StuntEnabler>();
  if (auto* ap = rt.service<RaceAutopilot>(); ap && ap->on) ctlObj.addComponent<LevelAutopilot>();
  replay::beginRun(rt, replay::levelRunInfo(rt, sceneName), ctlObj);
  if (auto* clips = rt.service<engine::AudioClips>()) {
    ctl.completesound = clips->get("finish");
    ctl.onClaimSound = clips->get("star");
    ctl.scoreCountSound = clips->get("tick");
  }
  auto& click = rt.createObject("soundPlay");
  audio(click, "click").setVolume(prefs(rt).get(keys::Sound));
  ctl.soundPlay = h(click);
  auto& music = rt.createObject("bg");
  auto& tune = audio(music, "levelMusic", true);
  tune.playOnAwake = true;
  tune.setVolume(prefs(rt).get(keys::Music));
  ctl.bg = h(music);
  return ctl;
}

// The sun, the fifteen level objects and the car templates. Only the level this run plays is
// built (the others would only cost start-up time).
void levelObjects(engine::Runtime& rt, Ctl& ctl, bool stunt, track::Mode mode, int play) {
  auto& sun = rt.createObject("Sun");
  sun.transform().setLocalEulerDegrees({50, 30, 0});
  sun.addComponent<engine::DirectionalLight>();
  for (int i = 0; i < Ctl::kLevels; ++i) {
    auto& lvl = rt.createObject((stunt ? "StuntLevel" : "Level") + std::to_string(i + 1));
    if (i == play) buildTrack(rt, lvl, mode, i);
    lvl.setActive(i == play);
    ctl.levels.push_back(h(lvl));
  }
  for (const auto& spec : garageCars(rt).cars) ctl.vehicals.push_back(levelCar(spec));
}

// The chase camera takes the car once it is spawned. After a crash it stays where it was: following
// a fall it would end up staring into the ground or the empty sky under the track.
struct ChaseHookup : engine::Behaviour {
  engine::Handle<engine::ChaseCamera> cam;
  void update() override {
    auto* c = cam.get();
    auto* gp = GamePlayController::instance();
    if (!c || !gp) return;
    if (gp->car && c->target() != gp->car.get()) c->setTarget(gp->car.get());
    c->setEnabled(!gp->crashed());
  }
};

engine::GameObject& chaseCamera(engine::Runtime& rt, Ctl& ctl) {
  auto& vroc = rt.createObject("vrocCamera");
  vroc.addComponent<engine::Camera>().fieldOfView = 60.0f;
  auto& chase = vroc.addComponent<engine::ChaseCamera>();
  auto& clearance = vroc.addComponent<ChaseClearance>();
  clearance.chase = h(chase);
  if (auto* lt = rt.findObjectOfType<LevelTrack>()) {
    clearance.loops = lt->built.loops;
    clearance.corkscrews = lt->built.corkscrews;
    clearance.roadWidth = lt->width;
  }
  vroc.setActive(false);
  ctl.vrocCamera = h(vroc);
  ctl.gameObject().addComponent<ChaseHookup>().cam = h(chase);
  buildRearCamera(rt, chase);
  return vroc;
}

// Placed at the finish by the car's trigger; from there it turns to keep the coasting car in
// the picture, which at racing speed would otherwise cross its view in half a second.
struct FinishCameraFollow : engine::Behaviour {
  void lateUpdate() override {
    auto* gp = GamePlayController::instance();
    engine::GameObject* car = gp ? gp->car.get() : nullptr;
    if (!car) return;
    auto& t = gameObject().transform();
    const glm::vec3 look = car->transform().drawPosition() + glm::vec3(0, 0.8f, 0) - t.position();
    if (glm::dot(look, look) > 1e-4f) t.setRotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0)));
  }
};

void finishCamera(engine::Runtime& rt, Ctl& ctl) {
  auto& finishCam = rt.createObject("FinishCamera");
  auto& fc = finishCam.addComponent<engine::Camera>();
  fc.fieldOfView = 55.0f;
  fc.depth = 1;
  finishCam.addComponent<FinishCameraFollow>();
  finishCam.setActive(false);
  ctl.FinishCamera = h(finishCam);
}

// The intro's turning camera and the glow over the spawn point.
SceneCameraRotator& introCamera(engine::Runtime& rt, engine::GameObject& vroc) {
  auto& intro = rt.createObject("SceneCameraRotator");
  auto& ic = intro.addComponent<engine::Camera>();
  ic.depth = 2;
  auto& rot = intro.addComponent<SceneCameraRotator>();
  rot.timer = 3.0f;
  rot.vroc_camera = h(vroc);
  auto& glow = rt.createObject("IntroSprite");
  if (auto* sp = rt.findIncludingInactive("SpawnPoint"))
    glow.transform().setPosition(sp->transform().position() + glm::vec3(0, 3.5f, 0));
  auto& sr = glow.addComponent<engine::SpriteRenderer>();
  sr.sprite = "glow";
  sr.billboard = true;
  sr.additive = true;
  sr.size = {4, 4};
  rot._sprite = h(glow);
  return rot;
}

// The driving controls, then the intro's countdown with the place's name over it, gone with it.
void drivingControls(engine::Runtime& rt, Ctl& ctl, SceneCameraRotator& rot) {
  const DrivingCanvas dc = game::buildDrivingCanvas(rt, [](engine::Button& b) {
    if (auto* g = GamePlayController::instance()) g->PanelButtonClick(b);
  });
  ctl.drivingControls = dc.canvas;
  ctl.tildaybtn = dc.tildaybtn;
  ctl.steeringbtn = dc.steeringbtn;
  ctl.LRbtn = dc.LRbtn;
  ctl.levelCoins = dc.levelCoins;
  auto& count =
      text(canvas(rt, "IntroCanvas", 4), "IntroCountdown", "3", Center, {0, 60}, {300, 200}, 150, Colors::accent);
  count.bold = true;
  rot.countdownText = h(count);
  if (auto* lt = rt.findObjectOfType<LevelTrack>()) {
    shadowedText(count.gameObject(), "IntroLevelName", lt->built.name, Center, {0, 150}, {900, 70}, 54, Colors::white);
  }
}

}  // namespace

void buildLevelScene(engine::Runtime& rt, std::string_view sceneName) {
  const bool stunt = sceneName == scenes::ImpossibleStunts;
  const track::Mode mode = stunt ? track::Mode::Stunt : track::Mode::GT;
  // The one read of the chosen level and car for this run; out of range, nothing is built.
  const auto& levelKey = stunt ? keys::SelectedLevel1 : keys::SelectedLevel;
  const int32_t play = prefs(rt).get(levelKey);
  const int32_t car = prefs(rt).get(keys::vehical);
  const int cars = int(garageCars(rt).cars.size());
  // In a window the refusal is shown, with the way back to the level selection.
  const auto refuse = [&](const std::string& why) {
    rt.refuseScene(why);
    buildRefusedNotice(rt, stunt ? scenes::LevelSelctionImpossibe : scenes::LevelSelction, why);
  };
  if (play < 0 || play >= Ctl::kLevels)
    return refuse("stored \"" + std::string(levelKey.name) + "\" = " + std::to_string(play) + " is not a level 0.." +
                  std::to_string(Ctl::kLevels - 1));
  if (car < 0 || car >= cars)
    return refuse("stored \"vehical\" = " + std::to_string(car) + " is not a car 0.." + std::to_string(cars - 1));
  if (!rt.service<engine::PhysicsWorld>()) engine::PhysicsWorld::install(rt);

  Ctl& ctl = levelController(rt, sceneName, mode, play, car);
  levelObjects(rt, ctl, stunt, mode, play);
  engine::GameObject& vroc = chaseCamera(rt, ctl);
  finishCamera(rt, ctl);
  SceneCameraRotator& rot = introCamera(rt, vroc);
  drivingControls(rt, ctl, rot);
  levelscene::buildPanels(rt, ctl);
}

}  // namespace game
