// What each upgrade is worth on the road: every car, stock, with one step and
// with all four steps of each stat, and fully upgraded, driven by the
// autopilot through the thirty shipped levels in the real level scenes
// (app::runLevelScene, the level check's run). Prints, per car, the GT and
// stunt totals and the seconds each stat's first step and four steps save,
// also as a share of the car's stock totals. Figures only, nothing asserted.
//   bench_car_stats [--cars 0,3,9] [--jobs 4]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/LevelCheckCommand.h"
#include "engine/core/Log.h"

namespace {
using namespace game::track;

struct Totals {
  double gt = 0, stunt = 0;
  int unfinished = 0;
};

Totals drive(const CheckSetup& s, const std::vector<LevelDef>& levels) {
  Totals t;
  for (const LevelDef& l : levels) {
    CheckResult r = app::runLevelScene(l, s);
    (l.mode == Mode::GT ? t.gt : t.stunt) += r.time;
    t.unfinished += !(r.finished && r.falls == 0 && r.recoveries == 0);
  }
  return t;
}

const char* kStatNames[] = {"speed", "nitro", "accel", "handling"};

std::string carReport(int car, const std::vector<LevelDef>& levels) {
  CheckSetup stock = carSetup(car, false);
  const Totals base = drive(stock, levels);
  const Totals full = drive(carSetup(car, true), levels);
  char line[512];
  std::string out;
  std::snprintf(
      line, sizeof line,
      "car %d  stock: GT %7.2f s  stunt %7.2f s  (%d not clean)   full: GT %7.2f s  stunt %7.2f s  (%d not clean)\n",
      car, base.gt, base.stunt, base.unfinished, full.gt, full.stunt, full.unfinished);
  out += line;
  for (int s = 0; s < game::kStats; ++s)
    for (int steps : {1, 4}) {
      CheckSetup with = stock;
      with.steps[std::size_t(s)] = steps;
      const Totals t = drive(with, levels);
      const double gt = base.gt - t.gt, st = base.stunt - t.stunt;
      std::snprintf(line, sizeof line,
                    "car %d  %-8s %d step%s saves: GT %6.2f s (%5.2f %%)  stunt %6.2f s (%5.2f %%)%s\n", car,
                    kStatNames[s], steps, steps == 1 ? " " : "s", gt, 100.0 * gt / base.gt, st, 100.0 * st / base.stunt,
                    t.unfinished ? "  (some not clean)" : "");
      out += line;
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> cars;
  int jobs = 4;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--cars") && i + 1 < argc) {
      for (const char* p = argv[++i]; *p; ++p)
        if (*p >= '0' && *p <= '9') cars.push_back(*p - '0');
    } else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc) {
      jobs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_car_stats [--cars 0,3,9] [--jobs N]\n");
      return 2;
    }
  }
  if (cars.empty())
    for (int c = 0; c < 10; ++c) cars.push_back(c);
  engine::setLogLevel(engine::LogLevel::Warn);
  std::vector<LevelDef> levels;
  for (Mode m : {Mode::GT, Mode::Stunt})
    for (int i = 0; i < kLevelsPerMode; ++i) levels.push_back(loadLevelFile(levelFilePath(m, i)));

  // One process per car (the runtime is one per process), `jobs` at a time, printed in car order.
  struct Child {
    pid_t pid;
    int fd;
    int car;
  };
  std::vector<Child> running;
  std::vector<std::string> reports(10);
  auto reap = [&](Child c) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
    close(c.fd);
    waitpid(c.pid, nullptr, 0);
    reports[std::size_t(c.car)] = text;
  };
  for (int car : cars) {
    if (int(running.size()) >= jobs) {
      reap(running.front());
      running.erase(running.begin());
    }
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const std::string r = carReport(car, levels);
      if (write(fds[1], r.data(), r.size()) < 0) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    running.push_back({pid, fds[0], car});
  }
  for (const Child& c : running) reap(c);
  std::printf("Thirty levels in the real level scenes, autopilot at the wheel (times are the level timer's).\n");
  for (int car : cars) std::fputs(reports[std::size_t(car)].c_str(), stdout);
  return 0;
}
