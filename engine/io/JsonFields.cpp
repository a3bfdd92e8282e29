/*
 * Reads members of an already parsed JSON document as checked C++ values. The keyed readers find a
 * member through field(), build its dotted path and hand both to the matching as... check; the
 * overloads with a fallback look it up through optional() instead. A failed check ends in fail(),
 * which never returns, so the code after a check can rely on it. The object holds just the source
 * name and the raise callback, so calls may come in any order. Returned references point into the
 * caller's document and live no longer than it does.
 */
#include "engine/io/JsonFields.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/io/DataFile.h"

namespace engine {

JsonFields::JsonFields(std::string source, Raise raise) : source_(std::move(source)), raise_(std::move(raise)) {}

void JsonFields::fail(const std::string& field, const std::string& what) const {
  // An empty field means the top of the document, and its part is left out: "cars.json: expected
  // an object, found ...".
  const std::string message = source_ + ": " + (field.empty() ? "" : field + ": ") + what;
  if (raise_) raise_(message);
  // Reached when no raise was given or when it returned. Callers depend on this: without the
  // throw, field() would go on to dereference the end iterator.
  throw DataError(message);
}

std::string JsonFields::path(const std::string& at, const std::string& key) {
  return at.empty() ? key : at + "." + key;
}

const JsonFields::Json& JsonFields::field(const Json& obj, const std::string& at, const std::string& key,
                                          const std::string& expected) const {
  // Tested before the lookup because find() on a non-object just gives end(), which would report a
  // list or a number as a missing key. The error names the parent, since the parent has the wrong
  // type.
  if (!obj.is_object()) fail(at, "expected an object, found " + shortJson(obj));
  auto it = obj.find(key);
  if (it == obj.end()) fail(path(at, key), "missing (expected " + expected + ")");
  return *it;
}

const JsonFields::Json* JsonFields::optional(const Json& obj, const std::string& key) const {
  // A non-object counts as having no members, so the fallback overloads quietly return their
  // default for it. A key that is present but null is found, and then fails its type check.
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

namespace {
// Bounds as a person writes them: a float bound of 0.05 reads "0.05", not its double's 17 digits.
std::string rangeText(double lo, double hi) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g to %.7g", lo, hi);
  return buf;
}

std::string namesText(std::initializer_list<std::string_view> names) {
  std::string out;
  std::size_t i = 0;
  for (std::string_view n : names) {
    // The first name gets no separator, the last gets " or " and those between get ", ". Three
    // names read "a", "b" or "c", and a single name stands alone.
    out += i == 0 ? "" : (i + 1 == names.size() ? " or " : ", ");
    out += "\"" + std::string(n) + "\"";
    ++i;
  }
  return out;
}
}  // namespace

const JsonFields::Json& JsonFields::asObject(const Json& v, const std::string& field) const {
  if (!v.is_object()) fail(field, "expected an object, found " + shortJson(v));
  return v;
}

const JsonFields::Json& JsonFields::asArray(const Json& v, const std::string& field, std::size_t minSize,
                                            std::size_t maxSize) const {
  if (!v.is_array()) fail(field, "expected a list, found " + shortJson(v));
  // The exact size comes first so that a list of 2 where 3 are required reads "expected 3", not
  // "needs at least 3".
  if (minSize == maxSize && v.size() != minSize)
    fail(field, "holds " + std::to_string(v.size()) + " entries, expected " + std::to_string(minSize));
  if (v.size() < minSize)
    fail(field, "holds " + std::to_string(v.size()) + " entries, needs at least " + std::to_string(minSize));
  if (v.size() > maxSize)
    fail(field, "holds " + std::to_string(v.size()) + " entries, at most " + std::to_string(maxSize) + " allowed");
  return v;
}

int JsonFields::asInteger(const Json& v, const std::string& field, int lo, int hi) const {
  if (!wholeNumberIn(v, lo, hi)) {
    // The full int range means the caller set no bounds, and printing those limits would only
    // clutter the message.
    const bool any = lo == std::numeric_limits<int>::min() && hi == std::numeric_limits<int>::max();
    fail(field, "expected a whole number" +
                    (any ? std::string() : " from " + std::to_string(lo) + " to " + std::to_string(hi)) + ", found " +
                    shortJson(v));
  }
  return v.get<int>();
}

double JsonFields::asNumber(const Json& v, const std::string& field, double lo, double hi) const {
  // The finite test is needed beside the bounds: NaN compares false with both lo and hi and would
  // slip through. Both bounds are themselves allowed.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
    fail(field, "expected a number from " + rangeText(lo, hi) + ", found " + shortJson(v));
  return v.get<double>();
}

std::string JsonFields::asText(const Json& v, const std::string& field, bool mayBeEmpty) const {
  // The type is tested first because get<std::string>() on another type throws the JSON library's
  // own error, which names neither file nor field.
  if (!v.is_string() || (!mayBeEmpty && v.get<std::string>().empty()))
    fail(field,
         std::string("expected ") + (mayBeEmpty ? "a string" : "a non-empty string") + ", found " + shortJson(v));
  return v.get<std::string>();
}

bool JsonFields::asBoolean(const Json& v, const std::string& field) const {
  if (!v.is_boolean()) fail(field, "expected true or false, found " + shortJson(v));
  return v.get<bool>();
}

std::size_t JsonFields::asChoice(const Json& v, const std::string& field,
                                 std::initializer_list<std::string_view> names) const {
  if (v.is_string()) {
    std::size_t i = 0;
    // The result is a position in names, so reordering a caller's list changes what it gets back.
    // The match is exact, including case; a value that is no string falls through to the same
    // error as an unknown name.
    for (std::string_view n : names) {
      if (v.get<std::string>() == n) return i;
      ++i;
    }
  }
  fail(field, "expected " + namesText(names) + ", found " + shortJson(v));
}

void JsonFields::onlyKnown(const Json& obj, const std::string& at, std::initializer_list<std::string_view> keys) const {
  // A non-object passes here; field() and asObject() are the ones that report it.
  if (!obj.is_object()) return;
  // Stops at the first unknown key. The JSON type keeps its keys sorted, so with two misspelt keys
  // the alphabetically first is reported.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (std::string_view k : keys) known = known || it.key() == k;
    // A short list is worth showing; a record of thirty ids is not.
    if (!known)
      fail(path(at, it.key()),
           keys.size() <= 6 ? "unknown field (expected " + namesText(keys) + ")" : std::string("unknown field"));
  }
}

