// For manager operations whose behaviour is not built yet: they change nothing
// and say so once in the log, so a walk through the game shows what is missing
// without flooding the log every frame.
#pragma once
#include <string_view>

namespace game {
void notYetWired(std::string_view manager, std::string_view operation);
}
