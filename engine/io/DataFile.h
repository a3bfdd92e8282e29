// The one way a data file of the game (level, cars, upgrades, settings of the game, the ads,
// the services and free drive) comes off the disk: a regular file only (a FIFO or a device is
// refused before a byte is read), no larger than its kind's limit (each loader writes its limit
// beside itself), JSON no deeper than kMaxJsonDepth, numbers a double can hold. Every error names
// the file. The loaders read the fields; this reads no field.
#pragma once
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct DataFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Deeper than any file we write by a wide margin; far below what would strain a recursive walk.
inline constexpr int kMaxJsonDepth = 64;

// The whole file, refused (DataFileError "<shown>: ...") when it is not a regular file, cannot be
// read or is larger than maxBytes. `shown` is the name messages use (default: the path); a file
// that cannot be opened is named by its path.
std::string readDataFile(const std::filesystem::path& file, std::size_t maxBytes, const std::string& shown = {});

// Parses JSON text; refuses nesting deeper than maxDepth and numbers out of a double's range
// ("1e400"), naming `fileName` and where.
nlohmann::json parseDataJson(std::string_view text, const std::string& fileName, int maxDepth = kMaxJsonDepth);

// A value as an error message may show it: a scalar as written, cut to maxChars; an array or
// object only by its kind and size, never its contents.
std::string shortJson(const nlohmann::json& v, std::size_t maxChars = 40);

}  // namespace engine

namespace engine {

// True when v is a whole number from lo to hi; checked before it becomes an int, size or index
// (a number such as 4294967297 would otherwise wrap to a small one).
inline bool wholeNumberIn(const nlohmann::json& v, long long lo, long long hi) {
  if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(hi) && lo <= hi;
  if (!v.is_number_integer()) return false;
  const long long n = v.get<long long>();
  return n >= lo && n <= hi;
}

}  // namespace engine
