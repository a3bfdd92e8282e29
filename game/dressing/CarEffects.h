// What a driven car throws off: tyre smoke, skid marks and a squeal while it
// slides, dust off the road, sparks where its body scrapes, a thump and a puff
// on landing, a wind stream at speed, and its lamps glowing after dark. Put on
// the player's car by the level and free-drive car templates; reads the car's
// controller and body, never drives it.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Mesh.h"

namespace engine {
class AudioSource;
class ParticleEffect;
}  // namespace engine

namespace game {

class LevelTrack;

// Where a map with no laid track has its paved ground (the free map's road, streets, arena floor
// and kickers): off it the wheels throw dust. Put on the map by its scene builder.
class MapRoads : public engine::Component {
 public:
  std::function<bool(const glm::vec3&)> paved;
};

class CarEffects : public engine::Behaviour {
 public:
  float slideSpeed = 3.0f;  // sideways m/s at which the tyres let go
  int maxSkidQuads = 600;   // the oldest marks give way to new ones

  float slip() const { return slip_; }        // sideways speed over the slide speed, 0 when gripping
  bool offRoad() const { return offRoad_; }   // wheels down beside the road
  int landings() const { return landings_; }  // thumps played
  std::size_t skidQuads() const { return skidCount_; }

  void start() override;
  void lateUpdate() override;

 private:
  engine::ParticleEffect* emitter(const char* name, glm::vec3 at, glm::vec4 from, glm::vec4 to);
  // start()'s steps, in this order.
  void addTyreSmoke(float wheelRadius);
  void addBodyEmitters(glm::vec3 bodySize);
  void addSounds();
  void addSkidMarks();
  void glowAfterDark(glm::vec3 bodySize);
  void addSkid(int wheel, const glm::vec3& at, const glm::vec3& side);
  bool beside(const glm::vec3& p) const;

  std::vector<engine::Handle<engine::ParticleEffect>> smoke_;
  engine::Handle<engine::ParticleEffect> dust_, sparks_, landingPuff_, wind_;
  engine::Handle<engine::AudioSource> squeal_, thump_;
  engine::Handle<LevelTrack> track_;  // the running level's, for what lies beside the road
  engine::Handle<MapRoads> roads_;    // or the open map's
  std::shared_ptr<engine::Mesh> skids_;
  std::vector<glm::vec3> lastMark_;
  std::vector<bool> marking_;
  std::size_t skidCount_ = 0, skidNext_ = 0;
  float slip_ = 0.0f, airTime_ = 0.0f, puffLeft_ = 0.0f;
  bool offRoad_ = false;
  int landings_ = 0;
};

}  // namespace game
