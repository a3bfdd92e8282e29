#include "app/LevelCheckCommand.h"

#include <iostream>

#include "game/track/LevelCheck.h"

namespace app {

int runLevelCheck(const LevelCheckOptions& o, std::ostream& out) {
  using namespace game::track;
  std::vector<std::pair<CheckCar, bool>> cars;
  if (o.setup == "first" || o.setup == "both") cars.push_back({firstRunCar(), false});
  if (o.setup == "best" || o.setup == "both") cars.push_back({bestCar(), true});
  if (cars.empty()) {
    std::cerr << "stuntline --check-levels: --check-setup expects first, best or both, got \"" << o.setup << "\"\n";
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
      out << car.label << " " << describe(r) << (ok ? "" : " OUTSIDE BAND (designed for " + std::to_string(best ? r.band.bestCarStars : r.band.firstCarStars) + "+ stars, no falls)") << "\n";
    }
  }
  out << "checked " << files.size() << " level file(s): " << refused << " refused, " << outside << " outside their band\n";
  out.flush();
  return refused ? 2 : outside ? 1 : 0;
}

}  // namespace app
