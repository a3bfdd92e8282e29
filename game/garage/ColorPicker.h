// The garage's paint picker, one per car: ColorPickerControl holds the colour
// (RGBA and HSV) and drives its widgets (hue slider, saturation-value grid,
// channel sliders, preview); HexColorField shows the colour as hex text,
// reads typed text and saves every change for the car the garage shows;
// ColorPickerTester paints the current section (body, trim, wheels) live.
// The Main scene builder creates the widgets and sets the fields.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/garage/PaintColor.h"
#include "game/state/PrefKey.h"

namespace game {

glm::vec3 rgbToHsv(glm::vec3 rgb);  // hue 0..1 (degrees / 360)
glm::vec3 hsvToRgb(glm::vec3 hsv);

class ColorPickerControl : public engine::Behaviour {
 public:
  using ColorListener = std::function<void(glm::vec4)>;
  using HsvListener = std::function<void(glm::vec3)>;

  glm::vec4 CurrentColor() const { return color_; }
  // Ignored when the change is below 1e-10 (squared, over the four channels).
  void setCurrentColor(glm::vec4 c);
  float H() const { return hsv_.x; }
  float S() const { return hsv_.y; }
  float V() const { return hsv_.z; }
  // The picker's own widgets: hue, saturation and value keep the hue of a grey.
  void setHSV(float h, float s, float v);
  void setChannel(int channel, float value);  // 0 red, 1 green, 2 blue, 3 alpha

  int addValueChanged(ColorListener f);
  int addHsvChanged(HsvListener f);
  void removeListener(int id);

  // Which key the colour is saved under (the current section's), for HexColorField.
  const KeyFamily<std::string>* paintKey = nullptr;

  // Widgets, set in the scene.
  engine::Handle<engine::Slider> hueSlider, redSlider, greenSlider, blueSlider;
  engine::Handle<engine::Slider> svPad;                // a two-axis pad: saturation x, value y
  std::vector<engine::Handle<engine::Image>> svCells;  // its picture, row by row from the top, svColumns per row
  int svColumns = 1;
  engine::Handle<engine::RectTransform> svMarker;  // sits on the grid's current cell
  glm::vec2 svSize{150, 150};                      // the grid's size, canvas units
  engine::Handle<engine::Image> preview;

  void awake() override { refreshWidgets(); }

 private:
  void changed();
  void refreshWidgets();

  glm::vec4 color_{1, 1, 1, 1};
  glm::vec3 hsv_{0, 0, 1};
  struct Listener {
    int id;
    ColorListener color;
    HsvListener hsv;
  };
  std::vector<Listener> listeners_;
  int nextId_ = 1;
  bool refreshing_ = false;
};

class HexColorField : public engine::Behaviour {
 public:
  engine::Handle<ColorPickerControl> ColorPicker;
  bool displayAlpha = false;
  engine::Handle<engine::InputField> hexInputField;
  static constexpr std::string_view hexRegex = kHexRegex;

  void awake() override;
  void onDestroy() override;
  // Editing of the text field ended with `text`.
  void endEdit(const std::string& text);

 private:
  void pickerChanged(glm::vec4 c);
  int listener_ = 0;
};

// One paint section: the renderers it paints and which material of each.
struct Array2D {
  std::vector<engine::Handle<engine::MeshRenderer>> pickerRenderer;
  std::vector<int> _materialNumbers;
};

class ColorPickerTester : public engine::Behaviour {
 public:
  std::vector<Array2D> colorSections;
  std::vector<const KeyFamily<std::string>*> sectionKeys;  // the key each section saves under
  std::vector<engine::Handle<engine::Image>> sectionTabs;  // lit for the current section
  std::vector<engine::Handle<engine::MeshRenderer>> currentRenderes;
  std::vector<int> currentMatNumber;
  engine::Handle<ColorPickerControl> picker;

  // Bound to the section buttons.
  void ColorSectionNumber(int n);
  int section() const { return section_; }

  void start() override;
  void onDestroy() override;

 private:
  void paint(glm::vec4 c);
  std::optional<glm::vec4> sectionColor() const;
  int section_ = 0;
  int listener_ = 0;
};

}  // namespace game
