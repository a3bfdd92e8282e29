// A typed preference key of the game: its exact letters, its type and its
// first value. Families build their keys by appending indices. Declared once
// in Keys.h; code uses those declarations, never string literals.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

template <class T>
struct PrefKey {
  std::string name;
  T first{};
};

enum class FamilyRule {
  PerCar,       // prefix + c, c = 0..9
  PerCarTwice,  // prefix + c + c (upgrade step counters)
  PerLevel,     // prefix + n, n = level index + 1 = 1..15
  PerOwnedCar,  // prefix + c, c = 1..10 (car 0 is always owned)
};

template <class T>
struct KeyFamily {
  std::string_view prefix;
  FamilyRule rule;
  T first{};
  PrefKey<T> operator()(int i) const {
    std::string n(prefix);
    n += std::to_string(i);
    if (rule == FamilyRule::PerCarTwice) n += std::to_string(i);
    return {std::move(n), first};
  }
};

}  // namespace game
