/*
 * Gives a car its smoke, dust, sparks, skid marks, sounds and night glow. start builds the
 * emitters, audio sources and skid mesh once and keeps handles to those that change later;
 * lateUpdate then reads the car's speed, wheel contacts and surroundings each frame and switches
 * them on or off. Skid marks go through addSkid into one shared mesh of limited size, and beside
 * decides whether the car has left the road. start has to come before lateUpdate, since it sizes
 * the per-wheel arrays and creates the mesh that addSkid writes to.
 */
#include "game/dressing/CarEffects.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarVisual.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

namespace {
// The emitters throw along their object's -z: this turns that to straight up.
const glm::quat kUpward = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
}  // namespace

// The emitter hangs under the car and starts disabled, so nothing shows until lateUpdate finds a
// reason for it. Callers set the remaining values on the returned pointer.
engine::ParticleEffect* CarEffects::emitter(const char* name, glm::vec3 at, glm::vec4 from, glm::vec4 to) {
  auto& o = runtime().createObject(name, &gameObject().transform());
  o.transform().localPosition = at;
  auto& fx = o.addComponent<engine::ParticleEffect>();
  fx.startColor = from;
  fx.endColor = to;
  fx.enabled = false;
  return &fx;
}

void CarEffects::start() {
  const auto* vis = gameObject().getComponent<engine::CarVisual>();
  const glm::vec3 size = vis ? vis->bodySize : glm::vec3(1.8f, 0.7f, 4.0f);
  addTyreSmoke(vis ? vis->wheelRadius : 0.36f);
  addBodyEmitters(size);
  addSounds();
  addSkidMarks();
  glowAfterDark(size);
}

void CarEffects::addTyreSmoke(float radius) {
  auto* cc = gameObject().getComponent<engine::CarController>();
  // Smoke off each rear tyre, rising.
  const int wheels = cc ? cc->wheelCount() : 0;
  for (int i = 0; i < wheels; ++i) {
    const glm::vec3 p = cc->wheelPose(i).localPosition;
    // Wheels ahead of the car's origin get no smoke; lateUpdate uses the same sign test for skid
    // marks.
    if (p.z > 0.0f) continue;
    auto* fx = emitter("TyreSmoke", p - glm::vec3(0, radius * 0.8f, 0), {0.86f, 0.86f, 0.88f, 0.7f},
                       {0.93f, 0.93f, 0.95f, 0.0f});
    fx->gameObject().transform().localRotation = kUpward;
    // Few soft puffs that cover, rather than many that add up: each is a screenful of blending
    // to a software renderer, and smoke that adds goes white where it piles up.
    fx->additive = false;
    fx->emitRate = 16.0f;
    fx->lifetime = 0.9f;
    fx->speed = 1.4f;
    fx->spread = 1.2f;
    fx->startSize = 0.35f;
    fx->endSize = 1.3f;
    smoke_.push_back(engine::handleTo(fx));
  }
  // Sized by all wheels, not by the smoking ones, because addSkid indexes both arrays by wheel
  // number.
  lastMark_.assign(std::size_t(wheels), glm::vec3(0.0f));
  // MapRoads is looked for only when the scene has no LevelTrack, so at most one of the two
  // handles is set, and beside works from that one.
  if (auto* lt = runtime().findObjectOfType<LevelTrack>())
    track_ = engine::handleTo(lt);
  else if (auto* roads = runtime().findObjectOfType<MapRoads>())
    roads_ = engine::handleTo(roads);
  marking_.assign(std::size_t(wheels), false);
}

