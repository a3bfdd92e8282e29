// What a level scene shows instead of an empty screen when it refuses to build
// (the save names a level or car it does not have): the reason, and "BACK" to
// the level selection of its mode. Built by the level scene builder after
// Runtime::refuseScene; a headless run still fails on the refusal.
#pragma once
#include <string>
#include <string_view>

namespace engine {
class Runtime;
}

namespace game {

void buildRefusedNotice(engine::Runtime& rt, std::string_view backScene, const std::string& why);

}  // namespace game
