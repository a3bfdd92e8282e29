// Paint: colour text both ways, the garage model taking and keeping its
// stored colour, the picker and its hex field saving every change for the
// shown car, the sections, and the driven car carrying the colour.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextEditing.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarMeshes.h"
#include "engine/vehicle/CarVisual.h"
#include "game/garage/CarPaint.h"
#include "game/garage/ColorPicker.h"
#include "game/garage/GarageCars.h"
#include "game/garage/MainMenuController.h"
#include "game/garage/PaintColor.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// The caller's extra settings run last, so they can override these. Everything is captured by
// value because the returned options call the function after this one has returned.
HarnessOptions player(std::function<void(game::Prefs)> more = {}) {
  return {"Main", {}, [=](game::Prefs p) {
            p.set(keys::Score, 0);
            p.set(keys::earn, 500);
            p.set(keys::TutStates, 16);
            for (int i = 1; i <= 9; ++i) p.set(keys::UnlockVehical(i), 1);
            if (more) more(p);
          }};
}

// Goes through the menu controller's instance, so the scene must have run its first frames. The
// reference points into that scene and must not outlive the harness.
engine::MeshRenderer& bodyOf(Harness&, int car) {
  auto& list = game::MainMenuController::instance()->vehicalList;
  auto* vis = list[std::size_t(car)].get()->getComponent<engine::CarVisual>();
  return *vis->body.get()->getComponent<engine::MeshRenderer>();
}

// The paint is not in the same material slot on every car, so the slot comes from the car's spec.
glm::vec3 paintOf(Harness& h, int car) {
  return bodyOf(h, car)
      .materials[std::size_t(game::garageCars(h.rt()).cars[std::size_t(car)].paintMaterialIndex)]
      .color;
}

game::ColorPickerControl& picker(Harness& h, int car) {
  return *h.findAny("colorPickerList" + std::to_string(car))->getComponent<game::ColorPickerControl>();
}

engine::InputField& hexField(Harness& h, int car) {
  return *h.findAny("HexField" + std::to_string(car))->getComponent<engine::InputField>();
}

// Selecting everything first makes the insertion replace the old text instead of adding to it.
// Ending the edit is what hands the text to the paint code.
void typeInto(engine::InputField& f, std::string_view text) {
  f.selectAll();
  engine::textedit::insert(f, text);
  f.endEdit();
}

// Car 0 is already shown when the garage opens, so only the others need their strip button. The
// car must be chosen before the upgrade panel opens, because picker and hex field exist per car.
void openUpgrades(Harness& h, int car) {
  h.frames(2);
  h.press("Play");
  if (car) h.press("CarButton" + std::to_string(car));
  h.frames(1);
  h.press("Upgrade");
  h.frames(1);
}

// The tolerance is smaller than one step of a colour byte (1/255 is about 0.0039), so a value off
// by one still fails.
void expectColour(glm::vec3 got, glm::vec3 want) {
  EXPECT_NEAR(got.r, want.r, 1e-3f);
  EXPECT_NEAR(got.g, want.g, 1e-3f);
  EXPECT_NEAR(got.b, want.b, 1e-3f);
}
}  // namespace

TEST(PaintColor, TextBothWays) {
  EXPECT_EQ(game::colorToHex({1, 0, 0, 1}), "#FF0000");
  EXPECT_EQ(game::colorToHex({0.5f, 0.5f, 0.5f, 0.5f}, true), "#80808080");  // 127.5 goes to the even 128
  EXPECT_EQ(game::colorToHex({0, 0, 2.0f, -1}, true), "#0000FF00");          // out of range clamps
  EXPECT_EQ(game::colorToHex({0.2f, 0.4f, 0.6f, 1}), "#336699");

  struct Typed {
    const char* text;
    bool ok;
    std::array<uint8_t, 4> rgba;
  };
  // Short forms double each digit, so the 8 in #0F08 becomes 0x88, which is 136. One leading # is
  // optional, and a missing alpha means 255. Every character after the # must be a hex digit, so a
  // trailing newline or a second # rejects the whole text.
  const Typed typed[] = {
      {"0f0", true, {0, 255, 0, 255}},
      {"#0F08", true, {0, 255, 0, 136}},
      {"#00ff35", true, {0, 255, 53, 255}},
      {"11223344", true, {0x11, 0x22, 0x33, 0x44}},
      {"#abc1234", true, {0xAA, 0xBB, 0xCC, 255}},  // seven digits: the short rule, first three
      {"12345", false, {}},
      {"#12", false, {}},
      {"##fff", false, {}},
      {"fff\n", false, {}},
      {"", false, {}},
      {"#GGGGGG", false, {}},
      {"#123456789", false, {}},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    auto c = game::hexToColor(t.text);
    // Stops here on a mismatch, so that the value is never read from an empty result below.
    ASSERT_EQ(c.has_value(), t.ok);
    if (t.ok) {
      EXPECT_EQ(*c, t.rgba);
    }
  }
  EXPECT_FALSE(game::hexToColor(std::string(10000, 'f')));

  // Stored text: "#" is required, 3, 4, 6 or 8 digits.
  EXPECT_TRUE(game::readPaintColor("#F00"));
  EXPECT_TRUE(game::readPaintColor("#FF000080"));
  EXPECT_FALSE(game::readPaintColor("FF0000"));
  // Seven digits pass as typed text, where the first three are used, but are refused as stored
  // text.
  EXPECT_FALSE(game::readPaintColor("#FF00000"));
  EXPECT_FALSE(game::readPaintColor("red"));
  auto c = game::readPaintColor("#00FF35");
  ASSERT_TRUE(c);
  EXPECT_FLOAT_EQ(c->g, 1.0f);
  EXPECT_FLOAT_EQ(c->b, 53.0f / 255.0f);
  EXPECT_FLOAT_EQ(c->a, 1.0f);
}

