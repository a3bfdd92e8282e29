#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/WindowedRunner.h"
#include "bench/window/WindowBench.h"
#include "engine/core/GameObject.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/ui/Widgets.h"

extern char** environ;

namespace benchwindow {

using namespace engine;

double wallNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

bool pressIfActive(Runtime& rt, const char* name) {
  GameObject* o = rt.find(name);
  Button* b = o ? o->getComponent<Button>() : nullptr;
  return b && b->click();
}

// The game's own binary from process start to its first frame on screen, as a player starts it:
// each run in a home of its own (save, settings, the game's cache, logs), started twice, so the
// first start is a fresh save's and the second a returning player's. The game says when its first
// frame is shown (an info line); it is then asked to quit as a window manager would. Besides the
// wall time, the main thread's time on a CPU and its time waiting for one (the kernel's schedstat):
// on a busy shared machine the wait is the machine's, not the game's.
namespace {

constexpr int kStartRounds = 5;

struct Start {
  double wall = -1, cpu = 0, queued = 0;  // ms; wall < 0: no frame came
};

// From spawning `binary` to its "first frame on screen" line.
Start firstFrame(const char* binary, std::string& scene) {
  Start start;
  int fd[2];
  if (pipe(fd) != 0) return start;
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_adddup2(&io, fd[1], 2);
  posix_spawn_file_actions_addclose(&io, fd[0]);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  char arg1[] = "--log-level", arg2[] = "info";
  char* args[] = {const_cast<char*>(binary), arg1, arg2, nullptr};
  pid_t pid = 0;
  const double t0 = wallNow();
  const int spawned = posix_spawn(&pid, binary, &io, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&io);
  close(fd[1]);
  if (spawned != 0) {
    close(fd[0]);
    return start;
  }
  std::string pending;
  char buf[4096];
  bool asked = false;
  // Read to the end: a child writing into a full pipe would never get to quit.
  for (;;) {
    pollfd p{fd[0], POLLIN, 0};
    const int ready = poll(&p, 1, asked ? 10000 : 30000);
    if (ready <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = read(fd[0], buf, sizeof buf);
    if (n <= 0) break;
    pending.append(buf, std::size_t(n));
    for (std::size_t nl; !asked && (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
      const std::string line = pending.substr(0, nl);
      if (const auto at = line.find("first frame on screen"); at != std::string::npos) {
        start.wall = (wallNow() - t0) * 1000.0;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
        double onCpu = 0, waiting = 0;
        if (stat >> onCpu >> waiting) start.cpu = onCpu * 1e-6, start.queued = waiting * 1e-6;
        if (const auto q = line.find('"'); q != std::string::npos)
          scene = line.substr(q + 1, line.find('"', q + 1) - q - 1);
        kill(pid, SIGTERM);
        asked = true;
      }
    }
  }
  close(fd[0]);
  waitpid(pid, nullptr, 0);
  return start;
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// "W ms (main thread on a CPU C ms, waiting Q ms; each start's W ...)", each figure a median of its own.
std::string figures(const std::vector<Start>& starts) {
  std::vector<double> wall, cpu, queued;
  std::string each;
  for (const Start& s : starts) {
    wall.push_back(s.wall), cpu.push_back(s.cpu), queued.push_back(s.queued);
    each += (each.empty() ? "" : " ") + std::to_string(int(s.wall + 0.5));
  }
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.0f ms (main thread on a CPU %.0f ms, waiting for one %.0f ms; each: %s)",
                median(wall), median(cpu), median(queued), each.c_str());
  return buf;
}

}  // namespace

void startup(const char* binary) {
  // The GL driver's own shader cache is the machine's, not the save's: it stays where it was.
  std::vector<std::pair<std::string, std::string>> saved;
  if (!std::getenv("MESA_SHADER_CACHE_DIR")) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* user = std::getenv("HOME");
    std::string dir = cache && *cache ? cache : std::string(user ? user : "/tmp") + "/.cache";
    saved.emplace_back("MESA_SHADER_CACHE_DIR", "");
    setenv("MESA_SHADER_CACHE_DIR", (dir + "/mesa_shader_cache").c_str(), 1);
  }
  const char* vars[] = {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"};
  for (const char* var : vars) {
    const char* old = std::getenv(var);
    saved.emplace_back(var, old ? old : "");
  }
  std::vector<Start> fresh, second;
  std::string scene;
  double load[3] = {};
  getloadavg(load, 3);
  // Interleaved, so a change in the machine's load falls on both kinds alike.
  for (int round = 0; round < kStartRounds; ++round) {
    char home[] = "/tmp/stuntline-bench-XXXXXX";
    if (!mkdtemp(home)) break;
    for (const char* var : vars) setenv(var, (std::string(home) + "/" + var).c_str(), 1);
    if (Start s = firstFrame(binary, scene); s.wall >= 0) fresh.push_back(s);
    if (Start s = firstFrame(binary, scene); s.wall >= 0) second.push_back(s);
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  for (const auto& [var, value] : saved)
    if (value.empty())
      unsetenv(var.c_str());
    else
      setenv(var.c_str(), value.c_str(), 1);
  if (fresh.empty() && second.empty()) {
    std::printf("first frame: %s never showed one\n", binary);
    return;
  }
  std::printf(
      "first frame (\"%s\", the game's binary, medians of %d, load average %.1f):\n  fresh save  %s\n"
      "  second start %s\n",
      scene.c_str(), kStartRounds, load[0], figures(fresh).c_str(), figures(second).c_str());
}

// Peak memory of the whole process, as a player runs it (default cap, frames reused): a fresh
// process per scene, so nothing measured before counts. The level is played by the autopilot.
int memoryChild(const char* scene, double seconds) {
  app::AppOptions o;
  o.memoryStore = true;
  o.startScene = scene;
  o.autopilot = true;
  o.width = kWidth;
  o.height = kHeight;
  float smallest = 1;
  int shrunk = 0;
  long last = 0;
  app::runWindowed(o, [&](Runtime& rt, GlRenderer& r) {
    pressIfActive(rt, "TutOk0");
    if (r.dynamicScale() < 1) ++shrunk;
    smallest = std::min(smallest, r.dynamicScale());
    last = statusKb("VmRSS:");
    return rt.time().unscaledTime < seconds;
  });
  std::printf("%ld %ld %.2f %d\n", statusKb("VmHWM:"), last, smallest, shrunk);
  return 0;
}

void memory(const char* self) {
  struct Case {
    const char* label;
    const char* scene;
    const char* seconds;
  };
  for (const Case& c : {Case{"menu", "Main", "4"}, Case{"level", "LevelsScene", "12"}}) {
    int fd[2];
    if (pipe(fd) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fd[1], 1);
      close(fd[0]);
      execl(self, self, "--memory-child", c.scene, c.seconds, (char*)nullptr);
      _exit(127);
    }
    close(fd[1]);
    FILE* f = fdopen(fd[0], "r");
    long hwm = 0, rss = 0;
    float smallest = 1;
    int shrunk = 0;
    if (std::fscanf(f, "%ld %ld %f %d", &hwm, &rss, &smallest, &shrunk) == 4)
      std::printf(
          "peak memory, %-6s (own process, %s s, capped): %ld MB peak, %ld MB on the last frame; 3D pass down to "
          "%.0f%% "
          "for %d frames\n",
          c.label, c.seconds, hwm / 1024, rss / 1024, smallest * 100, shrunk);
    fclose(f);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace benchwindow
