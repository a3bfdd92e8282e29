/*
 * Fills a 256 by 256 RGBA image from a per-pixel colour function chosen by name.
 * makeProceduralTexture picks the function, and paint runs it at each pixel centre and turns its
 * floats into bytes. The rough surfaces draw on fractal, which sums octaves of noise, which in
 * turn blends hashed grid values. Seeds are constants and no state is kept between paintings, so a
 * name gives the same pixels each time.
 */
#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {
namespace {

constexpr int kSize = 256;

// Unsigned arithmetic lets the products wrap without undefined behaviour. The low 24 bits, which a
// float holds exactly, are scaled to 0..1 with both ends included.
float hash(int x, int y, int seed) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}

// Value noise that wraps at `period` cells, so the texture tiles.
float noise(float x, float y, int period, int seed) {
  int xi = int(std::floor(x)), yi = int(std::floor(y));
  float fx = x - float(xi), fy = y - float(yi);
  auto at = [&](int a, int b) {
    // The second modulo handles negative cells: with period 8, cell 8 reads cell 0 and cell -1
    // reads cell 7.
    return hash(((a % period) + period) % period, ((b % period) + period) % period, seed);
  };
  // The smoothed weights have zero slope at cell borders, which hides creases along the grid; 0.25
  // becomes 0.156.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
  float bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
  return top + (bottom - top) * sy;
}

float fractal(float u, float v, int baseCells, int octaves, int seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // The cell count is both the frequency and the wrap period, so each octave tiles: base 8 gives
    // 8, 16, 32, 64.
    int cells = baseCells << o;
    sum += amp * noise(u * float(cells), v * float(cells), cells, seed + o);
    norm += amp;
    amp *= 0.5f;
  }
  // Four octaves weigh 0.9375 together; dividing by that keeps the result in 0..1.
  return sum / norm;
}

using Painter = std::function<void(float u, float v, float rgb[3])>;

void paint(TextureImage& img, const Painter& p) {
  img.width = img.height = kSize;
  // The loop below writes three channels only, so this fill is what makes alpha opaque.
  img.rgba.assign(std::size_t(kSize * kSize * 4), 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float rgb[3];
      // Sampling at centres means int(u * kSize) in the painters gives back exactly x, one hash
      // per pixel.
      p((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize, rgb);
      std::uint8_t* px = &img.rgba[std::size_t((y * kSize + x) * 4)];
      // Clamping comes first because converting an out-of-range float to a byte is undefined;
      // adding 0.5 rounds to nearest.
      for (int c = 0; c < 3; ++c) px[c] = std::uint8_t(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
}

void grey(float rgb[3], float g) { rgb[0] = rgb[1] = rgb[2] = g; }

}  // namespace

const std::vector<std::string>& proceduralTextureNames() {
  static const std::vector<std::string> names{"asphalt", "checker", "stripes", "arrows", "grid", "grass", "concrete"};
  return names;
}

bool makeProceduralTexture(const std::string& name, TextureImage& out) {
  // Cleared before the name is tested, so an unknown name leaves nothing of an earlier image.
  out = {};
  if (name == "asphalt") {
    paint(out, [](float u, float v, float rgb[3]) {
      float n = fractal(u, v, 8, 4, 1);
      float grit = hash(int(u * kSize), int(v * kSize), 7);
      grey(rgb, 0.42f + 0.22f * n + (grit > 0.93f ? 0.18f : 0.0f) - (grit < 0.04f ? 0.1f : 0.0f));
    });
  } else if (name == "checker") {
    paint(out, [](float u, float v, float rgb[3]) {
      // Eight squares is an even count, so colours still alternate across the tile's edge.
      bool odd = (int(u * 8) + int(v * 8)) % 2;
      grey(rgb, odd ? 0.12f : 0.95f);
    });
  } else if (name == "stripes") {
    // Kerb stripes: two bands per tile across v.
    paint(out, [](float, float v, float rgb[3]) {
      bool red = std::fmod(v * 2.0f, 1.0f) < 0.5f;
      if (red) {
        rgb[0] = 0.9f;
        rgb[1] = 0.12f;
        rgb[2] = 0.1f;
      } else
        grey(rgb, 0.96f);
    });
  } else if (name == "arrows") {
    // Chevrons pointing toward +v, for boost pads and direction signs.
    paint(out, [](float u, float v, float rgb[3]) {
      float x = std::abs(u - 0.5f) * 2.0f;
      // Along a band v falls as x grows, which puts the tip at the centre: a band starts at v =
      // 0.075 for x = 0 and at -0.075 for x = 0.5.
      float phase = std::fmod(v * 2.0f + x * 0.6f, 1.0f);
      bool on = phase > 0.15f && phase < 0.5f && x < 0.85f;
      if (on) {
        rgb[0] = 1.0f;
        rgb[1] = 0.85f;
        rgb[2] = 0.1f;
      } else
        grey(rgb, 0.15f);
    });
  } else if (name == "grid") {
    paint(out, [](float u, float v, float rgb[3]) {
      float fu = std::fmod(u * 4, 1.0f), fv = std::fmod(v * 4, 1.0f);
      // A cell is 64 pixels wide, so the 0.04 limit gives lines three pixels thick.
      bool line = fu < 0.04f || fv < 0.04f;
      grey(rgb, line ? 0.35f : 0.85f);
    });
  } else if (name == "grass") {
    paint(out, [](float u, float v, float rgb[3]) {
      float n = fractal(u, v, 4, 5, 3);
      float blade = hash(int(u * kSize), int(v * kSize), 9);
      rgb[0] = 0.25f + 0.15f * n;
      rgb[1] = 0.55f + 0.3f * n + 0.08f * blade;
      rgb[2] = 0.18f + 0.1f * n;
    });
  } else if (name == "concrete") {
    paint(out, [](float u, float v, float rgb[3]) {
      float n = fractal(u, v, 4, 5, 5);
      // The limit catches a single pixel column and row per half tile, at 0 and 128.
      bool seam = std::fmod(u * 2, 1.0f) < 0.01f || std::fmod(v * 2, 1.0f) < 0.01f;
      grey(rgb, (seam ? 0.55f : 0.72f) + 0.16f * (n - 0.5f));
    });
  } else {
    return false;
  }
  out.noise = name == "asphalt" || name == "grass" || name == "concrete";
  return true;
}

}  // namespace engine
