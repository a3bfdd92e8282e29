#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/store/PrefStore.h"
#include "engine/ui/Widgets.h"
#include "game/services/ZephManager.h"

namespace app {
namespace {
struct Form {
  const char* action;
  std::size_t args;
};
// expect-key KEY VALUE compares the stored value as text, whatever its type.
constexpr Form kForms[] = {{"press", 1},        {"hold", 1},         {"release", 1},      {"slider", 2},
                           {"key", 2},          {"expect-scene", 1}, {"expect-key", 2},   {"expect-active", 1},
                           {"expect-inactive", 1}, {"expect-text", 2},  {"post-score", 1},   {"unlock-achievement", 1}};

// The game-services operations a script may call, for runs that have no level to finish.
using Unlock = void (game::ZephManager::*)();
constexpr Unlock kUnlocks[] = {
    &game::ZephManager::UnlockAchievment01, &game::ZephManager::UnlockAchievment02, &game::ZephManager::UnlockAchievment03,
    &game::ZephManager::UnlockAchievment04, &game::ZephManager::UnlockAchievment05, &game::ZephManager::UnlockAchievment06,
    &game::ZephManager::UnlockAchievment07, &game::ZephManager::UnlockAchievment08, &game::ZephManager::UnlockAchievment09,
    &game::ZephManager::UnlockAchievment10, &game::ZephManager::UnlockAchievment11, &game::ZephManager::UnlockAchievment12,
    &game::ZephManager::UnlockAchievment13, &game::ZephManager::UnlockAchievment14, &game::ZephManager::UnlockAchievment15,
    &game::ZephManager::UnlockAchievment16, &game::ZephManager::UnlockAchievment17, &game::ZephManager::UnlockAchievment18,
    &game::ZephManager::UnlockAchievment19, &game::ZephManager::UnlockAchievment20, &game::ZephManager::UnlockAchievment21,
    &game::ZephManager::UnlockAchievment22, &game::ZephManager::UnlockAchievment23};
}  // namespace

Script Script::load(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file + ": cannot open the script file");
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), file);
}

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
    if (st.action == "post-score" || st.action == "unlock-achievement") {
      const bool unlock = st.action == "unlock-achievement";
      std::size_t used = 0;
      long long v = -1;
      try {
        v = std::stoll(st.args[0], &used);
      } catch (const std::exception&) {
      }
      if (used == 0 || used != st.args[0].size() || v < (unlock ? 1 : 0) || v > (unlock ? 23 : 2147483647LL))
        throw std::runtime_error(where + ":" + std::to_string(n) + ": expected " +
                                 (unlock ? "an achievement number 1 to 23" : "a score of 0 or more") + ", found \"" +
                                 st.args[0] + "\"");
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
  if (s.action == "post-score") {
    game::ZephManager::Instance()->postScore(std::stoll(a0));
    return true;
  }
  if (s.action == "unlock-achievement") {
    (game::ZephManager::Instance()->*kUnlocks[std::stoi(a0) - 1])();
    return true;
  }
  return fail("unknown action " + s.action);
}

}  // namespace app
