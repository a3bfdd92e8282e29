// The paint picker of one car in the garage's upgrade view.
#include "game/scenes/MainSceneParts.h"

namespace game::mainscene {

namespace {

// Sections: the body's paint, the trim, and the rims, each a tab when the model has the part.
void addPaintSections(engine::GameObject& root, Ctl& ctl, int car, ColorPickerTester& tester) {
  // The list must already have an entry at this index. The handle in it may still be empty: each
  // lookup below then passes null on, parts stays at its defaults, and the picker is built without
  // section tabs.
  engine::GameObject* carObj = ctl.vehicalList[std::size_t(car)].get();
  auto* vis = carObj ? carObj->getComponent<engine::CarVisual>() : nullptr;
  engine::GameObject* body = vis ? vis->body.get() : nullptr;
  auto* bodyR = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
  const CarPaintParts parts = carObj ? carPaintParts(*carObj, garageCar(root.runtime(), car)) : CarPaintParts{};
  struct Section {
    const char* name;
    const char* label;
    const KeyFamily<std::string>* key;
  };
  // The order matters, because the loop below picks renderers by index: 0 and 1 are painted on the
  // body's renderer, 2 on the wheels. Moving an entry means changing those tests too.
  const Section sections[3] = {{"PaintBody", "BODY", &keys::CarColor},
                               {"PaintTrim", "TRIM", &keys::CarTrimColor},
                               {"PaintWheels", "WHEELS", &keys::CarWheelColor}};
  engine::Handle<ColorPickerTester> ht = h(tester);
  for (int s = 0; s < 3; ++s) {
    Array2D a;
    // Body and trim share one renderer and differ only in the material number stored beside it.
    if (s < 2 && bodyR) {
      a.pickerRenderer.push_back(h(*bodyR));
      a._materialNumbers.push_back(s == 0 ? parts.matNumber : parts.trimMatNumber);
    } else if (s == 2) {
      // The wheels' one material number is pushed again for each renderer, so the two lists stay
      // the same length and can be read pairwise.
      for (auto& w : parts.wheelRenderers) {
        a.pickerRenderer.push_back(w);
        a._materialNumbers.push_back(parts.wheelMatNumber);
      }
    }
    if (a.pickerRenderer.empty()) continue;  // a model without that part has no tab for it
    // The index counts the sections kept so far, not s, so it matches the position in
    // colorSections, sectionKeys and sectionTabs, which grow together. With all three kept, the
    // tabs sit at x -253, -159 and -65; if only the wheels are kept, their tab gets index 0 and
    // takes the first place.
    const int index = int(tester.colorSections.size());
    tester.colorSections.push_back(std::move(a));
    tester.sectionKeys.push_back(sections[s].key);
    auto& tab = button(
        root, sections[s].name, sections[s].label, TopRight, {-253.0f + 94.0f * float(index), -26}, {90, 34},
        Colors::card,
        [ht, index](engine::Button&) {
          // The callback holds a handle and not a reference, so a press after the tester is gone
          // does nothing.
          if (ColorPickerTester* t = ht.get()) t->ColorSectionNumber(index);
        },
        "rounded_small");
    if (engine::Text* l = labelOf(tab)) {
      l->fontSize = 15;
      l->bold = true;
      l->bestFit = true;
      l->minFontSize = 11;
    }
    auto& lit =
        image(tab.gameObject(), std::string(sections[s].name) + "Lit", Bottom, {0, 3}, {60, 4}, Colors::gold, "pill");
    // The underline lies over the tab's lower edge and must not take presses meant for the tab.
    lit.raycastTarget = false;
    tester.sectionTabs.push_back(h(lit));
  }
}

// Saturation grows to the right, value upward; a finger or the mouse drags across it.
void addPaintGrid(engine::GameObject& root, ColorPickerControl& pick, const std::string& n) {
  constexpr int kCols = 8, kRows = 8;
  constexpr float kGrid = 144.0f, kCell = kGrid / kCols;
  // The image is clear because it only gives the pad its area; the visible colours come from the
  // cells added under it.
  auto& gridImg = image(root, "PaintGrid" + n, TopLeft, {92, -122}, {kGrid, kGrid}, Colors::clear);
  auto& grid = gridImg.gameObject();
  auto& pad = grid.addComponent<engine::Slider>();
  pad.area = true;
  pad.targetGraphic = h(gridImg);
  engine::Handle<ColorPickerControl> hp = h(pick);
  pad.onAreaChanged.push_back([hp](glm::vec2 sv) {
    // A drag sets saturation from x and value from y. The hue is read from the picker at that
    // moment, so a hue chosen since the grid was built is kept.
    if (ColorPickerControl* c = hp.get()) c->setHSV(c->H(), sv.x, sv.y);
  });
  pick.svPad = h(pad);
  // Cells are stored row by row from the top, so cell (x, y) is svCells[y * 8 + x]. For x 2, y 1
  // that is index 10, centred at (45, -27) with 18-unit cells. The extra 0.5 in size makes
  // neighbours overlap and hides seams. Changing the loop order would break the link between index
  // and place.
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      pick.svCells.push_back(h(deco(grid, "PaintCell" + std::to_string(y * kCols + x), TopLeft,
                                    {kCell * (float(x) + 0.5f), -kCell * (float(y) + 0.5f)},
                                    {kCell + 0.5f, kCell + 0.5f}, Colors::white)));
  // The cell list is flat, so the column count is needed to turn an index back into a column and a
  // row.
  pick.svColumns = kCols;
  pick.svSize = {kGrid, kGrid};
  auto& marker = deco(grid, "PaintMarker" + n, TopLeft, {0, 0}, {18, 18}, Colors::white, "ring");
  pick.svMarker = h(*marker.gameObject().getComponent<engine::RectTransform>());
}

// Hue over a rainbow; red, green and blue below it.
void addPaintSliders(engine::GameObject& root, ColorPickerControl& pick, const std::string& n) {
  engine::Handle<ColorPickerControl> hp = h(pick);
  constexpr int kHues = 24;
  constexpr float kRowX = 206.0f, kRowW = 212.0f;
  // The rainbow is 24 plain strips, each in the hue at its middle: strip 0 has hue 0.5 / 24, about
  // 0.021, and is centred near x 210.4. The added 0.6 of width closes the gaps between strips.
  for (int k = 0; k < kHues; ++k)
    deco(root, "PaintHue" + n + "_" + std::to_string(k), TopLeft, {kRowX + kRowW * (float(k) + 0.5f) / kHues, -70},
         {kRowW / kHues + 0.6f, 16}, glm::vec4(hsvToRgb({(float(k) + 0.5f) / kHues, 1, 1}), 1));
  // Channel -1 stands for hue and 0 to 2 for red, green and blue. The helper captures locals by
  // reference, which is fine only because it is used up before this function returns.
  auto slider = [&](const std::string& name, float y, glm::vec4 track, glm::vec4 fillColor, int channel) {
    auto& t =
        image(root, name + n, TopLeft, {kRowX + kRowW * 0.5f, y}, {kRowW, channel < 0 ? 24.0f : 16.0f}, track, "pill");
    auto& s = t.gameObject().addComponent<engine::Slider>();
    s.targetGraphic = h(t);
    s.fillColor = fillColor;
    // This callback outlives the function, so it takes the handle and channel by value.
    s.onValueChanged.push_back([hp, channel](float v) {
      if (ColorPickerControl* c = hp.get()) {
        if (channel < 0)
          c->setHSV(v, c->S(), c->V());
        else
          c->setChannel(channel, v);
      }
    });
    return h(s);
  };
  // Track and fill are clear so that the strips beneath show through. At 24 high, the slider is
  // also easier to hit than the 16-high rainbow it covers.
  pick.hueSlider = slider("PaintHueSlider", -70, Colors::clear, Colors::clear, -1);
  const char* letters[3] = {"R", "G", "B"};
  const glm::vec4 tints[3] = {{0.95f, 0.3f, 0.3f, 1}, {0.3f, 0.85f, 0.4f, 1}, {0.35f, 0.55f, 1.0f, 1}};
  for (int c = 0; c < 3; ++c) {
    const float y = -108.0f - 32.0f * float(c);
    text(root, std::string("PaintChannel") + letters[c] + n, letters[c], TopLeft, {kRowX - 14, y}, {20, 24}, 17,
         Colors::dim)
        .bold = true;
    // The loop index doubles as the channel number, so letters, tints and the three assignments
    // below must keep the same order. The rows fall at y -108, -140 and -172.
    auto s = slider(std::string("PaintSlider") + letters[c], y, Colors::track, tints[c], c);
    if (c == 0) pick.redSlider = s;
    if (c == 1) pick.greenSlider = s;
    if (c == 2) pick.blueSlider = s;
  }
}

// The colour in force, its hex text, and presets.
void addPaintPresets(engine::GameObject& root, ColorPickerControl& pick, const std::string& n) {
  engine::Handle<ColorPickerControl> hp = h(pick);
  auto& preview = image(root, "PaintPreview" + n, BottomLeft, {36, 34}, {34, 34}, Colors::white, "rounded_small");
  preview.raycastTarget = false;
  pick.preview = h(preview);
  auto& fieldBg =
      image(root, "HexField" + n, BottomLeft, {124, 34}, {124, 38}, {0.93f, 0.94f, 0.97f, 1}, "rounded_small");
  auto& field = fieldBg.gameObject().addComponent<engine::InputField>();
  field.targetGraphic = h(fieldBg);
  field.fontSize = 20;
  field.characterLimit = 9;  // "#RRGGBBAA"
  field.selectAllOnFocus = true;
  field.placeholder = "#RRGGBB";
  // The hex component sits on the same object as the input field and is given both ends, the
  // picker and the field, to work between.
  auto& hex = fieldBg.gameObject().addComponent<HexColorField>();
  hex.ColorPicker = h(pick);
  hex.hexInputField = h(field);
  // Presets in the stored form, so a swatch saves exactly what it shows.
  const char* presets[8] = {"#E53935", "#FB8C00", "#FDD835", "#43A047", "#1E88E5", "#8E24AA", "#F5F5F5", "#212121"};
  for (int k = 0; k < 8; ++k) {
    // A preset that cannot be read falls back to white, so the row keeps its eight swatches.
    const glm::vec4 c = readPaintColor(presets[k]).value_or(glm::vec4(1));
    // Swatches are 24 wide at a step of 28, so the last is centred at x 416 and ends at 428,
    // inside the 440-wide panel. Their names carry no car number and repeat in each car's picker.
    button(
        root, "PaintSwatch" + std::to_string(k), "", BottomLeft, {220.0f + 28.0f * float(k), 34}, {24, 24}, c,
        [hp, c](engine::Button&) {
          if (ColorPickerControl* p = hp.get()) p->setCurrentColor(c);
        },
        "circle");
  }
}

}  // namespace

// The paint picker of one car: section tabs, a saturation-value grid, hue and
// channel sliders, preset swatches and the hex field.
engine::GameObject& buildPaintPicker(engine::GameObject& parent, Ctl& ctl, int car) {
  const std::string n = std::to_string(car);
  auto& panel =
      image(parent, "colorPickerList" + n, BottomLeft, {250, 142}, {440, 252}, {0.06f, 0.08f, 0.13f, 0.9f}, "rounded");
  auto& root = panel.gameObject();
  // Both components live on the panel itself, and the builders below fill in their handles. The
  // panel is returned still active; hiding it is left to the caller.
  auto& pick = root.addComponent<ColorPickerControl>();
  auto& tester = root.addComponent<ColorPickerTester>();
  tester.picker = h(pick);
  text(root, "PaintTitle" + n, "PAINT", TopLeft, {70, -26}, {110, 30}, 22, Colors::accent, engine::TextAlign::Left)
      .bold = true;
  addPaintSections(root, ctl, car, tester);
  addPaintGrid(root, pick, n);
  addPaintSliders(root, pick, n);
  addPaintPresets(root, pick, n);
  return root;
}

}  // namespace game::mainscene
