/*
 * Turns a text script of timed actions into input, store changes and checks on a running game.
 * load reads a bounded text file and parse turns each line into a step, checks its values and
 * sorts the steps by time; errors at this stage throw with file and line. The caller then calls
 * runDue repeatedly: it moves the drags under way, runs the steps now due through run, which hands
 * most of them to a handler for their kind, and flushes the UI. A failed check is counted and the
 * script goes on, while an abort records a reason and ends it. The handlers convert arguments
 * without checking them again, so they depend on what parse has refused.
 */
#include "app/Script.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"

namespace app {
namespace {
// One row per action: its name and the exact number of arguments. readArguments refuses names that
// have no row, and a row also needs a branch in run, or the step aborts there as unknown.
struct Form {
  const char* action;
  std::size_t args;
};
// expect-key KEY VALUE compares the stored value as text, whatever its type.
constexpr Form kForms[] = {{"press", 1},         {"hold", 1},
                           {"release", 1},       {"slider", 2},
                           {"key", 2},           {"set-key", 2},
                           {"timescale", 1},     {"touch-down", 2},
                           {"touch-move", 2},    {"touch-up", 0},
                           {"drag", 4},          {"tilt", 1},
                           {"expect-scene", 1},  {"expect-key", 2},
                           {"expect-active", 1}, {"expect-inactive", 1},
                           {"expect-text", 2},   {"expect-near", 5},
                           {"expect-yaw", 3},    {"type", 2},
                           {"post-score", 1},    {"unlock-achievement", 1}};

// The game-services operations a script may call, for runs that have no level to finish.
using Unlock = void (game::ZephManager::*)();
// The order matters: run uses the script's achievement number minus one as the index, so number 1
// calls the first entry and 23 the last.
constexpr Unlock kUnlocks[] = {&game::ZephManager::UnlockAchievment01, &game::ZephManager::UnlockAchievment02,
                               &game::ZephManager::UnlockAchievment03, &game::ZephManager::UnlockAchievment04,
                               &game::ZephManager::UnlockAchievment05, &game::ZephManager::UnlockAchievment06,
                               &game::ZephManager::UnlockAchievment07, &game::ZephManager::UnlockAchievment08,
                               &game::ZephManager::UnlockAchievment09, &game::ZephManager::UnlockAchievment10,
                               &game::ZephManager::UnlockAchievment11, &game::ZephManager::UnlockAchievment12,
                               &game::ZephManager::UnlockAchievment13, &game::ZephManager::UnlockAchievment14,
                               &game::ZephManager::UnlockAchievment15, &game::ZephManager::UnlockAchievment16,
                               &game::ZephManager::UnlockAchievment17, &game::ZephManager::UnlockAchievment18,
                               &game::ZephManager::UnlockAchievment19, &game::ZephManager::UnlockAchievment20,
                               &game::ZephManager::UnlockAchievment21, &game::ZephManager::UnlockAchievment22,
                               &game::ZephManager::UnlockAchievment23};
// Ties the table to the range 1 to 23 that checkValues accepts. With fewer entries, a number that
// passed the check would index past the end.
static_assert(std::size(kUnlocks) == 23);

// The whole text must be a finite number.
std::optional<double> number(const std::string& s) {
  // stod stops at the first character it cannot use, so "1.5x" uses 3 of 4 characters and is
  // refused. It also reads "nan" and "inf", hence the isfinite test, and throws on text without a
  // number or out of range, which becomes nullopt.
  try {
    std::size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Whole numbers that fit 32 bits. The value is read into a wider type first, so 3000000000 is
// refused by the range test rather than wrapped, and "12.5" is refused because reading stops at
// the point.
std::optional<int32_t> integer(const std::string& s) {
  try {
    std::size_t used = 0;
    long long v = std::stoll(s, &used);
    if (used != s.size() || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return std::nullopt;
    return int32_t(v);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Finds the entry whose expanded key names include this exact key; null when none does. Its type
// letter decides how set-key checks and stores the value.
const game::keys::CatalogueEntry* catalogueEntry(const std::string& key) {
  for (const auto& e : game::keys::catalogue())
    if (std::find(e.expand.begin(), e.expand.end(), key) != e.expand.end()) return &e;
  return nullptr;
}

// Script pixels are y down from the top-left; touches are y up.
glm::vec2 toTouch(glm::vec2 scriptPixel, glm::vec2 window) { return {scriptPixel.x, window.y - scriptPixel.y}; }

// Turns the +z axis by the rotation and measures its heading in the xz plane: 0 degrees faces +z,
// 90 faces +x, and the result lies between -180 and 180.
float yawDegrees(const glm::quat& q) {
  glm::vec3 f = q * glm::vec3(0, 0, 1);
  return glm::degrees(std::atan2(f.x, f.z));
}
}  // namespace

namespace {
// Far beyond any script a person writes; what is bigger is the wrong file.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
// Counted without the newline; a line of exactly this length still passes.
constexpr std::size_t kMaxLineBytes = 4096;
// A day of run time, as for --seconds.
constexpr double kMaxStepSeconds = 24 * 60 * 60;

// Only words the refusal in readScriptFile, which calls it once the file is known not to be a
// regular one.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The whole file, if it is a regular text file of bounded size; throws with the reason.
std::string readScriptFile(const std::string& file) {
  const auto refuse = [&](const std::string& why) { return std::runtime_error(file + ": " + why); };
  // Non-blocking, so opening a pipe with no writer returns at once instead of hanging the run.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw refuse(std::string("cannot open the script file: ") + std::strerror(errno));
  // Closes the descriptor on every way out, the throws below included. It is set up after the test
  // for a failed open, so it never holds a negative descriptor.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks about the open descriptor, not the path, so the file examined is the one read below even
  // if the name comes to point elsewhere.
  struct stat st {};
  if (fstat(fd, &st) != 0) throw refuse(std::string("cannot read the script file: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw refuse(std::string("is ") + kindOf(st.st_mode) + ", not a script file");
  // /proc and /sys files claim to be regular and empty, then stream without end.
  struct statfs fsInfo {};
  // A failing fstatfs is no reason to refuse: the read loop below still enforces the size limit.
  if (fstatfs(fd, &fsInfo) == 0 && (fsInfo.f_type == PROC_SUPER_MAGIC || fsInfo.f_type == SYSFS_MAGIC))
    throw refuse("is a kernel file, not a script file");
  if (std::uintmax_t(st.st_size) > kMaxScriptBytes)
    throw refuse("is " + std::to_string(st.st_size) + " bytes; a script may have at most " +
                 std::to_string(kMaxScriptBytes));
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can interrupt the read before any data arrives; that is no error, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw refuse(std::string("cannot read the script file: ") + std::strerror(errno));
    if (n == 0) break;
    text.append(buf, std::size_t(n));
    // The file may grow while it is read.
    if (text.size() > kMaxScriptBytes)
      throw refuse("is more than " + std::to_string(kMaxScriptBytes) + " bytes; that is not a script");
  }
  if (text.find('\0') != std::string::npos) throw refuse("holds NUL bytes; a script is text");
  // Checks line lengths with numbers for the message. Without a further newline nl becomes the
  // text's size, so the next start is one past it and the loop ends; an empty text makes one pass
  // over an empty line.
  std::size_t line = 1, start = 0;
  for (std::size_t nl; start <= text.size(); start = nl + 1, ++line) {
    nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    if (nl - start > kMaxLineBytes)
      throw std::runtime_error(file + ":" + std::to_string(line) + ": the line is longer than " +
                               std::to_string(kMaxLineBytes) + " bytes");
  }
  return text;
}
}  // namespace

Script Script::load(const std::string& file, glm::vec2 window) { return parse(readScriptFile(file), file, window); }

// An empty name means there is no script to load: the result is true and out stays as it was. A
// script that cannot be read or parsed is reported on standard error and gives false, also without
// touching out.
bool Script::loadOption(const std::string& file, std::optional<Script>& out, glm::vec2 window) {
  if (file.empty()) return true;
  try {
    out = load(file, window);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "stuntline: " << e.what() << "\n";
    return false;
  }
}

namespace {
// A comment is a "#" that opens the line or stands alone before a space: "#RRGGBB" is a value.
void dropComment(std::string& line) {
  // Tries each "#" in turn, since one that belongs to a value may come before the comment. In "2
  // expect-text Rank #1 # first" the "#" of "#1" has no space after it and stays; the next one
  // stands alone, so the line is cut there.
  for (std::size_t h = line.find('#'); h != std::string::npos; h = line.find('#', h + 1)) {
    bool opens = line.find_first_not_of(" \t") == h;
    bool alone = (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1]))) &&
                 (h + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[h + 1])));
    if (opens || alone) {
      line.erase(h);
      return;
    }
  }
}

// The action's arguments from the rest of its line; the last takes the rest of the line, so texts
// may hold spaces.
void readArguments(std::istringstream& ls, ScriptStep& st, const std::function<std::runtime_error(std::string)>& bad) {
  // Takes what is left after the time and the action into its own stream, so that arguments are
  // counted against this action's form alone.
  std::string rest;
  std::getline(ls, rest);
  std::istringstream rs(rest);
  const Form* form = nullptr;
  for (auto& f : kForms)
    if (st.action == f.action) form = &f;
  if (!form) throw bad("unknown action \"" + st.action + "\"");
  // With two arguments, "expect-text Title Level 1 done" gives "Title" and "Level 1 done". So a
  // name with spaces works only as the last argument, as in "press Play Again", and surplus words
  // after a numeric last argument join it and fail the number check.
  for (std::size_t i = 0; i < form->args; ++i) {
    std::string a;
    if (i + 1 == form->args) {
      std::getline(rs >> std::ws, a);
      while (!a.empty() && (a.back() == ' ' || a.back() == '\r')) a.pop_back();
    } else {
      rs >> a;
    }
    // Also catches a line that ends too early, since reading past the end leaves the word empty.
    // An empty text therefore cannot be given as an argument.
    if (a.empty()) throw bad("\"" + st.action + "\" needs " + std::to_string(form->args) + " argument(s)");
    st.args.push_back(a);
  }
  // The loop above does not run for an action without arguments, so surplus words need their own
  // test.
  if (form->args == 0) {
    std::string extra;
    if (rs >> extra) throw bad("\"" + st.action + "\" takes no argument, found \"" + extra + "\"");
  }
}

// Checked when the file is read: a bad value found mid-run would stop the run half done.
void checkValues(const ScriptStep& st, glm::vec2 window, const std::function<std::runtime_error(std::string)>& bad) {
  // Throws unless the argument is a finite number. The step handlers dereference number() on these
  // same arguments with no test, so a new numeric argument must be checked here too.
  auto needNumber = [&](std::size_t i, const char* what) {
    auto v = number(st.args[i]);
    if (!v) throw bad("expected " + std::string(what) + ", found \"" + st.args[i] + "\"");
    return *v;
  };
  const std::string& a = st.action;
  if (a == "slider") needNumber(1, "a slider value");
  if (a == "key" && st.args[1] != "down" && st.args[1] != "up")
    throw bad("\"key\" expects down or up, found \"" + st.args[1] + "\"");
  if (a == "timescale" && needNumber(0, "a time scale") < 0) throw bad("a time scale cannot be negative");
  if (a == "tilt") {
    double x = needNumber(0, "a tilt between -1 and 1");
    if (x < -1 || x > 1) throw bad("expected a tilt between -1 and 1, found \"" + st.args[0] + "\"");
  }
  // Still in script pixels, y down from the top. The far edges are excluded: in a window 1280
  // wide, x may be 0 or more but must be below 1280.
  if (a == "touch-down" || a == "touch-move") {
    double x = needNumber(0, "an x in pixels"), y = needNumber(1, "a y in pixels");
    if (x < 0 || y < 0 || x >= window.x || y >= window.y)
      throw bad("(" + st.args[0] + ", " + st.args[1] + ") is outside the " + std::to_string(int(window.x)) + "x" +
                std::to_string(int(window.y)) + " window");
  }
  // Only the numbers can be judged here. Whether the drag stays in the window depends on where its
  // object is drawn, which dragStep finds out when it runs.
  if (a == "drag") {
    needNumber(1, "a distance in pixels");
    needNumber(2, "a distance in pixels");
    const double seconds = needNumber(3, "a time in seconds");
    if (seconds < 0) throw bad("a drag cannot take negative time");
    // Bounded as step times are: a drag that never ends would hold the run for ever.
    if (seconds > kMaxStepSeconds)
      throw bad(st.args[3] + " s is more than a day (" + std::to_string(int(kMaxStepSeconds)) + " s) for a drag");
  }
  // Argument 0 is the object's name, 1 to 3 are the point and 4 is the tolerance.
  if (a == "expect-near") {
    for (std::size_t i = 1; i < 4; ++i) needNumber(i, "a coordinate");
    if (needNumber(4, "a tolerance") < 0) throw bad("a tolerance cannot be negative");
  }
  if (a == "expect-yaw") {
    needNumber(1, "an angle in degrees");
    if (needNumber(2, "a tolerance") < 0) throw bad("a tolerance cannot be negative");
  }
  // The catalogue's type decides what the value must look like; a type other than 'i' or 'f'
  // accepts any text. controlStep looks the entry up again and relies on its being found.
  if (a == "set-key") {
    const auto* e = catalogueEntry(st.args[0]);
    if (!e) throw bad("\"" + st.args[0] + "\" is no key of the game");
    if (e->type == 'i' && !integer(st.args[1]))
      throw bad("key \"" + st.args[0] + "\" holds an integer, found \"" + st.args[1] + "\"");
    if (e->type == 'f' && !number(st.args[1]))
      throw bad("key \"" + st.args[0] + "\" holds a number, found \"" + st.args[1] + "\"");
  }
  if (a == "post-score") {
    auto v = integer(st.args[0]);
    if (!v || *v < 0) throw bad("expected a score of 0 or more, found \"" + st.args[0] + "\"");
  }
  if (a == "unlock-achievement") {
    auto v = integer(st.args[0]);
    if (!v || *v < 1 || *v > 23) throw bad("expected an achievement number 1 to 23, found \"" + st.args[0] + "\"");
  }
}
}  // namespace

Script Script::parse(const std::string& text, const std::string& where, glm::vec2 window) {
  Script s;
  s.where_ = where;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so messages give the line number an
    // editor shows.
    ++n;
    dropComment(line);
    std::istringstream ls(line);
    std::string t;
    if (!(ls >> t)) continue;
    const std::string place = where + ":" + std::to_string(n) + ": ";
    const auto bad = [&](const std::string& why) { return std::runtime_error(place + why); };
    ScriptStep st;
    st.line = n;
    // NaN would pass "< 0" and break the sort; infinity would keep the run going for ever.
    auto at = number(t);
    if (!at || *at < 0) throw bad("expected a time in seconds, found \"" + t + "\"");
    st.at = *at;
    if (st.at > kMaxStepSeconds)
      throw bad(t + " s is more than a day (" + std::to_string(int(kMaxStepSeconds)) + " s)");
    if (!(ls >> st.action)) throw bad("missing action after the time");
    readArguments(ls, st, bad);
    checkValues(st, window, bad);
    s.steps_.push_back(std::move(st));
  }
  // Lines may come in any order of time. The sort must be stable: a press and a check both at
  // second 2 have to run in the order they were written.
  std::stable_sort(s.steps_.begin(), s.steps_.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return s;
}

// When the last step is due or the last drag arrives, whichever is later: a drag at 3 that takes 2
// seconds gives 5 even if the last step is at 4. A script without steps gives 0.
double Script::endTime() const {
  double end = 0;
  for (const ScriptStep& s : steps_) {
    end = std::max(end, s.at);
    if (s.action == "drag") end = std::max(end, s.at + *number(s.args[3]));
  }
  return end;
}

// Returns false when a step failed in this call or the script has aborted. next_ moves on after a
// failed step too, so each step runs at most once.
bool Script::runDue(engine::Runtime& rt) {
  if (aborted()) return false;
  bool ok = true;
  // Comes before the due steps, so a drag begun in this call first moves on the next one.
  advanceDrags(rt);
  // Unscaled time keeps the script going while a timescale of 0 stops the game. The small margin
  // lets a step at 0.1 run on the frame whose summed time falls just short of 0.1 by rounding.
  while (!aborted() && next_ < steps_.size() && steps_[next_].at <= rt.time().unscaledTime + 1e-6) {
    if (!run(rt, steps_[next_])) {
      ok = false;
      ++failures_;
    }
    ++next_;
  }
  // Whatever the steps sent reaches the UI now, before the frame that follows.
  if (auto* r = engine::UiRouter::of(rt)) r->flush();
  return ok && !aborted();
}

// A drag moves its finger on every frame, in real time, and lifts it on the frame after it arrives.
void Script::advanceDrags(engine::Runtime& rt) {
  auto* router = engine::UiRouter::of(rt);
  for (auto it = drags_.begin(); it != drags_.end();) {
    Drag& d = *it;
    // The finger was lifted by something else or there is no router any more, so there is nothing
    // left to move or lift.
    if (!router || !router->fingerDown(d.finger)) {
      it = drags_.erase(it);
      continue;
    }
    // Set by the previous call, so the UI has had a frame with the finger at the end point before
    // it lifts.
    if (d.arrived) {
      router->touchUp(d.finger);
      it = drags_.erase(it);
      continue;
    }
    // The share of the way covered: a 2 second drag started at 3.0 is at 0.25 when the clock reads
    // 3.5. Working from the start point each time keeps frame lengths from adding up an error, and
    // a drag of 0 seconds arrives at once without dividing by zero.
    double k = d.seconds > 0 ? std::min(1.0, (rt.time().unscaledTime - d.start) / d.seconds) : 1.0;
    router->touchMove(d.finger, d.from + d.by * float(k));
    d.arrived = k >= 1.0;
    ++it;
  }
}

// What a handler needs for one step. It holds references to the runtime, the step and the script's
// abort reason, so it must not outlive the call of run that builds it.
struct Script::Due {
  engine::Runtime& rt;
  const ScriptStep& s;
  std::string place;
  std::string& abortReason;
  const std::string& a0;
  engine::UiRouter* router;
  glm::vec2 window;

