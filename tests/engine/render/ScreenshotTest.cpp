// Draws a small known scene (lit shapes under a sky, shadows, UI image, sprite,
// fill and text) offscreen and compares it with tests/data/render_reference.png.
// Mesa's software renderer gives the same bytes run after run; the tolerance
// covers other Mesa versions. STUNTLINE_UPDATE_REFERENCE=1 rewrites the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <glm/gtc/quaternion.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "engine/core/Runtime.h"
#include "engine/io/PngWrite.h"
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
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

// The test builds one fixed scene through the engine's own objects, ticks the runtime once and
// draws the result into a memory buffer. That buffer then takes one of two ways: it replaces the
// reference file, or it is compared with it channel by channel. The scene, the picture size and
// the quality level together decide the pixels, so a change to one of them calls for a new
// reference. The path points into the source tree, so a rewrite changes the file that later runs
// are held to.
const std::filesystem::path kReference =
    std::filesystem::path(STUNTLINE_SOURCE_DIR) / "tests/data/render_reference.png";

// The RectTransform goes on before the caller adds an Image, Text or Button. Offsets in this scene
// point inward from the anchored edge: anchor 1 goes with a negative offset, as in the timer's
// {-90, -90}, and anchor 0 with a positive one.
GameObject& uiObject(Runtime& rt, const char* name, Transform& parent, glm::vec2 anchor, glm::vec2 pos,
                     glm::vec2 size) {
  GameObject& o = rt.createObject(name, &parent);
  o.addComponent<RectTransform>().at(anchor, pos, size);
  return o;
}

void buildTestScene(Runtime& rt) {
  // The RenderSettings service has to be in the runtime by now, as the pointer is used unchecked.
  rt.service<RenderSettings>()->useSky(1);
  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>().fieldOfView = 55;
  cam.transform().localPosition = {0, 5, -11};
  // The view line drops 4.5 over 11 units, so from {0, 5, -11} it passes 0.5 above the origin.
  cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -4.5f, 11)), {0, 1, 0});
  GameObject& sun = rt.createObject("Sun");
  sun.addComponent<DirectionalLight>().intensity = 1.1f;
  // Light falls toward -x and +z, away from the camera: a point 1.6 up throws its shadow 0.8 to
  // the left and 0.96 further back.
  sun.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(-0.5f, -1.0f, 0.6f)), {0, 1, 0});

  Material ground;
  ground.color = {0.8f, 0.8f, 0.85f};
  ground.texture = "checker";
  ground.textureScale = {0.25f, 0.25f};
  rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(60, 60), ground);
  const glm::vec3 colours[3] = {{0.9f, 0.25f, 0.2f}, {0.2f, 0.6f, 0.95f}, {0.95f, 0.8f, 0.2f}};
  for (int i = 0; i < 3; ++i) {
    GameObject& box = rt.createObject("Box");
    Material m;
    m.color = colours[i];
    box.addComponent<MeshRenderer>(makeBox({1.6f, 1.6f, 1.6f}), m);
    // The boxes stand at x -3, 0 and 3, turned 0, 25 and 50 degrees; 0.8 is half their height,
    // which rests them on the ground.
    box.transform().localPosition = {-3.0f + 3.0f * float(i), 0.8f, 1.0f};
    box.transform().setLocalEulerDegrees({0, 25.0f * float(i), 0});
  }
  GameObject& ramp = rt.createObject("Ramp");
  Material arrows;
  arrows.texture = "arrows";
  ramp.addComponent<MeshRenderer>(makeWedge({3, 1.2f, 4}), arrows);
  ramp.transform().localPosition = {0, 0, 5};
  GameObject& glassBox = rt.createObject("Glass");
  Material glass;
  glass.color = {0.4f, 1.0f, 0.5f};
  glass.alpha = 0.5f;
  glassBox.addComponent<MeshRenderer>(makeCylinder(0.8f, 2.5f), glass);
  glassBox.transform().localPosition = {3.5f, 1.25f, 5};
  GameObject& hidden = rt.createObject("Hidden");
  // Around the origin this cube would reach 15 units each way, enclosing the camera and the
  // shapes, so drawing it by mistake could not go unnoticed.
  hidden.addComponent<MeshRenderer>(makeBox({30, 30, 30}), Material{});
  hidden.setActive(false);

  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& panel = uiObject(rt, "Panel", canvas.transform(), {0, 1}, {210, -70}, {380, 110});
  auto& img = panel.addComponent<Image>();
  img.sprite = "rounded";
  img.color = {0.05f, 0.07f, 0.12f, 0.75f};
  GameObject& title = uiObject(rt, "Title", panel.transform(), {0.5f, 0.5f}, {35, 0}, {310, 100});
  auto& text = title.addComponent<Text>();
  text.text = "Stuntline 42";
  text.fontSize = 40;
  text.bold = true;
  text.color = {1.0f, 0.75f, 0.2f, 1};
  GameObject& star = uiObject(rt, "Star", panel.transform(), {0, 0.5f}, {55, 0}, {70, 70});
  auto& starImg = star.addComponent<Image>();
  starImg.sprite = "star";
  starImg.color = {1.0f, 0.85f, 0.2f, 1};
  GameObject& timer = uiObject(rt, "Timer", canvas.transform(), {1, 1}, {-90, -90}, {120, 120});
  auto& ring = timer.addComponent<Image>();
  ring.sprite = "circle";
  ring.fillMethod = FillMethod::Radial360;
  // 0.7 of a full turn is 252 degrees.
  ring.fillAmount = 0.7f;
  ring.color = {0.3f, 0.9f, 0.4f, 0.9f};
  GameObject& button = uiObject(rt, "Button", canvas.transform(), {0.5f, 0}, {0, 70}, {300, 80});
  auto& bimg = button.addComponent<Image>();
  bimg.sprite = "pill";
  bimg.color = {0.2f, 0.55f, 1.0f, 1};
  auto& b = button.addComponent<Button>();
  b.interactable = false;  // shows the disabled look
  GameObject& label = uiObject(rt, "Label", button.transform(), {0.5f, 0.5f}, {0, 0}, {300, 80});
  auto& lt = label.addComponent<Text>();
  lt.text = "PLAY";
  lt.fontSize = 36;
  lt.bold = true;
}

