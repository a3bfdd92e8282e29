#include "app/Script.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/TextEditing.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Widgets.h"

namespace app {
namespace {
struct Form {
  const char* action;
  std::size_t args;
};
// expect-key KEY VALUE compares the stored value as text, whatever its type.
constexpr Form kForms[] = {{"press", 1},        {"hold", 1},         {"release", 1},      {"slider", 2},
                           {"key", 2},          {"expect-scene", 1}, {"expect-key", 2},   {"expect-active", 1},
                           {"expect-inactive", 1}, {"expect-text", 2}, {"set-key", 3}, {"type", 2}};
}  // namespace

namespace {
// Far beyond any script a person writes; what is bigger is the wrong file.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
constexpr std::size_t kMaxLineBytes = 4096;
// A day of run time, as for --seconds.
constexpr double kMaxStepSeconds = 24 * 60 * 60;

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
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) throw refuse(std::string("cannot read the script file: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw refuse(std::string("is ") + kindOf(st.st_mode) + ", not a script file");
  // /proc and /sys files claim to be regular and empty, then stream without end.
  struct statfs fsInfo {};
  if (fstatfs(fd, &fsInfo) == 0 && (fsInfo.f_type == PROC_SUPER_MAGIC || fsInfo.f_type == SYSFS_MAGIC))
    throw refuse("is a kernel file, not a script file");
  if (std::uintmax_t(st.st_size) > kMaxScriptBytes)
    throw refuse("is " + std::to_string(st.st_size) + " bytes; a script may have at most " +
                 std::to_string(kMaxScriptBytes));
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw refuse(std::string("cannot read the script file: ") + std::strerror(errno));
    if (n == 0) break;
    text.append(buf, std::size_t(n));
    // The file may grow while it is read.
    if (text.size() > kMaxScriptBytes)
      throw refuse("is more than " + std::to_string(kMaxScriptBytes) + " bytes; that is not a script");
  }
  if (text.find('\0') != std::string::npos) throw refuse("holds NUL bytes; a script is text");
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

Script Script::load(const std::string& file) { return parse(readScriptFile(file), file); }

bool Script::loadOption(const std::string& file, std::optional<Script>& out) {
  if (file.empty()) return true;
  try {
    out = load(file);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "stuntline: " << e.what() << "\n";
    return false;
  }
}

Script Script::parse(const std::string& text, const std::string& where) {
  Script s;
  s.where_ = where;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (auto h = line.find('#'); h != std::string::npos) line.erase(h);
    std::istringstream ls(line);
    std::string t;
    if (!(ls >> t)) continue;
    ScriptStep st;
    st.line = n;
    try {
      std::size_t used = 0;
      st.at = std::stod(t, &used);
      // NaN would pass "< 0" and break the sort; infinity would keep the run going for ever.
      if (used != t.size() || !std::isfinite(st.at) || st.at < 0) throw std::invalid_argument(t);
    } catch (const std::exception&) {
      throw std::runtime_error(where + ":" + std::to_string(n) + ": expected a time in seconds, found \"" + t + "\"");
    }
    if (st.at > kMaxStepSeconds)
      throw std::runtime_error(where + ":" + std::to_string(n) + ": " + t + " s is more than a day (" +
                               std::to_string(int(kMaxStepSeconds)) + " s)");
    if (!(ls >> st.action)) throw std::runtime_error(where + ":" + std::to_string(n) + ": missing action after the time");
    std::string rest;
    std::getline(ls, rest);
    std::istringstream rs(rest);
    // The last argument takes the rest of the line, so texts may hold spaces.
    const Form* form = nullptr;
    for (auto& f : kForms)
      if (st.action == f.action) form = &f;
    if (!form) throw std::runtime_error(where + ":" + std::to_string(n) + ": unknown action \"" + st.action + "\"");
    for (std::size_t i = 0; i < form->args; ++i) {
      std::string a;
      if (i + 1 == form->args) {
        std::getline(rs >> std::ws, a);
        while (!a.empty() && (a.back() == ' ' || a.back() == '\r')) a.pop_back();
      } else {
        rs >> a;
      }
      if (a.empty())
        throw std::runtime_error(where + ":" + std::to_string(n) + ": \"" + st.action + "\" needs " +
                                 std::to_string(form->args) + " argument(s)");
      st.args.push_back(a);
    }
    if (st.action == "slider") {
      // Checked here: a bad number found mid-run would throw out of the frame loop.
      std::size_t used = 0;
      float v = 0;
      try {
        v = std::stof(st.args[1], &used);
      } catch (const std::exception&) {
      }
      if (used == 0 || used != st.args[1].size() || !std::isfinite(v))
        throw std::runtime_error(where + ":" + std::to_string(n) + ": expected a slider value, found \"" +
                                 st.args[1] + "\"");
    }
    if (st.action == "set-key") {
      // set-key KEY int|float|string VALUE: a saved game's state, written before the step's frame runs.
      const std::string& type = st.args[1];
      bool ok = type == "string";
      try {
        std::size_t used = 0;
        if (type == "int") {
          long long v = std::stoll(st.args[2], &used);
          ok = used == st.args[2].size() && v >= INT32_MIN && v <= INT32_MAX;
        } else if (type == "float") {
          float v = std::stof(st.args[2], &used);
          ok = used == st.args[2].size() && std::isfinite(v);
        }
      } catch (const std::exception&) {
        ok = false;
      }
      if (!ok)
        throw std::runtime_error(where + ":" + std::to_string(n) + ": set-key expects KEY int|float|string VALUE, found \"" +
                                 type + " " + st.args[2] + "\"");
    }
    s.steps_.push_back(std::move(st));
  }
  std::stable_sort(s.steps_.begin(), s.steps_.end(), [](auto& a, auto& b) { return a.at < b.at; });
  return s;
}

bool Script::runDue(engine::Runtime& rt) {
  bool ok = true;
  while (next_ < steps_.size() && steps_[next_].at <= rt.time().unscaledTime + 1e-6) {
    if (!run(rt, steps_[next_])) {
      ok = false;
      ++failures_;
    }
    ++next_;
  }
  return ok;
}

bool Script::run(engine::Runtime& rt, const ScriptStep& s) {
  std::string place = where_ + ":" + std::to_string(s.line) + ": ";
  auto fail = [&](const std::string& why) {
    engine::logError("script ", place, why);
    return false;
  };
  const std::string& a0 = s.args.empty() ? std::string() : s.args[0];
  if (s.action == "press" || s.action == "hold" || s.action == "release") {
    engine::GameObject* o = rt.find(a0);
    auto* b = o ? o->getComponent<engine::Button>() : nullptr;
    if (!b) return fail("no active button named \"" + a0 + "\" in \"" + rt.activeSceneName() + "\"");
    if (s.action == "press") {
      if (!b->click()) return fail("button \"" + a0 + "\" is not interactable");
    } else if (s.action == "hold") {
      b->press();
    } else {
      b->release(true);
    }
    return true;
  }
  if (s.action == "slider") {
    engine::GameObject* o = rt.find(a0);
    auto* sl = o ? o->getComponent<engine::Slider>() : nullptr;
    if (!sl) return fail("no active slider named \"" + a0 + "\"");
    sl->setValue(std::stof(s.args[1]));
    return true;
  }
  if (s.action == "set-key") {
    engine::PrefStore* st = rt.store();
    if (!st) return fail("no preference store to write \"" + a0 + "\"");
    if (s.args[1] == "int") st->setInt(a0, int32_t(std::stoll(s.args[2])));
    else if (s.args[1] == "float") st->setFloat(a0, std::stof(s.args[2]));
    else st->setString(a0, s.args[2]);
    return true;
  }
  if (s.action == "type") {
    // As a player does it: the field's whole text typed over, then Enter.
    engine::GameObject* o = rt.find(a0);
    auto* f = o ? o->getComponent<engine::InputField>() : nullptr;
    if (!f || !f->usable()) return fail("no active text field named \"" + a0 + "\"");
    f->selectAll();
    engine::textedit::insert(*f, s.args[1]);
    f->endEdit();
    return true;
  }
  if (s.action == "key") {
    if (auto* in = rt.service<engine::Input>()) in->setKey(a0, s.args[1] == "down");
    return true;
  }
  if (s.action == "expect-scene") {
    if (rt.activeSceneName() != a0) return fail("expected scene \"" + a0 + "\", it is \"" + rt.activeSceneName() + "\"");
    return true;
  }
  if (s.action == "expect-key") {
    engine::PrefStore* st = rt.store();
    std::string got = "(missing)";
    if (st && st->hasKey(a0)) {
      switch (*st->typeOf(a0)) {
        case engine::PrefType::Int: got = std::to_string(st->getInt(a0)); break;
        case engine::PrefType::Float: {
          std::ostringstream os;
          os << st->getFloat(a0);
          got = os.str();
          break;
        }
        case engine::PrefType::String: got = st->getString(a0); break;
      }
    }
    if (got != s.args[1]) return fail("expected key \"" + a0 + "\" = " + s.args[1] + ", it is " + got);
    return true;
  }
  if (s.action == "expect-active" || s.action == "expect-inactive") {
    bool want = s.action == "expect-active";
    engine::GameObject* o = rt.findIncludingInactive(a0);
    if (!o) return fail("no object named \"" + a0 + "\"");
    if (o->activeInHierarchy() != want) return fail("object \"" + a0 + "\" is " + (want ? "inactive" : "active"));
    return true;
  }
  if (s.action == "expect-text") {
    engine::GameObject* o = rt.findIncludingInactive(a0);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    if (!t) return fail("no text named \"" + a0 + "\"");
    if (t->text != s.args[1]) return fail("text \"" + a0 + "\" is \"" + t->text + "\", expected \"" + s.args[1] + "\"");
    return true;
  }
  return fail("unknown action " + s.action);
}

}  // namespace app