TEST(Paint, ANeverPaintedCarStoresItsModelColourTheFirstTimeItIsShown) {
  Harness h(player());
  h.frames(2);
  auto p = h.prefs();
  const glm::vec3 model = game::garageCars(h.rt()).cars[0].colour;
  // The stored text has the form #RRGGBB, seven characters without alpha.
  EXPECT_EQ(p.get(keys::CarColor(0)), game::colorToHex(glm::vec4(model, 1)));
  EXPECT_EQ(p.get(keys::CarColor(0)).size(), 7u);
  // Car 4 has not been shown yet.
  EXPECT_FALSE(p.has(keys::CarColor(4)));
  h.press("Play");
  h.press("CarButton4");
  h.frames(2);
  // The colour is written when a car is shown, not for the whole list at start. The key was absent
  // a moment ago and appears after the strip button was pressed.
  EXPECT_EQ(p.get(keys::CarColor(4)), game::colorToHex(glm::vec4(game::garageCars(h.rt()).cars[4].colour, 1)));
}

TEST(Paint, AStoredColourPaintsTheGarageModelAndABadOneLeavesIt) {
  Harness h(player([](game::Prefs p) {
    p.set(keys::CarColor(0), "#00FF35");
    p.set(keys::CarColor(2), "not a colour");
  }));
  h.log().expectError("\"CarColor2\" holds \"not a colour\"");
  h.frames(2);
  expectColour(paintOf(h, 0), {0, 1, 53.0f / 255.0f});
  h.press("Play");
  h.press("CarButton2");
  h.frames(2);
  expectColour(paintOf(h, 2), game::garageCars(h.rt()).cars[2].colour);
  // The unreadable text stays in the store. The car merely keeps its model colour, which is not
  // written over the text.
  EXPECT_EQ(h.prefs().get(keys::CarColor(2)), "not a colour");
}

TEST(Paint, ThePickerRepaintsTheSectionAndSavesEveryChangeForTheShownCar) {
  Harness h(player());
  openUpgrades(h, 3);
  auto& pick = picker(h, 3);
  // The first opening takes the car's paint material (car 3's paint is not material 0).
  expectColour(glm::vec3(pick.CurrentColor()), game::garageCars(h.rt()).cars[3].colour);
  EXPECT_EQ(hexField(h, 3).text, game::colorToHex(glm::vec4(game::garageCars(h.rt()).cars[3].colour, 1)));

  // One call must reach the store, the model and the hex field at once; no frame runs between it
  // and the checks.
  pick.setCurrentColor({1, 0, 0, 1});
  EXPECT_EQ(h.prefs().get(keys::CarColor(3)), "#FF0000");
  expectColour(paintOf(h, 3), {1, 0, 0});
  EXPECT_EQ(hexField(h, 3).text, "#FF0000");

  // Swatches, the saturation-value grid and the channel sliders all go the same way.
  h.press("PaintSwatch4");
  EXPECT_EQ(h.prefs().get(keys::CarColor(3)), "#1E88E5");
  // Taken before the drag because the grid may change only saturation (across) and value (up). The
  // expected text below is built from this hue with S 1 and V 0.5.
  const float hue = pick.H();
  h.find("PaintGrid3")
      ->getComponent<engine::Slider>()
      ->setAreaValue({1.0f, 0.5f});  // dragged to the right edge, half way up
  EXPECT_NEAR(pick.S(), 1.0f, 1e-4f);
  EXPECT_NEAR(pick.V(), 0.5f, 1e-4f);
  EXPECT_NEAR(pick.H(), hue, 1e-4f);
  EXPECT_EQ(h.prefs().get(keys::CarColor(3)), game::colorToHex(glm::vec4(game::hsvToRgb({hue, 1.0f, 0.5f}), 1)));
  h.find("PaintSliderR3")->getComponent<engine::Slider>()->setValue(0.5f);
  // Half of 255 is 127.5, which goes to the even 128, or 80 in hex. Only the red digits are
  // compared, since green and blue still come from the grid colour.
  EXPECT_EQ(h.prefs().get(keys::CarColor(3)).substr(0, 3), "#80");
  // Other cars keep theirs.
  EXPECT_EQ(h.prefs().get(keys::CarColor(0)), game::colorToHex(glm::vec4(game::garageCars(h.rt()).cars[0].colour, 1)));
}

