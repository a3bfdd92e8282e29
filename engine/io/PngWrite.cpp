#include "engine/io/PngWrite.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"
#include "engine/io/FileWrite.h"

namespace engine {

bool writePng(const std::string& path, glm::ivec2 size, const std::vector<std::uint8_t>& rgba) {
  // Encoded in memory and written here: stb's own file writer ignores a failed write or close.
  std::string png;
  const auto append = [](void* out, void* data, int n) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), std::size_t(n));
  };
  if (!stbi_write_png_to_func(append, &png, size.x, size.y, 4, rgba.data(), size.x * 4)) {
    logError("screenshot: cannot encode \"", path, "\"");
    return false;
  }
  if (const std::string error = writeWholeFile(path, png); !error.empty()) {
    logError("screenshot: cannot write \"", path, "\": ", error);
    return false;
  }
  return true;
}

}  // namespace engine
