// Writes a whole output file (state dumps, screenshots) and reports the truth: a failed write or
// close is an error naming the file, and the partial file is removed. A free function used by the
// runners and the renderer; it does not choose where files go or make folders.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Creates or truncates `path` and writes `bytes` to it. Returns empty on success, else why not
// (the file is removed again if it is a regular file holding a partial write).
std::string writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace engine

namespace engine {

// Replaces `path` with `bytes` so that a crash or a full disk leaves either the old file or
// the new one, never half of each: written to a temporary file beside it, flushed, renamed over
// it. A symbolic link is followed (its target is replaced, the link stays). Empty on success,
// else why not; the temporary file is removed again.
std::string replaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace engine
