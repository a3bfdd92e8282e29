// Text measures and lays out like the font says, and fills cover the share
// of their rectangle they claim.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiPainter.h"

namespace engine {
namespace {

// Strings are measured and laid out with the regular DejaVu face, and the line widths, left edges
// and glyph quads that come back are checked against the box. A second group goes through the
// whole drawing path: a canvas with one label or image is painted, and its extent or area is read
// back from the painter's triangles. Expected values are relations between measurements or plain
// geometry, so no glyph width is written down. A label test is skipped where its system face is
// absent; the fill test has no such condition.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(UiPainter::kRegularFont)) GTEST_SKIP() << "DejaVu Sans is not installed";
    // A fatal failure here keeps the test body from running, so no test measures with a font that
    // failed to load.
    ASSERT_TRUE(font.load(UiPainter::kRegularFont, atlas));
  }
  UiAtlas atlas;
  Font font;
};

TEST_F(TextLayoutTest, WidthFollowsGlyphsAndSize) {
  EXPECT_GT(font.measure("WWWW", 20), font.measure("iiii", 20) * 2);
  EXPECT_NEAR(font.measure("Garage", 40), 2 * font.measure("Garage", 20), 0.01f * font.measure("Garage", 40));
  // A string with breaks is as wide as its widest line, not as the sum of its lines.
  EXPECT_FLOAT_EQ(font.measure("short\na much longer line", 20), font.measure("a much longer line", 20));
  EXPECT_FLOAT_EQ(font.measure("", 20), 0.0f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesInsideTheBox) {
  const std::string msg = "Watch a short video to double your coins for this race";
  Rect box{0, 0, 260, 300};
  TextLayout wrapped = layoutText(font, msg, 24, box, TextAlign::Left);
  ASSERT_GE(wrapped.lineWidths.size(), 3u);
  for (float w : wrapped.lineWidths) EXPECT_LE(w, box.w);
  // The last argument turns wrapping off, so the message stays one line although it is wider than
  // the box.
  TextLayout single = layoutText(font, msg, 24, box, TextAlign::Left, false);
  EXPECT_EQ(single.lineWidths.size(), 1u);
  EXPECT_EQ(layoutText(font, "one\ntwo", 24, box, TextAlign::Left).lineWidths.size(), 2u);
}

TEST_F(TextLayoutTest, AlignsEachLineAndCentresTheBlock) {
  Rect box{100, 50, 400, 80};
  struct Case {
    TextAlign align;
    float expectedLeft;  // as a function of the line width below
  };
  float w = font.measure("Level 12", 30);
  // The box spans x 100 to 500. A label 120 wide, say, would start at 100, 240 or 380.
  const Case cases[] = {{TextAlign::Left, 100}, {TextAlign::Center, 100 + (400 - w) / 2}, {TextAlign::Right, 500 - w}};
  for (const Case& c : cases) {
    TextLayout lay = layoutText(font, "Level 12", 30, box, c.align);
    ASSERT_EQ(lay.lineLeft.size(), 1u);
    EXPECT_NEAR(lay.lineLeft[0], c.expectedLeft, 0.01f);
    // The ink sits around the box's middle.
    float top = 0, bottom = 1e9f;
    // y grows upwards, so a quad's top is y + h. Starting top at 0 works because the box begins at
    // y 50.
    for (auto& g : lay.glyphs) {
      top = std::max(top, g.quad.y + g.quad.h);
      bottom = std::min(bottom, g.quad.y);
    }
    EXPECT_NEAR((top + bottom) / 2, box.y + box.h / 2, 30 * 0.25f);
  }
}

TEST_F(TextLayoutTest, BestFitShrinksALabelOntoOneLineInsteadOfBreakingAWord) {
  Rect box{0, 0, 120, 80};
  ASSERT_GT(font.measure("Sparrow", 34), box.w) << "the case needs a word wider than its box";
  // At a fixed size the word breaks inside itself.
  EXPECT_EQ(layoutText(font, "Sparrow", 34, box, TextAlign::Center).lineWidths.size(), 2u);

  TextLayout fit = layoutText(font, "Sparrow", 34, box, TextAlign::Center, true, 14);
  ASSERT_EQ(fit.lineWidths.size(), 1u);
  EXPECT_LE(fit.lineWidths[0], box.w);
  EXPECT_GT(fit.lineWidths[0], box.w * 0.95f) << "shrinks only as far as it must";
  EXPECT_LT(fit.size, 34.0f);
  // Glyph quads carry the distance field's padding beyond the ink.
  const float pad = 6.0f * fit.size / Font::kBakeSize;
  for (auto& g : fit.glyphs) EXPECT_LE(g.quad.x + g.quad.w, box.x + box.w + pad);

  // Text that fits keeps its size; text too long even at the minimum wraps at that minimum.
  EXPECT_FLOAT_EQ(layoutText(font, "Vireo", 34, box, TextAlign::Center, true, 14).size, 34.0f);
  TextLayout floor = layoutText(font, "a very long label for a tiny box", 34, box, TextAlign::Center, true, 14);
  EXPECT_FLOAT_EQ(floor.size, 14.0f);
  EXPECT_GT(floor.lineWidths.size(), 1u);
}

TEST(TextBestFit, PainterDrawsABestFitLabelInsideItsRectangle) {
  if (!std::filesystem::exists(UiPainter::kBoldFont)) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
  Runtime rt;
  UiPainter painter;
  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& o = rt.createObject("Label", &canvas.transform());
  o.addComponent<RectTransform>().at({0.5f, 0.5f}, {0, 0}, {130, 80});
  auto& t = o.addComponent<Text>();
  t.text = "Halcyon";
  t.fontSize = 34;
  t.bold = true;
  // Repaints on each call, so changes made to the label in between show up in the next bounds. The
  // result packs least x, greatest x, least y and greatest y, which makes w - z the height.
  auto inkBounds = [&] {
    painter.begin({2560, 1440});  // twice the reference size: sizes scale with the canvas
    painter.paintCanvas(*canvas.getComponent<Canvas>(), 0);
    float lo = 1e9f, hi = -1e9f, top = -1e9f, bottom = 1e9f;
    for (auto& v : painter.vertices()) {
      lo = std::min(lo, v.position.x);
      hi = std::max(hi, v.position.x);
      top = std::max(top, v.position.y);
      bottom = std::min(bottom, v.position.y);
    }
    return glm::vec4(lo, hi, bottom, top);
  };
  glm::vec4 fixed = inkBounds();
  t.bestFit = true;
  t.minFontSize = 12;
  glm::vec4 fitted = inkBounds();
  // The layout is 1280 wide and drawn at scale 2, so the centred label of 130 runs from 1150 to
  // 1410 in pixels.
  const float left = (1280 - 130) * 2 / 2.0f, right = left + 260;
  EXPECT_GT(fixed.w - fixed.z, 2 * 34 * 1.5f) << "without best fit the word wraps onto two lines";
  EXPECT_LT(fitted.w - fitted.z, 2 * 34 * 1.2f) << "with best fit it stays on one line";
  EXPECT_GE(fitted.x, left - 4);
  EXPECT_LE(fitted.y, right + 4);
}

// Takes the vertices three at a time and adds half the absolute cross product of two edges: (0,0),
// (4,0), (0,2) gives 4. The absolute value makes winding irrelevant, but overlapping triangles
// count twice, so the sum is the visible area only while a fill does not overlap itself. An empty
// vertex list gives 0.
double coveredArea(const UiPainter& p) {
  double area = 0;
  const auto& v = p.vertices();
  for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
    glm::vec2 a(v[i].position), b(v[i + 1].position), c(v[i + 2].position);
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return area;
}

TEST(ImageFill, CoversTheClaimedShareOfItsRectangle) {
  struct Case {
    FillMethod method;
    float amount;
    bool fromEnd;
    double share;
  };
  // None must ignore its amount of 0.3. The radial shares are of area, not of true angle: on a 400
  // by 200 rectangle a 45 degree wedge from an axis would cover 5000 or 15000, while 0.125 must
  // cover 10000.
  const Case cases[] = {
      {FillMethod::None, 0.3f, false, 1.0},          {FillMethod::Horizontal, 0.25f, false, 0.25},
      {FillMethod::Horizontal, 0.25f, true, 0.25},   {FillMethod::Vertical, 0.6f, false, 0.6},
      {FillMethod::Radial360, 0.125f, false, 0.125}, {FillMethod::Radial360, 0.5f, true, 0.5},
      {FillMethod::Radial360, 0.875f, false, 0.875}, {FillMethod::Radial360, 0.0f, false, 0.0},
  };
  Runtime rt;
  UiPainter painter;
  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& o = rt.createObject("Bar", &canvas.transform());
  o.addComponent<RectTransform>().at({0.5f, 0.5f}, {0, 0}, {400, 200});
  auto& img = o.addComponent<Image>();
  for (const Case& c : cases) {
    img.fillMethod = c.method;
    img.fillAmount = c.amount;
    img.fillFromEnd = c.fromEnd;
    painter.begin({1280, 720});
    painter.paintCanvas(*canvas.getComponent<Canvas>(), 0);
    EXPECT_NEAR(coveredArea(painter), c.share * 400 * 200, 1.0) << int(c.method) << " " << c.amount;
  }
  // A horizontal fill from the end keeps the right edge.
  img.fillMethod = FillMethod::Horizontal;
  img.fillAmount = 0.25f;
  img.fillFromEnd = true;
  painter.begin({1280, 720});
  painter.paintCanvas(*canvas.getComponent<Canvas>(), 0);
  float maxX = 0;
  for (auto& v : painter.vertices()) maxX = std::max(maxX, v.position.x);
  // The image spans x 440 to 840; a quarter filled from the start would end at 540.
  EXPECT_FLOAT_EQ(maxX, 840.0f);
}

}  // namespace
}  // namespace engine
