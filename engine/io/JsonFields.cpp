#include "engine/io/JsonFields.h"

#include <cmath>
#include <limits>

#include "engine/io/DataFile.h"

namespace engine {

JsonFields::JsonFields(std::string source, Raise raise) : source_(std::move(source)), raise_(std::move(raise)) {}

void JsonFields::fail(const std::string& field, const std::string& what) const {
  const std::string message = source_ + ": " + (field.empty() ? "" : field + ": ") + what;
  if (raise_) raise_(message);
  throw DataError(message);
}

std::string JsonFields::path(const std::string& at, const std::string& key) {
  return at.empty() ? key : at + "." + key;
}

const JsonFields::Json& JsonFields::field(const Json& obj, const std::string& at, const std::string& key,
                                          const std::string& expected) const {
  if (!obj.is_object()) fail(at, "expected an object, found " + shortJson(obj));
  auto it = obj.find(key);
  if (it == obj.end()) fail(path(at, key), "missing (expected " + expected + ")");
  return *it;
}

const JsonFields::Json* JsonFields::optional(const Json& obj, const std::string& key) const {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

const JsonFields::Json& JsonFields::object(const Json& obj, const std::string& at, const std::string& key) const {
  const Json& v = field(obj, at, key, "an object");
  if (!v.is_object()) fail(path(at, key), "expected an object, found " + shortJson(v));
  return v;
}

const JsonFields::Json& JsonFields::array(const Json& obj, const std::string& at, const std::string& key,
                                          std::size_t minSize) const {
  const Json& v = field(obj, at, key, "a list");
  if (!v.is_array()) fail(path(at, key), "expected a list, found " + shortJson(v));
  if (v.size() < minSize)
    fail(path(at, key), "holds " + std::to_string(v.size()) + " entries, needs at least " + std::to_string(minSize));
  return v;
}

int JsonFields::integer(const Json& obj, const std::string& at, const std::string& key) const {
  const Json& v = field(obj, at, key, "a whole number");
  if (!wholeNumberIn(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
    fail(path(at, key), "expected a whole number, found " + shortJson(v));
  return v.get<int>();
}

int JsonFields::integer(const Json& obj, const std::string& at, const std::string& key, int lo, int hi) const {
  const Json& v = field(obj, at, key, "a whole number");
  const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  if (!wholeNumberIn(v, lo, hi)) fail(path(at, key), "expected " + range + ", found " + shortJson(v));
  return v.get<int>();
}

double JsonFields::number(const Json& obj, const std::string& at, const std::string& key, double lo, double hi) const {
  const Json& v = field(obj, at, key, "a number");
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
    const Json bounds = Json::array({lo, hi});
    fail(path(at, key),
         "expected a number from " + bounds[0].dump() + " to " + bounds[1].dump() + ", found " + shortJson(v));
  }
  return v.get<double>();
}

std::string JsonFields::text(const Json& obj, const std::string& at, const std::string& key, bool mayBeEmpty) const {
  const Json& v = field(obj, at, key, mayBeEmpty ? "a string" : "a non-empty string");
  if (!v.is_string() || (!mayBeEmpty && v.get<std::string>().empty()))
    fail(path(at, key),
         std::string("expected ") + (mayBeEmpty ? "a string" : "a non-empty string") + ", found " + shortJson(v));
  return v.get<std::string>();
}

bool JsonFields::boolean(const Json& obj, const std::string& at, const std::string& key) const {
  const Json& v = field(obj, at, key, "true or false");
  if (!v.is_boolean()) fail(path(at, key), "expected true or false, found " + shortJson(v));
  return v.get<bool>();
}

}  // namespace engine
