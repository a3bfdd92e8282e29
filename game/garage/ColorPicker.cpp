/*
 * Keeps one colour as both RGBA and HSV and passes each change on to the widgets, the hex field
 * and the painted materials. Setters clamp their input, drop changes too small to matter and end
 * in changed(), which redraws the widgets before it calls the listeners. HexColorField listens in
 * order to save the text, and ColorPickerTester in order to paint the current section. Choosing a
 * section runs the other way, loading the material's colour into the picker.
 */
#include "game/garage/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/garage/MainMenuController.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

namespace {
// A squared distance, so it stands for about 0.00001 per channel; one 8-bit step (1/255) squares
// to about 0.000015 and still counts as a change.
constexpr float kSameColour = 1e-10f;
}

glm::vec3 rgbToHsv(glm::vec3 c) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  float h = 0.0f;
  if (d > 0.0f) {
    // Hue is counted in sixths of the circle from the largest channel. For (1, 0, 0.5) red leads
    // and gives -0.5, which becomes -0.083 after the division by 6 and wraps to 0.917.
    if (mx == c.r)
      h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g)
      h = (c.b - c.r) / d + 2.0f;
    else
      h = (c.r - c.g) / d + 4.0f;
    h /= 6.0f;
    if (h < 0.0f) h += 1.0f;
  }
  return {h, mx > 0.0f ? d / mx : 0.0f, mx};
}