// Dust off the road's edge, sparks from a scrape, a puff on landing and the stream of speed.
void CarEffects::addBodyEmitters(glm::vec3 size) {
  // With a body 4 long the dust rises 1.8 behind the origin, just inside the tail.
  auto* dust = emitter("RoadDust", {0, -0.3f, -size.z * 0.45f}, {0.62f, 0.52f, 0.38f, 0.55f}, {0.7f, 0.62f, 0.5f, 0});
  dust->gameObject().transform().localRotation = kUpward;
  dust->additive = false;
  dust->emitRate = 18.0f;
  dust->lifetime = 0.8f;
  dust->speed = 2.0f;
  dust->spread = 1.4f;
  dust->startSize = 0.4f;
  dust->endSize = 1.5f;
  dust_ = engine::handleTo(dust);

  // Unlike the dust and the puff this emitter is not turned upward, so sparks fly towards the
  // car's rear. lateUpdate moves it to the side that scrapes.
  auto* sparks = emitter("ScrapeSparks", {0, -0.2f, 0}, {1.0f, 0.85f, 0.35f, 1.0f}, {1.0f, 0.35f, 0.05f, 0.0f});
  sparks->emitRate = 140.0f;
  sparks->lifetime = 0.3f;
  sparks->speed = 7.0f;
  sparks->spread = 0.9f;
  sparks->startSize = 0.12f;
  sparks->endSize = 0.03f;
  sparks_ = engine::handleTo(sparks);

  auto* puff = emitter("LandingPuff", {0, -0.4f, 0}, {0.85f, 0.82f, 0.78f, 0.5f}, {0.9f, 0.88f, 0.85f, 0.0f});
  puff->gameObject().transform().localRotation = kUpward;
  puff->additive = false;
  puff->emitRate = 60.0f;
  puff->lifetime = 0.6f;
  puff->speed = 2.5f;
  puff->spread = 2.5f;
  puff->startSize = 0.4f;
  puff->endSize = 1.2f;
  landingPuff_ = engine::handleTo(puff);

  // A stream of air past the car at speed, from a little ahead of its nose.
  auto* wind = emitter("SpeedStream", {0, 1.2f, size.z * 0.5f + 4.0f}, {1, 1, 1, 0.28f}, {1, 1, 1, 0});
  wind->emitRate = 70.0f;
  wind->lifetime = 0.3f;
  // Speed and lifetime together set the streak's reach: 32 for 0.3 seconds is 9.6 units, enough to
  // pass a body 4 long from a start 4 ahead of its nose.
  wind->speed = 32.0f;
  wind->spread = 0.5f;
  wind->startSize = 0.06f;
  wind->endSize = 0.02f;
  wind_ = engine::handleTo(wind);
}

// The squeal is a loop that begins silent and is started, stopped and mixed by lateUpdate. The
// thump takes its volume from the sound setting here and is played as a one-shot.
void CarEffects::addSounds() {
  auto* clips = runtime().service<engine::AudioClips>();
  const float sound = prefs(runtime()).get(keys::Sound);
  auto& sq = runtime().createObject("TyreSqueal", &gameObject().transform());
  auto& a = sq.addComponent<engine::AudioSource>();
  if (clips) a.clip = clips->get("squeal");
  a.loop = true;
  a.setVolume(0.0f);
  squeal_ = engine::handleTo(&a);
  auto& th = runtime().createObject("LandingThump", &gameObject().transform());
  auto& b = th.addComponent<engine::AudioSource>();
  if (clips) b.clip = clips->get("thump");
  b.setVolume(sound);
  thump_ = engine::handleTo(&b);
}

void CarEffects::addSkidMarks() {
  // Skid marks stay where they were laid, so they hang under no moving object.
  auto& marks = runtime().createObject("SkidMarks");
  // The renderer and this component share the mesh, so quads written later by addSkid need no new
  // assignment.
  skids_ = std::make_shared<engine::Mesh>();
  auto& r = marks.addComponent<engine::MeshRenderer>();
  r.mesh = skids_;
  engine::Material m;
  m.color = {0.04f, 0.04f, 0.045f};
  m.alpha = 0.6f;
  r.materials = {m};
  r.castShadows = false;
}

