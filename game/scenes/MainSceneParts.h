// The pieces the "Main" scene is built from, one file a panel: the main view and the
// carousel (MainScene.cpp), the garage view with its upgrade panels (MainSceneGarage.cpp),
// each car's paint picker (MainScenePaint.cpp) and the modal panels (MainScenePanels.cpp).
// Private to game/scenes.
#pragma once
#include <array>
#include <string>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/vehicle/CarVisual.h"
#include "game/camera/CameraMove.h"
#include "game/camera/ShowroomFraming.h"
#include "game/flow/Loading_Garage.h"
#include "game/garage/CarFigures.h"
#include "game/garage/CarPaint.h"
#include "game/garage/ColorPicker.h"
#include "game/garage/GarageCars.h"
#include "game/garage/MainMenuController.h"
#include "game/garage/UpgardePrefrenceSetter.h"
#include "game/garage/UpgradeLevelInc.h"
#include "game/garage/Upgrader.h"
#include "game/scenes/CrossPromotionKit.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/OffersPanel.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"

namespace game::mainscene {

using namespace ui;
using menukit::call;
using menukit::modal;
using Ctl = MainMenuController;

// Garage slot i shows car i of cars.json, so the showroom's names and models are the cars the road drives.
inline const engine::CarSpec& garageCar(const engine::Runtime& rt, int i) {
  return garageCars(rt).cars[std::size_t(i)];
}

inline constexpr glm::vec4 kTrack{0.15f, 0.17f, 0.22f, 1};

inline engine::Material mat(glm::vec3 color) {
  engine::Material m;
  m.color = color;
  return m;
}

inline engine::Handle<engine::GameObject> h(engine::GameObject& o) { return o.handle(); }
template <class T>
engine::Handle<T> h(T& c) {
  return engine::handleTo(&c);
}

// A translucent bar behind a row of controls and a soft edge toward the 3D view.
void scrim(engine::GameObject& parent, const std::string& name, bool top, float depth, float alpha);
engine::GameObject& buildPaintPicker(engine::GameObject& parent, Ctl& ctl, int car);
void buildGarageView(engine::GameObject& canvasObj, Ctl& ctl, const GarageSettings& gs, Upgrader& up,
                     UpgradeLevelInc& levels, ShowroomFraming& framing);
void buildPanels(engine::GameObject& canvasObj, Ctl& ctl);

}  // namespace game::mainscene
