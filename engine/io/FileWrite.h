// Writes a whole output file (state dumps, screenshots) and reports the truth: a failed write or
// close is an error naming the file, and the partial file is removed. A free function used by the
// runners and the renderer; it does not choose where files go or make folders.
#pragma once
#include <string>
#include <string_view>

namespace engine {

// Creates or truncates `path` and writes `bytes` to it. Returns empty on success, else why not
// (the file is removed again if it is a regular file holding a partial write).
std::string writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace engine
