#include "app/LevelCheckCommand.h"

#include <iostream>

#include "app/WindowedRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/track/LevelCheck.h"

namespace app {

int runLevelCheck(const LevelCheckOptions& o, std::ostream& out) {
  using namespace game::track;
  std::vector<std::pair<CheckCar, bool>> cars;
  if (o.setup == "first" || o.setup == "both") cars.push_back({firstRunCar(), false});
  if (o.setup == "mid") cars.push_back({midCar(), false});
  if (o.setup == "best" || o.setup == "both") cars.push_back({bestCar(), true});
  if (cars.empty()) {
    std::cerr << "stuntline --check-levels: --check-setup expects first, mid, best or both, got \"" << o.setup
              << "\"\n";
    return 2;
  }
  std::vector<std::string> files;
  for (const std::string& f : o.files)
    if (!f.empty()) files.push_back(f);  // a bare --check-levels arrives as one empty value
  if (files.empty())
    for (Mode m : {Mode::GT, Mode::Stunt})
      for (int i = 0; i < kLevelsPerMode; ++i) files.push_back(levelFilePath(m, i).string());

  int refused = 0, outside = 0, total = 0;
  for (const std::string& f : files) {
    for (const auto& [car, best] : cars) {
      CheckResult r = checkLevel(f, car);
      ++total;
      if (!r.loaded) {
        ++refused;
        out << describe(r) << "\n";
        break;  // one refusal line per file
      }
      bool ok = withinBand(r, best);
      outside += !ok;
      out << car.label << " " << describe(r)
          << (ok ? ""
                 : " OUTSIDE BAND (designed for " + std::to_string(best ? r.band.bestCarStars : r.band.firstCarStars) +
                       "+ stars, no falls)")
          << "\n";
    }
  }
  out << "checked " << files.size() << " level file(s): " << refused << " refused, " << outside
      << " outside their band\n";
  out.flush();
  return refused ? 2 : outside ? 1 : 0;
}

int runLevelScreenshot(const LevelCheckOptions& o, const std::string& png, double after, int width, int height) {
  using namespace game::track;
  std::string file = o.files.empty() || o.files[0].empty() ? levelFilePath(Mode::GT, 0).string() : o.files[0];
  LevelDef def;
  try {
    def = loadLevelFile(file);
  } catch (const LevelFileError& e) {
    std::cerr << "stuntline --check-levels: " << e.what() << "\n";
    return 2;
  }
  if (o.setup != "first" && o.setup != "best" && o.setup != "both") {
    std::cerr << "stuntline --check-levels: --check-setup expects first, best or both, got \"" << o.setup << "\"\n";
    return 2;
  }
  PictureRun picture(width, height);
  if (!picture.ok()) return 3;
  engine::Runtime& rt = picture.rt();
  CheckHooks hooks;
  hooks.ready = [&rt](engine::GameObject& car) {
    auto& cam = rt.createObject("ChaseCamera");
    cam.addComponent<engine::Camera>().fieldOfView = 60.0f;
    cam.addComponent<engine::ChaseCamera>().setTarget(&car);
  };
  hooks.stop = [&rt, after] { return rt.time().time + 1e-9 >= after; };
  CheckResult r = checkLevelIn(rt, def, o.setup == "best" ? bestCar() : firstRunCar(), after + 1.0, hooks);
  if (!picture.writePng(png)) return 2;
  engine::logInfo("level screenshot: wrote ", png, " of \"", def.name, "\" after ", after, " s at ", r.reached, " m");
  return 0;
}

}  // namespace app