// The mean shows a slight shift over the whole picture, the share a small patch that is far off
// and would vanish in the mean.
struct Diff {
  double meanAbs = 0;
  double badShare = 0;  // pixels where a channel is off by more than 24
};

// Both buffers must hold four bytes for each pixel, and pixels must be above zero because both
// results divide by it. Alpha is left out. A single pixel off by 30, 0 and 0 gives a mean of 10
// and a share of 1.
Diff compare(const std::vector<std::uint8_t>& a, const unsigned char* b, std::size_t pixels) {
  Diff d;
  std::size_t bad = 0;
  double sum = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int e = std::abs(int(a[i * 4 + std::size_t(c)]) - int(b[i * 4 + std::size_t(c)]));
      sum += e;
      worst = std::max(worst, e);
    }
    // A pixel counts once, by its worst channel, however many channels are off.
    if (worst > 24) ++bad;
  }
  d.meanAbs = sum / double(pixels * 3);
  d.badShare = double(bad) / double(pixels);
  return d;
}

TEST(Screenshot, KnownSceneMatchesTheReferenceImage) {
  // The reference was made with Mesa's software renderer and no display.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The last argument 0 keeps a value already set in the environment. Both variables must be in
  // place before the window opens.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Declared before the renderer, so it is destroyed after it and the GL context outlives the
  // renderer. Its 64 by 64 size does not limit the picture.
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(64, 64)))
    GTEST_SKIP() << "no OpenGL 3.3 context here: " << window.error();

  Runtime rt;
  rt.setService(std::make_shared<QualitySettings>());
  // The top level draws at full scale with shadows and the edge filter, so the reference covers
  // those too.
  rt.service<QualitySettings>()->setLevel(5);
  GlRenderer renderer(rt);
  ASSERT_TRUE(renderer.ok());
  buildTestScene(rt);
  rt.tick();

  const glm::ivec2 size{480, 270};
  std::vector<std::uint8_t> pixels;
  ASSERT_TRUE(renderer.renderToImage(rt, size, pixels));
  // The inactive giant box must not be drawn: the frame stays a handful of calls.
  EXPECT_LT(renderer.stats().drawCalls, 30);

  const char* update = std::getenv("STUNTLINE_UPDATE_REFERENCE");
  // Unset, empty and "0" all mean compare; other values, even "false", rewrite the file.
  if (update && *update && std::string(update) != "0") {
    ASSERT_TRUE(writePng(kReference.string(), size, pixels));
    // A rewriting run ends as skipped, not passed, since nothing was compared.
    GTEST_SKIP() << "reference rewritten: " << kReference;
  }
  int w = 0, h = 0, n = 0;
  // The 4 asks for RGBA whatever the file stores, matching the layout compare() steps through.
  unsigned char* ref = stbi_load(kReference.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(ref, nullptr) << "missing " << kReference << "; make it with STUNTLINE_UPDATE_REFERENCE=1";
  // This has to come before compare(), which trusts the pixel count and checks no bounds.
  ASSERT_EQ(glm::ivec2(w, h), size);
  Diff d = compare(pixels, ref, std::size_t(w * h));
  stbi_image_free(ref);
  // Either limit alone fails the test. Of 129600 pixels, 648 may be off by more than 24; the 649th
  // is too many.
  if (d.meanAbs > 1.0 || d.badShare > 0.005) {
    auto out = std::filesystem::temp_directory_path() / "render_actual.png";
    writePng(out.string(), size, pixels);
    ADD_FAILURE() << "render differs from the reference: mean " << d.meanAbs << ", " << d.badShare * 100
                  << "% pixels off; this run's picture is " << out;
  }
}

}  // namespace
}  // namespace engine
