// The folder the running program's file is in, so data installed beside it can be
// found wherever the whole tree was copied to.
#pragma once
#include <filesystem>

namespace engine {

// Empty when the system cannot tell.
std::filesystem::path executableDir();

}  // namespace engine
