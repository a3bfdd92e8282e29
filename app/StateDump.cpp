/*
 * Gathers a snapshot of a running game into one JSON object and writes it as text to a file or
 * standard output. stateDump reads the runtime's clock, services, scene objects and key store,
 * leaving the audio, active camera, yaw and car details to the small helpers above it. Whatever is
 * absent becomes null, "none", an empty value or a left-out key, so a dump can be taken from a run
 * without sound, camera or store. writeStateDump calls stateDump first and then picks the target.
 */
#include "app/StateDump.h"

#include <iostream>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/io/FileWrite.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/store/PrefStore.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarVisual.h"
#include "game/flow/LoadingScript.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"

namespace app {

namespace {

// Heading about the vertical axis, from where the rotation sends local +Z: 0 faces +Z, 90 faces
// +X, and the result lies within -180 to 180. With f = (1, 0, 0), atan2(1, 0) gives 90.
float yawDegrees(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}

// The camera whose picture is on top: the enabled one of highest depth (the last of equals).
const engine::Camera* activeCamera(const engine::Runtime& rt) {
  // Stays null when no camera is enabled, which stateDump turns into a JSON null.
  const engine::Camera* best = nullptr;
  for (auto* c : rt.findObjectsOfType<engine::Camera>())
    if (c->enabled && (!best || c->depth >= best->depth)) best = c;
  return best;
}

// Works without an audio device too: the name is then "none" and paused is false, while the
// sources are still listed.
nlohmann::json audioState(const engine::Runtime& rt) {
  nlohmann::json a;
  const auto* device = rt.service<engine::AudioDevice>();
  a["device"] = device ? device->name() : "none";
  a["paused"] = device && device->paused();
  nlohmann::json playing = nlohmann::json::array();
  // Null until a source qualifies as music; the is_null test below then keeps the first match, so
  // later ones appear only under "playing".
  nlohmann::json music = nullptr;
  for (auto* s : rt.findObjectsOfType<engine::AudioSource>()) {
    if (!s->isPlaying()) continue;
    nlohmann::json p = {{"object", s->gameObject().name()},
                        {"clip", s->clip ? s->clip->name : ""},
                        {"volume", s->volume()},
                        {"mute", s->mute()},
                        {"loop", s->loop}};
    // The music is a looping source of one of the music clips (a car's engine loops too).
    if (s->loop && s->clip && s->clip->name.find("Music") != std::string::npos && music.is_null()) music = p;
    // The move has to come after the copy into music, since it empties p.
    playing.push_back(std::move(p));
  }
  a["music"] = std::move(music);
  a["playing"] = std::move(playing);
  return a;
}

// Gives "#RRGGBB". Clamping keeps each channel to two digits, so the text fits the buffer's 8
// bytes with its terminator. For example (1, 0.5, 0) gives 255, 128 and 0, hence "#FF8000".
std::string hexColour(const glm::vec3& c) {
  char buf[8];
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

// What a car is driving with and how it is painted, for a dumped object that is a car.
void addCarState(nlohmann::json& out, const engine::GameObject& o) {
  if (const auto* cc = o.getComponent<engine::CarController>())
    out["car"] = {{"maxSpeedKmh", cc->maxSpeedKmh},
                  {"boostMaxSpeedKmh", cc->boostMaxSpeedKmh},
                  {"engineTorque", cc->engineTorque},
                  {"speedKmh", cc->speedKmh()}};
  // Each link may be missing, so null is carried down the chain; without a mesh, or with a paint
  // index outside its materials, "paint" is left out.
  const auto* vis = o.getComponent<engine::CarVisual>();
  const engine::GameObject* body = vis ? vis->body.get() : nullptr;
  const auto* mesh = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
  if (mesh && vis->paintMaterialIndex >= 0 && std::size_t(vis->paintMaterialIndex) < mesh->materials.size())
    out["paint"] = hexColour(mesh->materials[std::size_t(vis->paintMaterialIndex)].color);
}

}  // namespace

nlohmann::json stateDump(const engine::Runtime& rt, const std::vector<std::string>& objects) {
  nlohmann::json j;
  j["activeScene"] = rt.activeSceneName();
  j["timeScale"] = rt.time().timeScale;
  j["time"] = rt.time().time;
  j["unscaledTime"] = rt.time().unscaledTime;
  j["frames"] = rt.time().frameCount;
  const auto* quality = rt.service<engine::QualitySettings>();
  // Null tells a run without quality settings from one at level 0.
  j["qualityLevel"] = quality ? nlohmann::json(quality->level()) : nlohmann::json(nullptr);
  j["audio"] = audioState(rt);
  j["Loading_Index"] = game::LoadingScript::Loading_Index;
  const engine::Camera* cam = activeCamera(rt);
  j["activeCamera"] = cam ? nlohmann::json(cam->gameObject().name()) : nlohmann::json(nullptr);
  // "objects" exists only when names were asked for; a name given twice still yields one entry.
  if (!objects.empty()) {
    nlohmann::json objs = nlohmann::json::object();
    for (const std::string& name : objects) {
      // Inactive objects are found as well, so "active" below can be false, and null means no such
      // object.
      const engine::GameObject* o = rt.findIncludingInactive(name);
      if (!o) {
        objs[name] = nullptr;
        continue;
      }
      glm::vec3 p = o->transform().position();
      objs[name] = {{"position", {p.x, p.y, p.z}},
                    {"yaw", yawDegrees(o->transform().rotation())},
                    {"active", o->activeInHierarchy()}};
      // Must follow the assignment above, which replaces the whole entry and would wipe the car's
      // keys.
      addCarState(objs[name], *o);
    }
    j["objects"] = std::move(objs);
  }
  nlohmann::json keys = nlohmann::json::object();
  // Without a store, "keys" is still written, as an empty object.
  if (const engine::PrefStore* st = rt.store()) {
    for (auto& [name, v] : st->all()) {
      switch (v.type) {
        case engine::PrefType::Int: keys[name] = {{"type", "int"}, {"value", v.i}}; break;
        case engine::PrefType::Float: keys[name] = {{"type", "float"}, {"value", v.f}}; break;
        case engine::PrefType::String: keys[name] = {{"type", "string"}, {"value", v.s}}; break;
      }
    }
  }
  j["keys"] = std::move(keys);
  // "level" appears only while a gameplay controller exists. Its track name and sky fall back to
  // empty text, and its unlock value to 0 without a store.
  if (const game::GamePlayController* gp = game::GamePlayController::instance()) {
    const engine::PrefStore* st = rt.store();
    const std::string unlockKey = gp->stuntMode() ? "Unlock1" : "Unlock";
    const auto* track = rt.findObjectOfType<game::LevelTrack>();
    const auto* look = rt.service<engine::RenderSettings>();
    // "starsWritten" stays null until the result is shown, so a reader can tell no result yet from
    // a result of zero stars.
    j["level"] = {{"mode", gp->stuntMode() ? "stunt" : "gt"},
                  {"name", track ? track->built.name : ""},
                  {"sky", look ? engine::RenderSettings::sky(look->skyIndex).name : ""},
                  {"levelIndex", gp->levelIndex()},
                  {"runTime", gp->timer},
                  {"coinsPicked", gp->run.coinCollector},
                  {"coinReward", gp->run.coins},
                  {"resultShown", gp->resultShown()},
                  {"starsWritten", gp->resultShown() ? nlohmann::json(gp->levelStar) : nlohmann::json()},
                  {"unlockKey", unlockKey},
                  {"unlock", st ? st->getInt(unlockKey) : 0}};
  }
  return j;
}

bool writeStateDump(const engine::Runtime& rt, const std::string& target, const std::vector<std::string>& objects) {
  std::string text = stateDump(rt, objects).dump(2);
  text += '\n';
  if (target == "-") {
    // Flushing first makes a failed write show in the stream state tested next, rather than after
    // true has been returned.
    std::cout << text << std::flush;
    if (std::cout) return true;
    engine::logError("state dump: cannot write to standard output");
    return false;
  }
  // The returned text is the reason for failure; empty means the file was written.
  if (const std::string error = engine::writeWholeFile(target, text); !error.empty()) {
    engine::logError("state dump: cannot write \"", target, "\": ", error);
    return false;
  }
  return true;
}

}  // namespace app
