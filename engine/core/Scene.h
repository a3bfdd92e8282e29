// A loaded scene: a name, its build position and the objects it owns. The
// Runtime keeps the active scene and one "survivors" scene for objects that
// outlive scene changes. Builders fill scenes; they are registered in a
// SceneRegistry with the build list.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Runtime;

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  friend class Runtime;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

using SceneBuilder = std::function<void(Runtime&)>;

class SceneRegistry {
 public:
  // Scenes added with inBuild take the next build position, in order of adding.
  void add(std::string name, SceneBuilder builder, bool inBuild = true);
  const SceneBuilder* builder(std::string_view name) const;
  std::optional<std::string> nameAt(int position) const;
  int positionOf(std::string_view name) const;  // -1 when not in the build list
  const std::vector<std::string>& buildList() const { return buildList_; }
  std::vector<std::string> names() const;

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<Entry> entries_;
  std::vector<std::string> buildList_;
};

}  // namespace engine