void CarEffects::glowAfterDark(glm::vec3 size) {
  const auto* vis = gameObject().getComponent<engine::CarVisual>();
  // After dark the car's lamps glow and its paint keeps a little light of its own.
  const auto* look = runtime().service<engine::RenderSettings>();
  // The sky is read once, at start, so a later change of sky does not add or remove the glow.
  const bool dark = look && (look->skyIndex == 2 || look->skyIndex == 5);
  engine::GameObject* body = vis ? vis->body.get() : nullptr;
  if (dark && body) {
    // The paint index is checked against the renderer's own material list, as a body may have no
    // paint slot.
    if (auto* mr = body->getComponent<engine::MeshRenderer>();
        mr && vis->paintMaterialIndex >= 0 && std::size_t(vis->paintMaterialIndex) < mr->materials.size())
      mr->materials[std::size_t(vis->paintMaterialIndex)].emission = 0.18f;
    for (float side : {-1.0f, 1.0f}) {
      struct Lamp {
        const char* name;
        float z, size;
        glm::vec4 colour;
      };
      for (const Lamp& l : {Lamp{"HeadGlow", size.z * 0.5f + 0.1f, 1.6f, {1.0f, 0.95f, 0.8f, 0.75f}},
                            Lamp{"TailGlow", -size.z * 0.5f - 0.1f, 0.9f, {1.0f, 0.12f, 0.08f, 0.7f}}}) {
        auto& g = runtime().createObject(l.name, &body->transform());
        // The lamps hang under the body, so they follow it rather than the car's root. For a body
        // 1.8 wide and 4 long they sit 0.65 to either side and 2.1 ahead or behind, just clear of
        // the shell.
        g.transform().localPosition = {side * (size.x * 0.5f - 0.25f), size.y * 0.1f, l.z};
        auto& sr = g.addComponent<engine::SpriteRenderer>();
        sr.sprite = "glow";
        sr.billboard = true;
        sr.additive = true;
        sr.size = {l.size, l.size};
        sr.color = l.colour;
      }
    }
  }
}

// True when the point is off the road. A paved test from MapRoads decides alone; otherwise the
// nearest centre-line sample does, and with no road data the answer is false, so no dust is
// raised. The search visits every sample, and lateUpdate asks only once the wheel and speed checks
// have passed.
bool CarEffects::beside(const glm::vec3& p) const {
  if (const MapRoads* roads = roads_.get(); roads && roads->paved) return !roads->paved(p);
  const LevelTrack* lt = track_.get();
  if (!lt || lt->built.centreLine.empty()) return false;
  float best = 1e18f, half = 6.0f;
  for (const auto& s : lt->built.centreLine) {
    const glm::vec3 d = p - s.position;
    // Height counts double, so where one stretch passes over another the car is matched to its own
    // level: a sample 3 to the side scores 9, one 4 straight below scores 64.
    const float dd = d.x * d.x + d.z * d.z + 4.0f * d.y * d.y;
    if (dd < best) {
      best = dd;
      half = s.width * 0.5f;
    }
  }
  // The width comes from the same sample that was nearest: a road 12 wide gives 6, and the car
  // counts as beside it beyond 6.8.
  return std::sqrt(best) > half + 0.8f;
}

// Lays one quad from the wheel's last marked point to the present one, so successive frames join
// into a strip.
void CarEffects::addSkid(int wheel, const glm::vec3& at, const glm::vec3& side) {
  const std::size_t w = std::size_t(wheel);
  // A slide's first frame has no earlier point, so the quad would have no length and the distance
  // test drops it; only the starting point is recorded.
  const glm::vec3 from = marking_[w] ? lastMark_[w] : at;
  lastMark_[w] = at;
  marking_[w] = true;
  if (glm::distance(from, at) < 0.05f) return;
  // The mark is 0.26 wide and lifted 0.03, so it does not lie in the same plane as the road.
  const glm::vec3 half = side * 0.13f, up{0, 0.03f, 0};
  const glm::vec3 corners[4] = {from - half + up, from + half + up, at + half + up, at - half + up};
  engine::Mesh& m = *skids_;
  // Until the limit is reached quads are appended; from then on the mesh stops growing and works
  // as a ring.
  if (skidCount_ < std::size_t(maxSkidQuads)) {
    const std::uint32_t b = std::uint32_t(m.positions.size());
    for (const glm::vec3& c : corners) m.addVertex(c, {0, 1, 0}, {0, 0});
    // Both windings: seen from above whichever way the view is handed.
    m.addQuad(b, b + 1, b + 2, b + 3);
    m.addQuad(b, b + 3, b + 2, b + 1);
    ++skidCount_;
  } else {
    // The oldest mark gives way.
    for (int k = 0; k < 4; ++k) m.positions[skidNext_ * 4 + std::size_t(k)] = corners[k];
    skidNext_ = (skidNext_ + 1) % std::size_t(maxSkidQuads);
  }
  ++m.version;
}

