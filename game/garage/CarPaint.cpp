/*
 * Puts stored paint on a car's materials, and saves a garage model's own paint the first time it
 * is needed. Both components follow one path: work out the car slot, find the renderer on their
 * own object, hand each stored text to applyPaintText, then let paintExtras do the trim and rims.
 * The slots and wheel handles they use come from carPaintParts, so a component has to be given its
 * parts before it paints.
 */
#include "game/garage/CarPaint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/vehicle/CarMeshes.h"
#include "engine/vehicle/CarVisual.h"
#include "game/garage/MainMenuController.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

namespace {

engine::MeshRenderer* rendererOf(engine::Behaviour& b) { return b.gameObject().getComponent<engine::MeshRenderer>(); }

// The trim and rims, from their own keys; a car never painted there keeps its model's colours.
void paintExtras(Prefs p, engine::MeshRenderer* body, const CarPaintParts& parts, int car) {
  // Each key is tested with has first, so an unset one neither repaints the part nor logs an
  // error.
  if (parts.trimMatNumber >= 0 && p.has(keys::CarTrimColor(car)))
    applyPaintText(body, parts.trimMatNumber, p.get(keys::CarTrimColor(car)), keys::CarTrimColor(car).name);
  if (parts.wheelMatNumber >= 0 && p.has(keys::CarWheelColor(car)))
    for (auto& w : parts.wheelRenderers)
      applyPaintText(w.get(), parts.wheelMatNumber, p.get(keys::CarWheelColor(car)), keys::CarWheelColor(car).name);
}

}  // namespace

// The slot is checked before the text is parsed, so a null renderer or a slot the mesh lacks
// returns false without a log line.
bool applyPaintText(engine::MeshRenderer* r, int mat, std::string_view text, const std::string& key) {
  if (!r || mat < 0 || std::size_t(mat) >= r->materials.size()) return false;
  const std::optional<glm::vec4> c = readPaintColor(text);
  if (!c) {
    engine::logError("paint: \"", key, "\" holds \"", text.substr(0, 40), "\", not a colour (#RGB, #RGBA, #RRGGBB or ",
                     "#RRGGBBAA); the car keeps its paint");
    return false;
  }
  // Paint is opaque: an alpha in the text never makes the car see-through.
  r->materials[std::size_t(mat)].color = glm::vec3(*c);
  return true;
}

// With car at -1 the slot comes from the menu's count. If there is no menu it stays -1, and the
// range check ends the start with nothing painted or stored.
void hexColorGetter::start() {
  int c = car;
  if (c < 0)
    if (auto* menu = MainMenuController::instance()) c = menu->count;
  if (c < 0 || c >= GarageSettings::kCars) return;
  engine::MeshRenderer* r = rendererOf(*this);
  if (!r || matNumber < 0 || std::size_t(matNumber) >= r->materials.size()) {
    engine::logError("hexColorGetter on \"", gameObject().name(), "\": no material ", matNumber, " to paint");
    return;
  }
  Prefs p = prefs(runtime());
  const auto key = keys::CarColor(c);
  // The material's colour is saved before the paint step below, so a car new to the store is then
  // painted from the text just written.
  if (p.absent(key)) {
    const engine::Material& m = r->materials[std::size_t(matNumber)];
    p.set(key, colorToHex(glm::vec4(m.color, m.alpha), displayAlpha));
  }
  // An unreadable colour row stays for repair; the car shows its model's paint meanwhile.
  if (p.has(key)) applyPaintText(r, matNumber, p.get(key), key.name);
  paintExtras(prefs(runtime()), r, parts, c);
}

void CarColorChanger::onEnable() {
  Prefs p = prefs(runtime());
  const int v = p.get(keys::vehical);
  if (v < 0 || v >= GarageSettings::kCars) return;
  // A null renderer needs no check here because applyPaintText refuses it for the body, trim and
  // rims alike.
  engine::MeshRenderer* r = rendererOf(*this);
  // A car never painted keeps the colour its model was made with.
  if (p.has(keys::CarColor(v))) applyPaintText(r, matNumber, p.get(keys::CarColor(v)), keys::CarColor(v).name);
  paintExtras(prefs(runtime()), r, parts, v);
}

CarPaintParts carPaintParts(engine::GameObject& car, const engine::CarSpec& spec) {
  CarPaintParts parts;
  parts.matNumber = spec.paintMaterialIndex;
  parts.trimMatNumber = engine::carPartSlot(spec, engine::CarPart::Accent);
  if (auto* vis = car.getComponent<engine::CarVisual>())
    for (auto& w : vis->wheels)
      if (auto* o = w.get())
        if (auto* r = o->getComponent<engine::MeshRenderer>()) parts.wheelRenderers.push_back(engine::handleTo(r));
  // Whether a given wheel really has a material 1 is checked per renderer in applyPaintText.
  parts.wheelMatNumber = parts.wheelRenderers.empty() ? -1 : 1;  // sub-mesh 1 of a wheel is the rim
  return parts;
}

// The component goes on the body object, not the car's root, because onEnable looks for the
// renderer on its own object. Returns null, after logging, when there is no body with a renderer.
CarColorChanger* addCarColorChanger(engine::GameObject& car, const engine::CarSpec& spec) {
  auto* vis = car.getComponent<engine::CarVisual>();
  engine::GameObject* body = vis ? vis->body.get() : nullptr;
  if (!body || !body->getComponent<engine::MeshRenderer>()) {
    engine::logError("paint: car \"", car.name(), "\" has no painted body");
    return nullptr;
  }
  auto& ch = body->addComponent<CarColorChanger>();
  ch.parts = carPaintParts(car, spec);
  ch.matNumber = ch.parts.matNumber;
  return &ch;
}

}  // namespace game
