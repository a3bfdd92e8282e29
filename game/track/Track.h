// A level as data and as objects: the definition read from one JSON file of
// assets/levels/ (pieces laid end to end along a centre line, items placed by
// distance along it, the level's look) and the builder that turns it into the
// level object with its road, colliders, scenery and the trigger volumes the
// race code compares. The builder attaches no race behaviour of its own: the
// level scene fills BuildHooks for that. Format: assets/levels/FORMAT.md.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/vehicle/Autopilot.h"
#include "game/state/AssetFolder.h"

namespace engine {
class DirectionalLight;
class GameObject;
class Runtime;
}  // namespace engine

namespace game::track {

// The names and tags the builder gives the objects the race code looks for.
namespace ids {
inline constexpr const char* kCoinTag = "Coins";
inline constexpr const char* kNosTag = "NOS";  // pickups; the nitro button is the object *named* "NOS"
inline constexpr const char* kCheckpointTag = "checkpoint";
inline constexpr const char* kFinishTag = "Finish";
inline constexpr const char* kFinishCameraTag = "FinishCameraPos";
inline constexpr const char* kGameoverTag = "gameover";
inline constexpr const char* kEnablerTag = "Enabler";
inline constexpr const char* kSpeedEnterName = "TriggerEnter";
inline constexpr const char* kSpeedExitName = "TriggerExit";
inline constexpr const char* kSpawnName = "SpawnPoint";
inline constexpr const char* kSpeedBumpName = "SpeedBump";
}  // namespace ids

enum class Mode { GT, Stunt };
const char* modeName(Mode m);  // "gt", "stunt": also the folder under assets/levels/
inline constexpr int kLevelsPerMode = 15;

enum class PieceKind { Straight, Curve, Rise, Ramp, Gap, Loop, Narrow, WallRide, Platform, Corkscrew };
const char* pieceName(PieceKind k);

// One piece of road. Lengths in metres along the centre line, angles in degrees.
struct PieceDef {
  PieceKind kind = PieceKind::Straight;
  float length = 0.0f;    // straight, rise, ramp, gap, narrow; a curve's is radius x angle
  float turnDeg = 0.0f;   // curve, wallride: positive turns right (towards the car's +x), negative left
  float radius = 0.0f;    // curve, loop
  float bankDeg = 0.0f;   // curve: roll at its middle, eased in and out over the piece
  float height = 0.0f;    // rise: height gained (negative: a drop); ramp: the kicker's lift
  float drop = 0.0f;      // gap: how much lower the far side starts
  float width = 0.0f;     // 0: the level's width; narrow: the narrow width
  float speedKmh = 0.0f;  // ramp/loop: the speed the route asks for (0: the builder works it out)
  float travel = 0.0f;    // platform: metres it slides either side of the line
  float slide = 0.0f;     // platform: its sliding speed, metres a second
  float rollDeg = 0.0f;   // corkscrew: how far the road rolls about its centre line (+ rolls to the right)
  int index = 0;          // position in the file's "pieces", for messages
};

enum class ItemKind {
  Coins,
  Nos,
  Checkpoint,
  SpeedZone,
  SpeedBump,
  Enabler,
  Crash,
  Mover,
  Scenery,
  Dressing,
  Landmark,
  Boost
};

// A moving or spinning obstacle; what makes it move is the scene's business (BuildHooks::attachMover).
struct MoverDef {
  std::string kind;     // "spin": turns about its vertical axis; "slide": goes side to side across the road
  float speed = 0.0f;   // spin: degrees per second; slide: metres per second
  float travel = 0.0f;  // slide: metres either side of its place
  glm::vec3 size{1.0f};
};

// A piece of scene dressing: the prop the builder makes and the behaviour the scene puts on it
// (BuildHooks::attachDressing). "spinner" turns `speed` degrees a frame; "flicker" glows along a
// curve repeating every `period` seconds; "runner" sets off along the world's forward axis at
// `speed` units a frame, gaining `acceleration` a second; "badges" two boards that cycle pictures;
// "scroller" a sign whose picture scrolls `speed` texture units a second.
struct DressingDef {
  std::string kind;
  float speed = 0.0f;
  float period = 1.0f;
  float acceleration = 0.0f;
};

// Something placed by distance along the centre line.
struct ItemDef {
  ItemKind kind = ItemKind::Coins;
  float at = 0.0f;      // metres from the start of the first piece
  float length = 0.0f;  // coins: the row's length; speed zone, enabler, crash: the zone's length
  int count = 1;        // coins in the row
  float offset = 0.0f;  // metres to the right of the centre line (negative: left)
  float height = 0.0f;  // above the road surface (coins over a jump, a hurdle)
  std::string side;     // crash: "left", "right" or "both"
  std::string
      scenery;  // scenery: "arch", "tower", "billboard", "tree", "rock", "grandstand", "light"; landmark: its kind
  MoverDef mover;
  DressingDef dressing;
  float pushKmh = 0.0f;  // boost: what a pad adds to the car's speed along the road
  int index = 0;         // position in the file's "items"
};

struct LevelLook {
  std::string sky = "day";  // the first of `skies` by name: the level's own sky
  int skyIndex = 0;
  // The skies a run of the level may get (RenderSettings presets), the level's own first. The level
  // controller draws among all but the last of two or more; a level of one sky always has it.
  std::vector<int> skies{0};
  glm::vec3 fogColor{0.72f, 0.8f, 0.9f};
  float fogStart = 80.0f, fogEnd = 450.0f;
  glm::vec3 road{0.32f, 0.33f, 0.36f};
  glm::vec3 kerbA{0.85f, 0.12f, 0.1f}, kerbB{0.95f, 0.95f, 0.95f};
  glm::vec3 edge{0.9f, 0.9f, 0.92f};  // walls, rails and edge posts
  glm::vec3 ground{0.42f, 0.55f, 0.33f};
  std::string scenery = "trees";  // the theme the builder dresses the roadside with
};

// The star bands the level was designed for: the fewest stars the autopilot
// must earn with car 0 at first-run values and with the best car fully upgraded.
struct DesignBand {
  int firstCarStars = 1;
  int bestCarStars = 3;
};

struct LevelDef {
  std::string file;  // as given to the loader, for messages
  Mode mode = Mode::GT;
  std::string name;  // shown on the level button and in the HUD
  LevelLook look;
  float width = 12.0f;
  std::string edges = "kerbs";  // "kerbs" (open edges with kerbs and posts), "walls", "rails"
  float altitude = 0.0f;        // height of the start above the ground; sky tracks fly high
  float spawnAt = 0.0f;
  float finishAt = 0.0f;
  DesignBand band;
  std::vector<PieceDef> pieces;
  std::vector<ItemDef> items;

