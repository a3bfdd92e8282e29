// Build step: bakes the shipped faces' glyphs into OUTDIR/<face>.glyphs, so a fresh
// save's first frame reads them instead of baking. Usage: glyph_bake OUTDIR FONT.ttf...
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: glyph_bake OUTDIR FONT.ttf...\n");
    return 2;
  }
  engine::setLogLevel(engine::LogLevel::Warn);
  for (int i = 2; i < argc; ++i)
    if (!engine::Font::bakeInto(argv[i], argv[1])) return 1;
  return 0;
}