TEST(Paint, TheHexFieldReadsTypedTextAndRejectsTheRest) {
  Harness h(player());
  openUpgrades(h, 0);
  auto& field = hexField(h, 0);
  // The short form without # is accepted, and the field is then rewritten in the full stored form.
  typeInto(field, "0f0");
  EXPECT_EQ(h.prefs().get(keys::CarColor(0)), "#00FF00");
  EXPECT_EQ(picker(h, 0).CurrentColor(), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(field.text, "#00FF00");
  expectColour(paintOf(h, 0), {0, 1, 0});

  // The second text is written as two literals because a hex escape takes in every hex digit that
  // follows; joined, the F, F, 0 and 0 would become part of the control character.
  const std::string bad[] = {"12345",
                             "#00\x01"
                             "FF00",
                             std::string(10000, 'A') + "!", "zzz"};
  for (const std::string& t : bad) {
    SCOPED_TRACE(t.substr(0, 12));
    field.text = t;  // as a script or a long paste leaves it, past the field's own limits
    field.endEdit();
    EXPECT_TRUE(h.log().contains(game::kHexFormatMessage));
    // A rejected text changes nothing: the store keeps the last good colour and the field goes
    // back to showing it.
    EXPECT_EQ(h.prefs().get(keys::CarColor(0)), "#00FF00");
    EXPECT_EQ(field.text, "#00FF00");
  }
}

TEST(Paint, SectionsKeepTheirOwnColours) {
  Harness h(player());
  openUpgrades(h, 0);
  const auto& spec = game::garageCars(h.rt()).cars[0];
  h.press("PaintTrim");
  // One picker serves all sections of a car. Pressing a section button loads that section's colour
  // into it and sends later changes to that section's key, so this reference stays usable through
  // the whole test.
  auto& pick = picker(h, 0);
  expectColour(glm::vec3(pick.CurrentColor()), spec.accent);
  pick.setCurrentColor({0, 0, 1, 1});
  EXPECT_EQ(h.prefs().get(keys::CarTrimColor(0)), "#0000FF");
  EXPECT_EQ(h.prefs().get(keys::CarColor(0)), game::colorToHex(glm::vec4(spec.colour, 1)));
  expectColour(bodyOf(h, 0).materials[std::size_t(engine::carPartSlot(spec, engine::CarPart::Accent))].color,
               {0, 0, 1});
  h.press("PaintWheels");
  pick.setCurrentColor({1, 1, 0, 1});
  EXPECT_EQ(h.prefs().get(keys::CarWheelColor(0)), "#FFFF00");
  auto* vis = game::MainMenuController::instance()->vehicalList[0].get()->getComponent<engine::CarVisual>();
  // The colour goes to every wheel, in material 1, and not just to the first one.
  for (auto& w : vis->wheels)
    expectColour(w.get()->getComponent<engine::MeshRenderer>()->materials[1].color, {1, 1, 0});
  h.press("PaintBody");
  // Returning to the body shows the body's own colour again and not the yellow last picked for the
  // wheels.
  expectColour(glm::vec3(pick.CurrentColor()), spec.colour);
}

TEST(Paint, TheDrivenCarCarriesTheSelectedCarsColours) {
  Harness h(player([](game::Prefs p) {
    p.set(keys::vehical, 5);
    p.set(keys::CarColor(5), "#112233");
    p.set(keys::CarWheelColor(5), "#FFFFFF");
  }));
  h.frames(1);
  const auto& spec = game::garageCars(h.rt()).cars[5];
  // The car is built by hand in the Main scene, so this covers the factory and the colour changer
  // without a level start around them.
  auto& car = engine::buildCar(h.rt(), spec);
  auto* paint = game::addCarColorChanger(car, spec);
  ASSERT_TRUE(paint);
  // The colours are read only after the changer has had a frame.
  h.frames(1);
  auto* vis = car.getComponent<engine::CarVisual>();
  auto& body = *vis->body.get()->getComponent<engine::MeshRenderer>();
  expectColour(body.materials[std::size_t(spec.paintMaterialIndex)].color,
               {0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f});
  // No trim colour was stored for car 5, so this section keeps the accent from its spec while the
  // other two take the stored ones.
  expectColour(body.materials[std::size_t(engine::carPartSlot(spec, engine::CarPart::Accent))].color, spec.accent);
  expectColour(vis->wheels[0].get()->getComponent<engine::MeshRenderer>()->materials[1].color, {1, 1, 1});
}