  // Logs a failed check and returns false, so a handler can return the call itself; the steps
  // after it still run.
  bool fail(const std::string& why) const {
    engine::logError("script ", place, why);
    return false;
  }
  // Not a failed check: the step cannot be done, and what follows would run on a false footing.
  bool abort(const std::string& why) const {
    abortReason = place + why;
    engine::logError("script ", place, why, "; the run stops here");
    return false;
  }
};

bool Script::run(engine::Runtime& rt, const ScriptStep& s) {
  // Due keeps a reference to the first argument; touch-up has none, so it refers to this string
  // instead, which outlives the call.
  static const std::string none;
  auto* router = engine::UiRouter::of(rt);
  Due d{rt,
        s,
        where_ + ":" + std::to_string(s.line) + ": ",
        abortReason_,
        s.args.empty() ? none : s.args[0],
        router,
        router ? router->screen() : glm::vec2(1280, 720)};
  const std::string& a = s.action;
  if (a == "press" || a == "hold" || a == "release") return buttonStep(d);
  if (a == "touch-down" || a == "touch-move" || a == "touch-up") return touchStep(d);
  if (a == "drag") return dragStep(d);
  if (a == "slider" || a == "type" || a == "key" || a == "set-key" || a == "timescale" || a == "tilt")
    return controlStep(d);
  if (a == "expect-scene" || a == "expect-key" || a == "expect-active" || a == "expect-inactive" || a == "expect-text")
    return checkStep(d);
  if (a == "expect-near" || a == "expect-yaw") return poseStep(d);
  if (a == "post-score") {
    game::ZephManager::Instance()->postScore(*integer(d.a0));
    return true;
  }
  if (a == "unlock-achievement") {
    (game::ZephManager::Instance()->*kUnlocks[std::size_t(*integer(d.a0) - 1)])();
    return true;
  }
  // Reached only when kForms lists an action that no branch above handles, because parse has
  // refused every name outside that table.
  return d.abort("unknown action " + s.action);
}

bool Script::buttonStep(Due& d) {
  const ScriptStep& s = d.s;
  const std::string& a0 = d.a0;
  auto* router = d.router;
  if (!router) return d.abort("this run has no UI router");
  // Handled before the button is looked up: only the finger stored by hold matters, so a release
  // works even if the button has been hidden or removed meanwhile.
  if (s.action == "release") {
    auto it = held_.find(a0);
    if (it == held_.end()) return d.abort("button \"" + a0 + "\" is not held (hold it first)");
    router->touchUp(it->second);
    held_.erase(it);
    return true;
  }
  // An active object is preferred. An inactive one of that name is still taken, so that
  // unreachable can give the reason instead of a plain "no button".
  engine::GameObject* o = d.rt.find(a0);
  if (!o) o = d.rt.findIncludingInactive(a0);
  if (!o || !o->getComponent<engine::Button>())
    return d.abort("no button named \"" + a0 + "\" in \"" + d.rt.activeSceneName() + "\"");
  // Must come before the touch: the next line dereferences the button's centre without a test and
  // relies on the button having been found reachable.
  if (std::string why = router->unreachable(*o); !why.empty()) return d.abort("button \"" + a0 + "\" " + why);
  int finger = router->touchDown(*router->centreOf(*o));
  // A press goes down and up within one step. A hold keeps its finger under the button's name
  // until a release with the same name.
  if (s.action == "press")
    router->touchUp(finger);
  else
    held_[a0] = finger;
  return true;
}

// Works a single free finger, kept in touchFinger_ between steps and set to -1 once lifted.
// Presses, holds and drags have fingers of their own.
bool Script::touchStep(Due& d) {
  const ScriptStep& s = d.s;
  auto* router = d.router;
  if (!router) return d.abort("this run has no UI router");
  if (s.action == "touch-up") {
    if (!router->touchUp(touchFinger_)) return d.abort("touch-up without a touch-down");
    touchFinger_ = -1;
    return true;
  }
  glm::vec2 p = toTouch({float(*number(s.args[0])), float(*number(s.args[1]))}, d.window);
  if (s.action == "touch-down") {
    // A second touch-down without a touch-up lifts the earlier finger first; its number is about
    // to be overwritten, and nothing could lift it afterwards.
    if (router->fingerDown(touchFinger_)) router->touchUp(touchFinger_);
    touchFinger_ = router->touchDown(p);
  } else if (!router->touchMove(touchFinger_, p)) {
    return d.abort("touch-move without a touch-down");
  }
  return true;
}

bool Script::dragStep(Due& d) {
  const ScriptStep& s = d.s;
  const std::string& a0 = d.a0;
  auto* router = d.router;
  if (!router) return d.abort("this run has no UI router");
  engine::GameObject* o = d.rt.find(a0);
  if (!o) return d.abort("no active object named \"" + a0 + "\" to drag");
  auto centre = router->centreOf(*o);
  if (!centre) return d.abort("\"" + a0 + "\" is not drawn on an active canvas");
  // The script's distance counts y downwards and touches count it upwards, so "100 50" becomes
  // (100, -50).
  glm::vec2 by{float(*number(s.args[1])), -float(*number(s.args[2]))};
  glm::vec2 end = *centre + by;
  if (end.x < 0 || end.y < 0 || end.x >= d.window.x || end.y >= d.window.y)
    return d.abort("the drag from \"" + a0 + "\" would end outside the window");
  Drag drag;
  // The finger goes down now, but the movement is left to advanceDrags on later calls, so other
  // steps can run while the drag goes on.
  drag.finger = router->touchDown(*centre);
  drag.from = *centre;
  drag.by = by;
  drag.start = d.rt.time().unscaledTime;
  drag.seconds = *number(s.args[3]);
  drag.place = d.place;
  drags_.push_back(drag);
  return true;
}

// What a script sets directly: a slider, a text field, a key of the keyboard or the store, the
// time scale, the tilt.
bool Script::controlStep(Due& d) {
  engine::Runtime& rt = d.rt;
  const ScriptStep& s = d.s;
  const std::string& a0 = d.a0;
  if (s.action == "slider") {
    engine::GameObject* o = rt.find(a0);
    auto* sl = o ? o->getComponent<engine::Slider>() : nullptr;
    if (!sl) return d.abort("no active slider named \"" + a0 + "\"");
    sl->setValue(float(*number(s.args[1])));
    return true;
  }
  if (s.action == "type") {
    // As a player does it: the field's whole text typed over, then Enter.
    engine::GameObject* o = rt.find(a0);
    // A missing or unusable text field is a failed check and the script continues, whereas a
    // missing slider above aborts it.
    auto* f = o ? o->getComponent<engine::InputField>() : nullptr;
    if (!f || !f->usable()) return d.fail("no active text field named \"" + a0 + "\"");
    // The selection makes the insert replace the old text rather than add to it, and the edit ends
    // only once the new text is in.
    f->selectAll();
    engine::textedit::insert(*f, s.args[1]);
    f->endEdit();
    return true;
  }
  if (s.action == "key") {
    // Without an input service the step does nothing and still counts as done; the tilt below does
    // the same.
    if (auto* in = rt.service<engine::Input>()) in->setKey(a0, s.args[1] == "down");
    return true;
  }
  if (s.action == "set-key") {
    engine::PrefStore* st = rt.store();
    if (!st) return d.abort("this run has no store");
    // The catalogue chooses the stored type, not the look of the value: "5" for an 'f' key is
    // stored as a float. parse has already made sure that the entry exists and the value converts.
    switch (catalogueEntry(a0)->type) {
      case 'i': st->setInt(a0, *integer(s.args[1])); break;
      case 'f': st->setFloat(a0, float(*number(s.args[1]))); break;
      default: st->setString(a0, s.args[1]); break;
    }
    return true;
  }
  if (s.action == "timescale") {
    rt.time().timeScale = float(*number(a0));
    return true;
  }
  if (auto* in = rt.service<engine::Input>()) {  // tilt
    float x = float(*number(a0));
    // Keeps the vector at length 1, as gravity seen by a tilted device: a tilt of 0.6 gives (0.6,
    // -0.8, 0). The max keeps the square root's argument from going below zero.
    in->acceleration = {x, -std::sqrt(std::max(0.0f, 1.0f - x * x)), 0.0f};
  }
  return true;
}

bool Script::checkStep(Due& d) {
  engine::Runtime& rt = d.rt;
  const ScriptStep& s = d.s;
  const std::string& a0 = d.a0;
  if (s.action == "expect-scene") {
    if (rt.activeSceneName() != a0)
      return d.fail("expected scene \"" + a0 + "\", it is \"" + rt.activeSceneName() + "\"");
    return true;
  }
  if (s.action == "expect-key") {
    engine::PrefStore* st = rt.store();
    // Stays in place when the key or the whole store is absent, so "expect-key KEY (missing)"
    // checks that a key is not set.
    std::string got = "(missing)";
    if (st && st->hasKey(a0)) {
      switch (*st->typeOf(a0)) {
        case engine::PrefType::Int: got = std::to_string(st->getInt(a0)); break;
        case engine::PrefType::Float: {
          std::ostringstream os;
          // A stream writes 0.5 as "0.5", where to_string would give "0.500000". It keeps six
          // significant digits, so 1234567 reads "1.23457e+06" and the script must spell it that
          // way.
          os << st->getFloat(a0);
          got = os.str();
          break;
        }
        case engine::PrefType::String: got = st->getString(a0); break;
      }
    }
    if (got != s.args[1]) return d.fail("expected key \"" + a0 + "\" = " + s.args[1] + ", it is " + got);
    return true;
  }
  if (s.action == "expect-active" || s.action == "expect-inactive") {
    bool want = s.action == "expect-active";
    // Inactive objects are searched for both actions, so an object that is merely hidden is
    // reported as inactive rather than as not found.
    engine::GameObject* o = rt.findIncludingInactive(a0);
    if (!o) return d.fail("no object named \"" + a0 + "\"");
    if (o->activeInHierarchy() != want) return d.fail("object \"" + a0 + "\" is " + (want ? "inactive" : "active"));
    return true;
  }
  engine::GameObject* o = rt.findIncludingInactive(a0);  // expect-text
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  if (!t) return d.fail("no text named \"" + a0 + "\"");
  if (t->text != s.args[1]) return d.fail("text \"" + a0 + "\" is \"" + t->text + "\", expected \"" + s.args[1] + "\"");
  return true;
}

// Where an object stands (expect-near) or faces (expect-yaw).
bool Script::poseStep(Due& d) {
  const ScriptStep& s = d.s;
  const std::string& a0 = d.a0;
  engine::GameObject* o = d.rt.findIncludingInactive(a0);
  if (!o) return d.fail("no object named \"" + a0 + "\"");
  if (s.action == "expect-near") {
    glm::vec3 want{float(*number(s.args[1])), float(*number(s.args[2])), float(*number(s.args[3]))};
    glm::vec3 got = o->transform().position();
    float off = glm::length(got - want);
    // The tolerance is a straight-line distance over all three axes, and a distance equal to it
    // passes.
    if (off > float(*number(s.args[4]))) {
      std::ostringstream os;
      os << "object \"" << a0 << "\" is at (" << got.x << ", " << got.y << ", " << got.z << "), " << off
         << " from the expected point";
      return d.fail(os.str());
    }
    return true;
  }
  float got = yawDegrees(o->transform().rotation());
  // The remainder takes the short way round the circle: facing 179 with -179 expected differs by
  // 358, which becomes -2 and so 2 degrees off. A plain difference would fail near the half turn.
  float off = std::fabs(std::remainder(got - float(*number(s.args[1])), 360.0f));
  if (off > float(*number(s.args[2]))) {
    std::ostringstream os;
    os << "object \"" << a0 << "\" faces " << got << " degrees";
    return d.fail(os.str());
  }
  return true;
}

}  // namespace app