void CarEffects::lateUpdate() {
  auto* cc = gameObject().getComponent<engine::CarController>();
  auto* rb = gameObject().getComponent<engine::Rigidbody>();
  // Speed, wheel contacts and velocity come from these two components, so without either one the
  // effects stay as they were.
  if (!cc || !rb) return;
  const float dt = time().deltaTime;
  auto& t = gameObject().transform();
  const glm::vec3 v = rb->velocity();
  const glm::vec3 right = t.right(), up = t.up();
  const float kmh = std::fabs(cc->speedKmh());
  const int grounded = cc->wheelsOnGround();

  // Sliding: the body moves sideways over the road faster than tyres that grip allow.
  const float sideways = std::fabs(glm::dot(v, right));
  // Zero up to slideSpeed, then the excess as a share of it: with slideSpeed 3, a sideways speed
  // of 4.5 gives 0.5. It has no upper limit, so the squeal caps it. Nearly standing cars and cars
  // with fewer than two wheels down never count as sliding.
  slip_ = grounded >= 2 && kmh > 12.0f ? std::max(0.0f, sideways - slideSpeed) / slideSpeed : 0.0f;
  const bool sliding = slip_ > 0.0f;
  for (auto& h : smoke_)
    if (auto* fx = h.get()) fx->enabled = sliding;
  const auto* vis = gameObject().getComponent<engine::CarVisual>();
  const float radius = vis ? vis->wheelRadius : 0.36f;
  for (int i = 0; i < cc->wheelCount() && i < int(marking_.size()); ++i) {
    const auto pose = cc->wheelPose(i);
    if (!sliding || !pose.inContact || pose.localPosition.z > 0.0f) {
      // Clearing the flag ends the strip, so the next slide does not draw a mark across the gap.
      marking_[std::size_t(i)] = false;
      continue;
    }
    // The wheel's local centre is taken to world space, then lowered by one radius along the car's
    // up to reach the tread.
    addSkid(i, t.position() + t.rotation() * pose.localPosition - up * radius, right);
  }
  if (auto* s = squeal_.get()) {
    // A slip of 0.5 with the sound setting at 1 gives 0.4. Below the small threshold the source is
    // stopped rather than left looping unheard.
    const float want = std::min(1.0f, slip_) * prefs(runtime()).get(keys::Sound) * 0.8f;
    s->setVolume(want);
    if (want > 0.02f && !s->isPlaying()) s->play();
    if (want <= 0.02f && s->isPlaying()) s->stop();
  }

  // Dust off the road, when the wheels are down beside it.
  offRoad_ = grounded >= 2 && kmh > 15.0f && beside(t.position());
  if (auto* d = dust_.get()) d->enabled = offRoad_;

  // Sparks where the body rubs something solid beside it at speed.
  bool scraping = false;
  if (auto* world = engine::PhysicsWorld::of(runtime()); world && kmh > 25.0f && vis)
    for (float side : {-1.0f, 1.0f}) {
      // The ray runs from the car's middle to 0.2 beyond its side, 1.1 for a body 1.8 wide, and
      // leaves out the car itself. One emitter serves both sides, so when both touch it ends up on
      // the right.
      const glm::vec3 from = t.position() + up * 0.1f;
      if (world->raycast(from, from + right * (side * (vis->bodySize.x * 0.5f + 0.2f)), &gameObject())) {
        scraping = true;
        if (auto* s = sparks_.get()) s->gameObject().transform().localPosition = {side * vis->bodySize.x * 0.5f, 0, 0};
      }
    }
  if (auto* s = sparks_.get()) s->enabled = scraping;

  // A landing after a real jump: a thump as hard as the fall, and a puff.
  if (grounded == 0) {
    airTime_ += dt;
  } else {
    // Short hops over bumps stay silent. Loudness grows with time in the air: 0.5 seconds gives
    // 0.9, and 0.6 or more gives the full 1.
    if (airTime_ > 0.35f && grounded >= 2) {
      if (auto* th = thump_.get()) th->playOneShot(th->clip, std::min(1.0f, 0.4f + airTime_));
      puffLeft_ = 0.22f;
      ++landings_;
    }
    airTime_ = 0.0f;
  }
  // The timer runs down from 0.22 seconds, which keeps the puff on for about 13 frames at 60 a
  // second.
  puffLeft_ = std::max(0.0f, puffLeft_ - dt);
  if (auto* p = landingPuff_.get()) p->enabled = puffLeft_ > 0.0f;
  if (auto* w = wind_.get()) w->enabled = kmh > 130.0f;
}

}  // namespace game
