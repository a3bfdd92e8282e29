// The one place game code reaches the running app without being handed it:
// the read-only data tables (settings, cars, upgrades, ads, services) behind
// accessors that code with no runtime at hand calls. The store and the
// services are never reached this way: scenes and behaviours pass their own
// runtime (prefs(rt), runtime().service<...>()).
#pragma once
#include "engine/core/Runtime.h"

namespace game {

inline engine::Runtime* runningApp() { return engine::Runtime::current(); }

}  // namespace game
