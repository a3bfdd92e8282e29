// The level's items along the road: coins, nitro bottles, checkpoints, speed zones and boost
// pads, bumps, the stunt stretch, fatal water and moving bars, each with the trigger the game hears.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "game/track/Track.h"
#include "game/track/TrackBuildKit.h"
#include "game/track/TrackLayout.h"

namespace game::track::build {
namespace {

// A row of coins along the road, each a trigger the car picks up.
void placeCoins(Ctx& c, const ItemDef& it, const MeshRef& coinMesh, const Material& gold) {
  for (int k = 0; k < it.count; ++k) {
    float d = it.at + (it.count > 1 ? it.length * float(k) / float(it.count - 1) : 0.0f);
    TrackSample s = c.at(d);
    GameObject& coin = c.object("Coin", s.position + s.right * it.offset + s.up * (1.0f + it.height), flatFacing(s));
    coin.setTag(ids::kCoinTag);
    auto& col = coin.addComponent<engine::BoxCollider>();
    col.isTrigger = true;
    col.size = {1.6f, 1.8f, 1.6f};
    c.look(coin, "CoinLook", coinMesh, {gold}, {0, 0, 0}, glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
    c.attach(coin, it);
    ++c.out.coins;
  }
}

// A nitro bottle over the road.
void placeNos(Ctx& c, const ItemDef& it, const MeshRef& bottle, const Material& nosBlue) {
  TrackSample s = c.at(it.at);
  GameObject& n = c.object("NosPickup", s.position + s.right * it.offset + s.up * (1.1f + it.height), flatFacing(s));
  n.setTag(ids::kNosTag);
  auto& col = n.addComponent<engine::BoxCollider>();
  col.isTrigger = true;
  col.size = {2.0f, 2.2f, 2.0f};
  c.look(n, "NosBottle", bottle, {nosBlue});
  c.look(n, "NosCap", engine::makeCylinder(0.2f, 0.3f, 10), {mat({0.9f, 0.9f, 0.95f})}, {0, 0.8f, 0});
  c.attach(n, it);
}

// A gate across the road: the place a revive comes back to.
void placeCheckpoint(Ctx& c, const ItemDef& it, const Material& gate) {
  TrackSample s = c.at(it.at);
  // The object sits where a revive puts the car: on the road, facing the way to drive.
  GameObject& cp = c.object("Checkpoint", s.position + s.up * 0.8f, flatFacing(s));
  cp.setTag(ids::kCheckpointTag);
  auto& col = cp.addComponent<engine::BoxCollider>();
  col.isTrigger = true;
  col.size = {s.width + 1.0f, 5.0f, 2.0f};
  col.center = {0, 1.7f, 0};
  for (float side : {-1.0f, 1.0f})
    c.look(cp, "CheckpointPost", engine::makeBox({0.4f, 5.0f, 0.4f}), {gate},
           {side * (s.width * 0.5f + 0.5f), 1.7f, 0});
  c.look(cp, "CheckpointBanner", engine::makeBox({s.width + 1.4f, 0.7f, 0.3f}),
         {mat({1, 1, 1}, "checker", {0.5f, 0.5f}, 0.3f)}, {0, 4.3f, 0});
  c.attach(cp, it);
}

// A boost pad at the zone's start and its end mark, each a trigger.
void placeSpeedZone(Ctx& c, const ItemDef& it) {
  TrackSample a = c.at(it.at), b = c.at(it.at + it.length);
  GameObject& in = c.trigger(ids::kSpeedEnterName, "Untagged", a, {a.width, 4.0f, 2.0f}, {0, 2.0f, 0});
  GameObject& pad = c.look(in, "BoostPad", engine::makePlane(a.width - 2.0f, 6.0f),
                           {mat({1.0f, 0.55f, 0.1f}, "arrows", {0.25f, 0.17f}, 0.6f)}, {0, 0.03f, 2.0f});
  // The pad's arrows run the way to drive.
  if (c.hooks.attachDressing) c.hooks.attachDressing(pad, DressingDef{"scroller", 0.8f, 1.0f, 0.0f});
  c.attach(in, it);
  GameObject& out = c.trigger(ids::kSpeedExitName, "Untagged", b, {b.width, 4.0f, 2.0f}, {0, 2.0f, 0});
  c.look(out, "ZoneEnd", engine::makePlane(b.width - 2.0f, 1.2f), {mat({1, 1, 1}, "checker", {1.0f, 1.0f}, 0.4f)},
         {0, 0.03f, 0});
  c.attach(out, it);
}

// A boost pad: a trigger on the road the scene makes push the car on, its arrows running the way to drive.
void placeBoost(Ctx& c, const ItemDef& it) {
  TrackSample s = c.at(it.at);
  constexpr float kWide = 3.4f, kLong = 6.0f;
  GameObject& pad = c.trigger("BoostPad", "Untagged", s, {kWide, 2.4f, kLong}, {0, 1.2f, 0});
  pad.transform().setPosition(s.position + s.right * it.offset);
  GameObject& look = c.look(pad, "BoostPadLook", engine::makePlane(kWide, kLong),
                            {mat({0.55f, 1.0f, 1.0f}, "arrows", {1.0f, 1.0f}, 0.9f)}, {0, 0.07f, 0});
  if (c.hooks.attachDressing) c.hooks.attachDressing(look, DressingDef{"scroller", 1.6f, 1.0f, 0.0f});
  c.look(pad, "BoostPadRim", engine::makeBox({kWide + 0.4f, 0.06f, kLong + 0.4f}), {mat({0.05f, 0.1f, 0.2f})},
         {0, 0.0f, 0});
  c.attach(pad, it);
}

// A low solid bump with a trigger the scene hears.
void placeSpeedBump(Ctx& c, const ItemDef& it) {
  const LevelLook& lk = c.L.look;
  TrackSample s = c.at(it.at);
  GameObject& bump = c.object(ids::kSpeedBumpName, s.position, facing(s));
  // Low enough that the suspension takes it; the trigger lets the scene hear it.
  auto& solid = bump.addComponent<engine::BoxCollider>();
  solid.size = {s.width, 0.12f, 1.2f};
  solid.center = {0, 0.0f, 0};
  c.look(bump, "BumpLook", engine::makeBox({s.width, 0.14f, 1.2f}), {mat(lk.kerbA, "stripes", {1.0f, 1.0f})});
  GameObject& t = c.rt.createObject("SpeedBumpTrigger", &bump.transform());
  auto& tc = t.addComponent<engine::BoxCollider>();
  tc.isTrigger = true;
  tc.size = {s.width, 2.0f, 1.5f};
  tc.center = {0, 1.0f, 0};
  c.attach(bump, it);
}

// The stretch where stunts count.
void placeEnabler(Ctx& c, const ItemDef& it) {
  TrackSample s = c.at(it.at + it.length * 0.5f);
  GameObject& e = c.trigger("StuntZone", ids::kEnablerTag, s, {s.width, 6.0f, it.length}, {0, 3.0f, 0});
  c.attach(e, it);
}

// Fatal ground beside the road: water that shows where not to go.
void placeCrash(Ctx& c, const ItemDef& it) {
  for (float d = it.at; d < it.at + it.length; d += 20.0f) {
    float seg = std::min(20.0f, it.at + it.length - d);
    TrackSample s = c.at(d + seg * 0.5f);
    for (float side : {-1.0f, 1.0f}) {
      if ((it.side == "left" && side > 0) || (it.side == "right" && side < 0)) continue;
      glm::vec3 centre = s.position + s.right * (side * (s.width * 0.5f + 1.2f + 15.0f));
      centre.y = std::min(centre.y, s.position.y) - 0.2f;
      GameObject& z = c.object("CrashZone", centre, flatFacing(s));
      z.setTag(ids::kGameoverTag);
      auto& col = z.addComponent<engine::BoxCollider>();
      col.isTrigger = true;
      col.size = {30.0f, 4.0f, seg + 2.0f};
      col.center = {0, 1.6f, 0};
      c.look(z, "Water", engine::makePlane(30.0f, seg + 2.0f), {waterMat()}, {0, 0.23f, 0});
      c.attach(z, it);
    }
  }
}

// A spinning or sliding bar on the road, moved by the game's hook.
void placeMover(Ctx& c, const ItemDef& it) {
  const LevelLook& lk = c.L.look;
  TrackSample s = c.at(it.at);
  GameObject& mv =
      c.object(it.mover.kind == "spin" ? "Spinner" : "Slider",
               s.position + s.right * it.offset + s.up * (it.height + it.mover.size.y * 0.5f), flatFacing(s));
  auto& rb = mv.addComponent<engine::Rigidbody>();
  rb.mass = 0.0f;
  rb.setKinematic(true);
  mv.addComponent<engine::BoxCollider>().size = it.mover.size;
  c.look(mv, "MoverLook", engine::makeBox(it.mover.size), {mat(lk.kerbA, "stripes", {0.5f, 0.5f}, 0.2f)});
  if (c.hooks.attachMover) c.hooks.attachMover(mv, it.mover);
}

}  // namespace

void buildItems(Ctx& c) {
  const Material gold = mat({1.0f, 0.78f, 0.15f}, "", {1, 1}, 0.35f);
  const Material nosBlue = mat({0.2f, 0.55f, 1.0f}, "", {1, 1}, 0.5f);
  const Material gate = mat({0.15f, 0.75f, 1.0f}, "", {1, 1}, 0.45f);
  MeshRef coinMesh = engine::makeCylinder(0.55f, 0.12f, 16);
  MeshRef bottle = engine::makeCylinder(0.35f, 1.3f, 12);
  for (const ItemDef& it : c.L.items) {
    switch (it.kind) {
      case ItemKind::Coins: placeCoins(c, it, coinMesh, gold); break;
      case ItemKind::Nos: placeNos(c, it, bottle, nosBlue); break;
      case ItemKind::Checkpoint: placeCheckpoint(c, it, gate); break;
      case ItemKind::SpeedZone: placeSpeedZone(c, it); break;
      case ItemKind::SpeedBump: placeSpeedBump(c, it); break;
      case ItemKind::Enabler: placeEnabler(c, it); break;
      case ItemKind::Crash: placeCrash(c, it); break;
      case ItemKind::Mover: placeMover(c, it); break;
      case ItemKind::Boost: placeBoost(c, it); break;
      case ItemKind::Scenery:
      case ItemKind::Dressing:
      case ItemKind::Landmark: break;  // buildScenery
    }
  }
}

}  // namespace game::track::build