const JsonFields::Json& JsonFields::object(const Json& obj, const std::string& at, const std::string& key) const {
  // The text "an object" is used by field() only if the key is missing; a member of the wrong type
  // is reported by asObject(). The other keyed readers split their errors the same way.
  return asObject(field(obj, at, key, "an object"), path(at, key));
}

const JsonFields::Json& JsonFields::array(const Json& obj, const std::string& at, const std::string& key,
                                          std::size_t minSize) const {
  return asArray(field(obj, at, key, "a list"), path(at, key), minSize);
}

int JsonFields::integer(const Json& obj, const std::string& at, const std::string& key) const {
  // Passing the full int range makes asInteger() leave the bounds out of its message.
  return asInteger(field(obj, at, key, "a whole number"), path(at, key), std::numeric_limits<int>::min(),
                   std::numeric_limits<int>::max());
}

int JsonFields::integer(const Json& obj, const std::string& at, const std::string& key, int lo, int hi) const {
  return asInteger(field(obj, at, key, "a whole number"), path(at, key), lo, hi);
}

double JsonFields::number(const Json& obj, const std::string& at, const std::string& key, double lo, double hi) const {
  return asNumber(field(obj, at, key, "a number"), path(at, key), lo, hi);
}

std::string JsonFields::text(const Json& obj, const std::string& at, const std::string& key, bool mayBeEmpty) const {
  return asText(field(obj, at, key, mayBeEmpty ? "a string" : "a non-empty string"), path(at, key), mayBeEmpty);
}

bool JsonFields::boolean(const Json& obj, const std::string& at, const std::string& key) const {
  return asBoolean(field(obj, at, key, "true or false"), path(at, key));
}

double JsonFields::number(const Json& obj, const std::string& at, const std::string& key, double lo, double hi,
                          double fallback) const {
  const Json* v = optional(obj, key);
  // The fallback covers absence only: a present value of the wrong type or out of range still
  // fails. The fallback itself is not checked against lo and hi.
  return v ? asNumber(*v, path(at, key), lo, hi) : fallback;
}

int JsonFields::integer(const Json& obj, const std::string& at, const std::string& key, int lo, int hi,
                        int fallback) const {
  const Json* v = optional(obj, key);
  return v ? asInteger(*v, path(at, key), lo, hi) : fallback;
}

bool JsonFields::boolean(const Json& obj, const std::string& at, const std::string& key, bool fallback) const {
  const Json* v = optional(obj, key);
  return v ? asBoolean(*v, path(at, key)) : fallback;
}

}  // namespace engine
