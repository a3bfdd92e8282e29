// The builder's own kit, shared by the files that make one level's objects
// (TrackBuilder.cpp: road, edges, items, start and finish; TrackScenery.cpp:
// ground and roadside dressing). Not for use outside game/track.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/Track.h"
#include "game/track/TrackLayout.h"

namespace game::track::build {
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRef;
inline const glm::vec3 kUp{0, 1, 0};

inline Material mat(glm::vec3 colour, const char* texture = "", glm::vec2 scale = {1, 1}, float emission = 0.0f) {
  Material m;
  m.color = colour;
  m.texture = texture;
  m.textureScale = scale;
  m.emission = emission;
  return m;
}

// Water: the sea round a coast and the fatal water beside a road look the same.
inline Material waterMat() { return mat({0.12f, 0.38f, 0.58f}, "concrete", {0.04f, 0.04f}, 0.12f); }

inline glm::quat basis(const glm::vec3& right, const glm::vec3& up, const glm::vec3& forward) {
  return glm::quat_cast(glm::mat3(right, up, forward));
}
inline glm::quat facing(const TrackSample& s) { return basis(s.right, s.up, s.forward); }
inline glm::quat flatFacing(const TrackSample& s) {
  glm::vec3 f = glm::normalize(glm::vec3(s.forward.x, 0.0f, s.forward.z));
  return basis(glm::cross(kUp, f), kUp, f);
}

struct Ctx {
  engine::Runtime& rt;
  const LevelDef& L;
  const Layout& lay;
  const BuildHooks& hooks;
  engine::Transform& root;
  BuiltLevel& out;

  GameObject& object(const std::string& name, glm::vec3 at, glm::quat rot = {1, 0, 0, 0}) {
    GameObject& o = rt.createObject(name, &root);
    o.transform().setPosition(at);
    o.transform().setRotation(rot);
    return o;
  }
  GameObject& look(GameObject& parent, const std::string& name, MeshRef mesh, std::vector<Material> mats,
                   glm::vec3 local = {0, 0, 0}, glm::quat rot = {1, 0, 0, 0}) {
    GameObject& o = rt.createObject(name, &parent.transform());
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = std::move(mats);
    o.transform().localPosition = local;
    o.transform().localRotation = rot;
    return o;
  }
  GameObject& trigger(const std::string& name, const std::string& tag, const TrackSample& s, glm::vec3 size,
                      glm::vec3 centre) {
    GameObject& o = object(name, s.position, facing(s));
    o.setTag(tag);
    auto& c = o.addComponent<engine::BoxCollider>();
    c.isTrigger = true;
    c.size = size;
    c.center = centre;
    return o;
  }
  void attach(GameObject& o, const ItemDef& it) {
    if (hooks.attachItem) hooks.attachItem(o, it);
  }
  TrackSample at(float d) const { return sampleAt(lay.samples, d); }
};

// The far fog ring round the view (see buildHorizon): inside the cameras' 1000 m far clip.
inline constexpr float kHorizonRadius = 900.0f;

// The sun of each sky: night is dim, but the road and the car must still read at speed.
struct SkySun {
  float intensity;
  glm::vec3 color;
};
SkySun sunFor(int sky);

void buildGround(Ctx& c, glm::vec3 lo, glm::vec3 hi);
void buildItems(Ctx& c);
void buildScenery(Ctx& c);
void buildDressing(Ctx& c);
void buildLandmarks(Ctx& c);
void buildHorizon(Ctx& c);
void standOnSomething(Ctx& c, GameObject& prop, const TrackSample& s, float offset);

}  // namespace game::track::build