  float length() const;  // sum of the pieces
};

class LevelFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws LevelFileError naming the file and the field
// ("gt/level03.json: pieces[4].piece: unknown piece \"spiral\"").
LevelDef loadLevelFile(const std::filesystem::path& path);
LevelDef parseLevel(const std::string& json, const std::string& fileName);
// assets/levels/<mode>/levelNN.json, NN = index + 1.
std::filesystem::path levelFilePath(Mode mode, int index, const std::filesystem::path& assetDir = assetFolder());

// A point of the built centre line, every couple of metres, for placing things,
// the HUD's track map and revives.
struct TrackSample {
  float distance = 0.0f;
  glm::vec3 position{0.0f};  // on the road surface
  glm::vec3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
  float width = 12.0f;
  bool solid = true;  // false over a gap
};

// A loop, for drivers: the route does not go through it (a loop is not flat), it asks
// for `speedKmh` at the entry and resumes at the exit.
struct LoopSection {
  float entryDistance = 0.0f;
  glm::vec3 entry{0.0f}, exit{0.0f};
  glm::vec3 forward{0, 0, 1}, sideShift{0.0f};  // the exit lies at entry + sideShift
  float radius = 0.0f;
  float speedKmh = 0.0f;
};

// A corkscrew, for the assist that holds a car on it: the road rolls `rollDeg` about a straight
// centre line from `entry` along `forward`, eased in and out over `length`.
struct CorkscrewSection {
  glm::vec3 entry{0.0f};  // the centre line's start, on the road surface
  glm::vec3 forward{0, 0, 1};
  float length = 0.0f;
  float rollDeg = 0.0f;
  float width = 12.0f;
  // The road's roll (degrees) a fraction `t` (0..1) along, and how fast it turns per metre there.
  float rollAt(float t) const;
  float rollPerMetre(float t) const;
  // The road's right and up there (positive roll lowers the right edge).
  void frameAt(float t, glm::vec3& right, glm::vec3& up) const;
  // How far along (0..1) `p` is, if it lies on the piece within `reach` of its centre line; else -1.
  float onIt(const glm::vec3& p, float reach) const;
};

struct BuildHooks {
  // Called for every item's trigger or pickup built (coins, nitro, checkpoints, zones, bumps, enabler,
  // crash zones, and the fall volume under a sky track as a crash item with side "below"). The finish
  // line is BuiltLevel::finish.
  std::function<void(engine::GameObject&, const ItemDef&)> attachItem;
  // Called for every mover obstacle: the scene makes it spin or slide.
  std::function<void(engine::GameObject&, const MoverDef&)> attachMover;
  // Called for every dressing prop (and every boost pad, as a "scroller"): the scene makes it move.
  std::function<void(engine::GameObject&, const DressingDef&)> attachDressing;
};

struct BuiltLevel {
  engine::Handle<engine::GameObject> root;
  engine::Handle<engine::GameObject> spawnPoint;       // named "SpawnPoint", on the road, facing the way to drive
  engine::Handle<engine::GameObject> finishCameraPos;  // tagged "FinishCameraPos", looking at the finish line
  engine::Handle<engine::GameObject> finish;           // tagged "Finish"
  glm::vec3 spawnPosition{0.0f};
  glm::quat spawnRotation{1, 0, 0, 0};
  std::vector<engine::RoutePoint> route;  // for engine::Autopilot (or TrackPilot, which also handles loops)
  std::vector<LoopSection> loops;
  std::vector<CorkscrewSection> corkscrews;
  std::vector<TrackSample> centreLine;
  float length = 0.0f;
  float finishDistance = 0.0f;
  int coins = 0;  // coins placed
  std::string name;
  LevelLook look;
  engine::Handle<engine::DirectionalLight> sun;  // "LevelSun": follows the sky drawn
  engine::Handle<engine::GameObject> horizon;    // the fog ring, kept round the view (HorizonFollow)
};

// Builds the level under `parent` (its transform should be the identity). Needs
// the PhysicsWorld service. Applies nothing global: see applyLook for the sky and fog.
BuiltLevel buildLevel(engine::Runtime& rt, const LevelDef& level, engine::GameObject& parent,
                      const BuildHooks& hooks = {});
// The level's sky, fog and ambient light on the runtime's RenderSettings (if installed), and the
// level's sun to go with them. `sky` is a RenderSettings preset, -1 for the level's own; a sky
// other than the level's own brings its own fog colour, tinted a little by the level's.
void applyLook(engine::Runtime& rt, const LevelLook& look, int sky = -1);
// The look's ground as a material, `shade` times its colour: grass-textured on green themes
// (with the texture's own green divided out, so the colour is the file's), plain noise otherwise.
// For other builders' banks and verges that must match the level's ground.
engine::Material groundMaterial(const LevelLook& look, float textureScale, float shade = 1.0f);

}  // namespace game::track