glm::vec3 hsvToRgb(glm::vec3 hsv) {
  // Taking the fraction makes hue 1 the same red as hue 0. Hue 0.25 with full saturation and value
  // gives h = 1.5, so i = 1, f = 0.5, q = 0.5 and the result is (0.5, 1, 0).
  const float h = (hsv.x - std::floor(hsv.x)) * 6.0f, s = std::clamp(hsv.y, 0.0f, 1.0f),
              v = std::clamp(hsv.z, 0.0f, 1.0f);
  const int i = int(h) % 6;
  const float f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

// ---- ColorPickerControl ------------------------------------------------------------

void ColorPickerControl::setCurrentColor(glm::vec4 c) {
  // A channel that is not finite keeps its present value, while the others are still taken.
  for (int i = 0; i < 4; ++i) c[i] = std::isfinite(c[i]) ? std::clamp(c[i], 0.0f, 1.0f) : color_[i];
  const glm::vec4 d = c - color_;
  if (glm::dot(d, d) < kSameColour) return;
  color_ = c;
  // Black also keeps the old saturation, so the marker does not jump sideways when value reaches
  // 0.
  const glm::vec3 hsv = rgbToHsv(glm::vec3(c));
  // A grey has no hue of its own: the picker keeps the one it had.
  hsv_ = {hsv.y > 0.0f ? hsv.x : hsv_.x, hsv.z > 0.0f ? hsv.y : hsv_.y, hsv.z};
  changed();
}

void ColorPickerControl::setHSV(float h, float s, float v) {
  if (!std::isfinite(h) || !std::isfinite(s) || !std::isfinite(v)) return;
  const glm::vec3 hsv{std::clamp(h, 0.0f, 1.0f), std::clamp(s, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)};
  const glm::vec4 c(hsvToRgb(hsv), color_.a);
  const glm::vec4 d = c - color_;
  const glm::vec3 dh = hsv - hsv_;
  // Both forms must be unchanged to stop here: at value 0 a new hue leaves the RGB black, but the
  // hue slider and grid still have to follow it.
  if (glm::dot(d, d) < kSameColour && glm::dot(dh, dh) < kSameColour) return;
  color_ = c;
  hsv_ = hsv;
  changed();
}

void ColorPickerControl::setChannel(int channel, float value) {
  if (channel < 0 || channel > 3) return;
  glm::vec4 c = color_;
  c[channel] = value;
  setCurrentColor(c);
}

// Ids start at 1, so the 0 held by an owner that never subscribed matches no listener when it is
// removed.
int ColorPickerControl::addValueChanged(ColorListener f) {
  listeners_.push_back({nextId_, std::move(f), {}});
  return nextId_++;
}

int ColorPickerControl::addHsvChanged(HsvListener f) {
  listeners_.push_back({nextId_, {}, std::move(f)});
  return nextId_++;
}

void ColorPickerControl::removeListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void ColorPickerControl::changed() {
  refreshWidgets();
  // A listener may remove itself (or another) while being told.
  const std::vector<Listener> now = listeners_;
  // A listener removed during this round is still called from the copy, so callbacks must cope
  // with an owner that is gone. Colour listeners all run before the HSV ones.
  for (const Listener& l : now)
    if (l.color) l.color(color_);
  for (const Listener& l : now)
    if (l.hsv) l.hsv(hsv_);
}

void ColorPickerControl::refreshWidgets() {
  if (refreshing_) return;
  refreshing_ = true;
  // The widgets show the colour without telling anyone back.
  if (auto* s = hueSlider.get()) s->setValue(hsv_.x, false);
  if (auto* s = redSlider.get()) s->setValue(color_.r, false);
  if (auto* s = greenSlider.get()) s->setValue(color_.g, false);
  if (auto* s = blueSlider.get()) s->setValue(color_.b, false);
  if (auto* s = svPad.get()) s->setAreaValue({hsv_.y, hsv_.z}, false);
  if (auto* p = preview.get()) p->color = glm::vec4(glm::vec3(color_), 1.0f);
  // The lower limits of 1 prevent a division by zero when the grid has no columns or no cells.
  // With 4 columns and 4 rows, cell 5 is column 1, row 1, giving s = 0.375 and v = 0.625.
  const int cols = std::max(1, svColumns), rows = std::max(1, int(svCells.size()) / cols);
  for (std::size_t i = 0; i < svCells.size(); ++i)
    if (auto* cell = svCells[i].get()) {
      // Saturation grows to the right, value upward; cell centres.
      const float s = (float(int(i) % cols) + 0.5f) / float(cols);
      const float v = 1.0f - (float(int(i) / cols) + 0.5f) / float(rows);
      cell->color = glm::vec4(hsvToRgb({hsv_.x, s, v}), 1.0f);
    }
  // The vertical offset is 0 at full value and negative below it: s = 0.5 and v = 0.75 on a 150 by
  // 150 grid give (75, -37.5).
  if (auto* m = svMarker.get()) m->anchoredPosition = {hsv_.y * svSize.x, (hsv_.z - 1.0f) * svSize.y};
  refreshing_ = false;
}

// ---- HexColorField -------------------------------------------------------------------

void HexColorField::awake() {
  if (!hexInputField) hexInputField = engine::handleTo(gameObject().getComponent<engine::InputField>());
  ColorPickerControl* picker = ColorPicker.get();
  engine::InputField* field = hexInputField.get();
  if (!picker || !field) {
    engine::logError("HexColorField on \"", gameObject().name(),
                     "\": ", !picker ? "no `ColorPicker`" : "no text field");
    return;
  }
  // The text is filled in before subscribing, so showing the first colour saves nothing.
  field->text = colorToHex(picker->CurrentColor(), displayAlpha);
  engine::Handle<HexColorField> self = engine::handleTo(this);
  listener_ = picker->addValueChanged([self](glm::vec4 c) {
    if (HexColorField* h = self.get()) h->pickerChanged(c);
  });
  // This callback is not taken off in onDestroy; the handle check is what makes it do nothing once
  // the field component is gone.
  field->onEndEdit.push_back([self](const std::string& t) {
    if (HexColorField* h = self.get()) h->endEdit(t);
  });
}

void HexColorField::onDestroy() {
  if (ColorPickerControl* p = ColorPicker.get()) p->removeListener(listener_);
  listener_ = 0;
}

void HexColorField::pickerChanged(glm::vec4 c) {
  engine::InputField* field = hexInputField.get();
  if (!field) return;
  field->text = colorToHex(c, displayAlpha);
  // The caret and selection move to the new end, since the old positions could lie beyond a
  // shorter text.
  field->caret = field->selectionAnchor = field->text.size();
  MainMenuController* menu = MainMenuController::instance();
  // Outside the garage's car range the text is still updated, but there is no slot to save it
  // under.
  if (!menu || menu->count < 0 || menu->count >= GarageSettings::kCars) return;
  const ColorPickerControl* picker = ColorPicker.get();
  // A section without a key of its own saves as body paint.
  const KeyFamily<std::string>& key = picker && picker->paintKey ? *picker->paintKey : keys::CarColor;
  prefs(runtime()).set(key(menu->count), field->text);
}

void HexColorField::endEdit(const std::string& text) {
  ColorPickerControl* picker = ColorPicker.get();
  if (!picker) return;
  if (const auto c = hexToColor(text)) {
    // An accepted colour is saved through pickerChanged, not here. Typing the colour already in
    // force notifies nobody, so the text is rewritten below in either case.
    picker->setCurrentColor(toFloat(*c));
  } else {
    engine::logWarn(kHexFormatMessage);
  }
  // The field shows the colour in force (the typed one, or the one a rejected text left).
  if (engine::InputField* f = hexInputField.get()) {
    f->text = colorToHex(picker->CurrentColor(), displayAlpha);
    f->caret = f->selectionAnchor = f->text.size();
  }
}

// ---- ColorPickerTester ----------------------------------------------------------------

void ColorPickerTester::start() {
  if (colorSections.empty()) {
    engine::logError("ColorPickerTester on \"", gameObject().name(), "\": no `colorSections`");
    return;
  }
  // The first section is loaded before subscribing, so this initial colour does not come back
  // through paint.
  ColorSectionNumber(0);
  if (ColorPickerControl* p = picker.get()) {
    engine::Handle<ColorPickerTester> self = engine::handleTo(this);
    listener_ = p->addValueChanged([self](glm::vec4 c) {
      if (ColorPickerTester* t = self.get()) t->paint(c);
    });
  }
}

void ColorPickerTester::onDestroy() {
  if (ColorPickerControl* p = picker.get()) p->removeListener(listener_);
}

// The first live renderer with a valid slot speaks for the whole section; nullopt leaves the
// picker's colour alone.
std::optional<glm::vec4> ColorPickerTester::sectionColor() const {
  for (std::size_t i = 0; i < currentRenderes.size() && i < currentMatNumber.size(); ++i)
    if (auto* r = currentRenderes[i].get())
      if (currentMatNumber[i] >= 0 && std::size_t(currentMatNumber[i]) < r->materials.size()) {
        const engine::Material& m = r->materials[std::size_t(currentMatNumber[i])];
        return glm::vec4(m.color, 1.0f);
      }
  return std::nullopt;
}

void ColorPickerTester::ColorSectionNumber(int n) {
  if (n < 0 || n >= int(colorSections.size())) return;
  section_ = n;
  currentRenderes = colorSections[std::size_t(n)].pickerRenderer;
  currentMatNumber = colorSections[std::size_t(n)]._materialNumbers;
  for (std::size_t i = 0; i < sectionTabs.size(); ++i)
    if (auto* tab = sectionTabs[i].get()) tab->color.a = int(i) == n ? 1.0f : 0.0f;
  ColorPickerControl* p = picker.get();
  if (!p) return;
  // The key must change before setCurrentColor, because that call can make HexColorField save at
  // once, and the new section's colour would land under the previous section's key.
  p->paintKey = n < int(sectionKeys.size()) ? sectionKeys[std::size_t(n)] : nullptr;
  // The picker shows the section's own colour: the section's painted material, so
  // a car whose paint is not material 0 starts from its paint, not its glass.
  if (auto c = sectionColor()) p->setCurrentColor(*c);
}

// Changes only the live materials. The two lists are read in pairs up to the shorter one, and dead
// handles or slots out of range are skipped.
void ColorPickerTester::paint(glm::vec4 c) {
  for (std::size_t i = 0; i < currentRenderes.size() && i < currentMatNumber.size(); ++i)
    if (auto* r = currentRenderes[i].get())
      if (currentMatNumber[i] >= 0 && std::size_t(currentMatNumber[i]) < r->materials.size())
        r->materials[std::size_t(currentMatNumber[i])].color = glm::vec3(c);
}

}  // namespace game
