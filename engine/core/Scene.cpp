/*
 * Keeps a scene's identity and maps scene names to builders and build positions, using one list
 * for all registered scenes and another for those in the build.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
// Defined here because freeing the owned objects needs the full GameObject type, which the header
// only declares.
Scene::~Scene() = default;

void SceneRegistry::add(std::string name, SceneBuilder builder, bool inBuild) {
  // Must copy the name before the next line moves it away.
  if (inBuild) buildList_.push_back(name);
  entries_.push_back({std::move(name), std::move(builder)});
}

const SceneBuilder* SceneRegistry::builder(std::string_view name) const {
  for (auto& e : entries_)
    if (e.name == name) return &e.builder;
  return nullptr;
}

std::optional<std::string> SceneRegistry::nameAt(int position) const {
  if (position < 0 || position >= int(buildList_.size())) return std::nullopt;
  return buildList_[position];
}

int SceneRegistry::positionOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return int(i);
  return -1;
}

std::vector<std::string> SceneRegistry::names() const {
  std::vector<std::string> out;
  for (auto& e : entries_) out.push_back(e.name);
  return out;
}

}  // namespace engine
