// Frame time of the renderer at 1280x720 offscreen: a 3D scene of about 50k
// triangles under 200 UI widgets, and the UI alone. Prints median and p99;
// nothing is asserted. Needs a GL context (SDL_VIDEODRIVER=offscreen works).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Runtime.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

// Fills the runtime with a camera, a sun, a ground plane and as many props as the triangle budget
// takes.
void build3d(Runtime& rt) {
  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().localPosition = {0, 12, -30};
  cam.transform().setLocalEulerDegrees({20, 0, 0});
  GameObject& sun = rt.createObject("Sun");
  sun.addComponent<DirectionalLight>();
  sun.transform().setLocalEulerDegrees({50, 30, 0});
  Material road;
  road.texture = "asphalt";
  rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(400, 400), road);
  // Road pieces, loops and props: about 50k triangles in all.
  MeshRef strip = makeRoadStrip({40, 10, 60, 5, 5, 4, 0.4f, 64});
  MeshRef loop = makeLoop(12, 8, 9, 128);
  MeshRef cyl = makeCylinder(0.6f, 3, 32);
  MeshRef box = makeBox({2, 2, 2});
  long tris = 0;
  // The budget ends the loop, not a prop count, so each mesh must have triangles. The last prop
  // may overshoot 50,000, and the ground is not counted.
  for (int i = 0; tris < 50000; ++i) {
    GameObject& o = rt.createObject("Prop");
    // Tests run in order, so 30 is a loop although 3 divides it too. For 0 to 9 the result is
    // loop, cylinder, box, strip, box, cylinder, strip, cylinder, box, strip.
    MeshRef m = i % 10 == 0 ? loop : i % 3 == 0 ? strip : i % 2 ? cyl : box;
    Material mat;
    mat.color = {0.3f + 0.07f * float(i % 10), 0.5f, 0.8f - 0.05f * float(i % 10)};
    o.addComponent<MeshRenderer>(m, mat);
    // Rows of twelve, 14 apart across and 16 apart in depth: prop 13 lands at x = -70, z = 16.
    o.transform().localPosition = {float((i % 12) - 6) * 14.0f, 0, float(i / 12) * 16.0f};
    tris += long(m->triangleCount());
  }
  std::printf("3D scene: %ld triangles\n", tris);
}

void buildUi(Runtime& rt) {
  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  const char* sprites[] = {"rounded", "star", "coin", "lock", "gear", "pill", "trophy", "play"};
  for (int i = 0; i < 200; ++i) {
    GameObject& o = rt.createObject("W", &canvas.transform());
    // Twenty columns by ten rows. Widget 199 sits at (1218, 652), so the grid spreads over the
    // 1280x720 picture, and the 62 by 68 pitch keeps the 56-wide cells from overlapping.
    o.addComponent<RectTransform>().at({0, 0}, {40.0f + float(i % 20) * 62.0f, 40.0f + float(i / 20) * 68.0f},
                                       {56, 56});
    // One widget in four is text, which gives 50 texts and 150 images.
    if (i % 4 == 3) {
      auto& t = o.addComponent<Text>();
      t.text = "Lv " + std::to_string(i);
      t.fontSize = 20;
    } else {
      auto& img = o.addComponent<Image>();
      img.sprite = sprites[i % 8];
      img.color = {0.9f, 0.7f, 0.3f, 0.9f};
      if (i % 7 == 0) o.addComponent<Button>();
    }
  }
}

// Each call builds its own runtime and renderer, so the two scenes share no objects. A GL context
// must already be current.
void measure(const char* name, bool with3d) {
  Runtime rt;
  // The level loop below dereferences this service, so it has to be registered first.
  rt.setService(std::make_shared<QualitySettings>());
  GlRenderer renderer(rt);
  if (with3d) build3d(rt);
  buildUi(rt);
  // The only tick: nothing moves afterwards, and the timed frames all draw the same scene.
  rt.tick();
  std::vector<std::uint8_t> pixels;
  renderer.renderToImage(rt, {1280, 720}, pixels);  // warm-up: uploads
  for (int level : {1, 3, 5}) {
    rt.service<QualitySettings>()->setLevel(level);
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      renderer.drawFrame(rt, 0, {1280, 720});
      // Waits until the GPU is done; without it the clock would mostly measure how fast commands
      // are queued.
      glFinish();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The picks below are positions in sorted order. With 60 samples the median is entry 30 and
    // p99 is entry 59, which is the slowest frame.
    std::sort(ms.begin(), ms.end());
    std::printf("%-22s quality %d: median %7.2f ms  p99 %7.2f ms  (%d draw calls, %ld triangles)\n", name, level,
                ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], renderer.stats().drawCalls,
                renderer.stats().triangles);
  }
}

}  // namespace

int main() {
  // The final 0 keeps a driver already set in the environment. It must run before the window
  // opens, when SDL reads it.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Declared here so that the window, and the GL context with it, outlives the renderers made
  // inside measure().
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(1280, 720))) {
    std::fprintf(stderr, "bench_render: %s\n", window.error().c_str());
    return 1;
  }
  std::printf("%s\n", window.glDescription().c_str());
  measure("3D + 200 widgets", true);
  measure("UI only (200 widgets)", false);
  return 0;
}
