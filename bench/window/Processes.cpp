#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Process start to the splash's first frame: this program run again as the game, a few times.
int startupChild() {
  app::AppOptions o;  // the player's own data folder (and its glyph cache), as a real start
  int frames = 0;
  app::runWindowed(o, [&](Runtime& rt) {
    if (frames++ == 0) std::printf("%s %.6f\n", rt.activeSceneName().c_str(), wallNow());
    return false;
  });
  return 0;
}

void startup(const char* self) {
  std::vector<double> ms;
  std::string scene;
  // A player's first start: a fresh home of its own (save, settings, the game's cache), kept for the
  // starts after it.
  char home[] = "/tmp/stuntline-bench-XXXXXX";
  if (!mkdtemp(home)) return;
  std::vector<std::pair<std::string, std::string>> saved;
  // The GL driver's own shader cache is the machine's, not the save's: it stays where it was.
  if (!std::getenv("MESA_SHADER_CACHE_DIR")) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* user = std::getenv("HOME");
    std::string dir = cache && *cache ? cache : std::string(user ? user : "/tmp") + "/.cache";
    saved.emplace_back("MESA_SHADER_CACHE_DIR", "");
    setenv("MESA_SHADER_CACHE_DIR", (dir + "/mesa_shader_cache").c_str(), 1);
  }
  for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
    const char* old = std::getenv(var);
    saved.emplace_back(var, old ? old : "");
    setenv(var, (std::string(home) + "/" + var).c_str(), 1);
  }
  for (int i = 0; i < 7; ++i) {
    int fd[2];
    if (pipe(fd) != 0) return;
    // Spawned, not forked: copying this process's own window and driver threads is no part of a player's start.
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_adddup2(&io, fd[1], 1);
    posix_spawn_file_actions_addclose(&io, fd[0]);
    char arg0[] = "bench_window", arg1[] = "--startup-child";
    char* args[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    double t0 = wallNow();
    int spawned = posix_spawn(&pid, self, &io, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&io);
    close(fd[1]);
    if (spawned != 0) {
      close(fd[0]);
      return;
    }
    char buf[256] = {};
    FILE* f = fdopen(fd[0], "r");
    double t1 = 0;
    char name[64] = {};
    if (std::fscanf(f, "%63s %lf", name, &t1) == 2) {
      ms.push_back((t1 - t0) * 1000.0);
      scene = name;
    }
    (void)buf;
    fclose(f);
    waitpid(pid, nullptr, 0);
  }
  for (const auto& [var, value] : saved)
    if (value.empty())
      unsetenv(var.c_str());
    else
      setenv(var.c_str(), value.c_str(), 1);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  if (ms.empty()) return;
  // The first start is a fresh save's; the median is a second start's.
  std::printf("first frame (\"%s\"): fresh save %.0f ms, median of %zu %.0f ms\n", scene.c_str(), ms[0], ms.size(),
              [&] {
                std::vector<double> s = ms;
                std::sort(s.begin(), s.end());
                return s[s.size() / 2];
              }());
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
