#include "engine/platform/BasePath.h"

#include <SDL.h>

namespace engine {

std::filesystem::path executableDir() {
  // Works before SDL_Init; the string is ours to free.
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::filesystem::path dir(base);
  SDL_free(base);
  return dir;
}

}  // namespace engine
