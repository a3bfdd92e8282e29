// Reads the fields of a JSON data file with errors that name the file and the field
// ("cars.json: cars[2].mass: expected a number from 100 to 5000, found \"heavy\"").
// A thin layer over the bounded reader (engine/io/DataFile.h hands it the parsed document):
// it opens no file, knows no game rule, and throws the loader's own error type.
#pragma once
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The error of a data file when its loader names no type of its own.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class JsonFields {
 public:
  using Json = nlohmann::json;
  // How the loader reports: it must throw (a raise that returns throws a DataError instead).
  using Raise = std::function<void(const std::string& message)>;

  explicit JsonFields(std::string source, Raise raise = {});

  // "<source>: <field>: <what>", thrown through the loader's raise.
  [[noreturn]] void fail(const std::string& field, const std::string& what) const;
  // "a.b" from "a" and "b"; "b" at the top.
  static std::string path(const std::string& at, const std::string& key);

  // The member `key` of `obj` (at path `at`); missing, it fails "missing (expected <expected>)".
  const Json& field(const Json& obj, const std::string& at, const std::string& key, const std::string& expected) const;
  const Json* optional(const Json& obj, const std::string& key) const;

  const Json& object(const Json& obj, const std::string& at, const std::string& key) const;
  const Json& array(const Json& obj, const std::string& at, const std::string& key, std::size_t minSize = 0) const;
  int integer(const Json& obj, const std::string& at, const std::string& key) const;
  int integer(const Json& obj, const std::string& at, const std::string& key, int lo, int hi) const;
  double number(const Json& obj, const std::string& at, const std::string& key, double lo, double hi) const;
  std::string text(const Json& obj, const std::string& at, const std::string& key, bool mayBeEmpty = false) const;
  bool boolean(const Json& obj, const std::string& at, const std::string& key) const;

  // The same checks on a value already found (a list's entry), named by its whole path `field`.
  const Json& asObject(const Json& v, const std::string& field) const;
  // A list of minSize to maxSize entries (minSize == maxSize: exactly that many).
  const Json& asArray(const Json& v, const std::string& field, std::size_t minSize = 0,
                      std::size_t maxSize = std::numeric_limits<std::size_t>::max()) const;
  int asInteger(const Json& v, const std::string& field, int lo, int hi) const;
  double asNumber(const Json& v, const std::string& field, double lo, double hi) const;
  std::string asText(const Json& v, const std::string& field, bool mayBeEmpty = false) const;
  bool asBoolean(const Json& v, const std::string& field) const;
  // The index of v among `names` (a string naming one of them).
  std::size_t asChoice(const Json& v, const std::string& field, std::initializer_list<std::string_view> names) const;

  // Refuses a member of obj not among `keys`: a misspelt key would otherwise silently keep its default.
  void onlyKnown(const Json& obj, const std::string& at, std::initializer_list<std::string_view> keys) const;

  // `key` of obj read as above when present, else `fallback`.
  double number(const Json& obj, const std::string& at, const std::string& key, double lo, double hi,
                double fallback) const;
  int integer(const Json& obj, const std::string& at, const std::string& key, int lo, int hi, int fallback) const;
  bool boolean(const Json& obj, const std::string& at, const std::string& key, bool fallback) const;

  const std::string& source() const { return source_; }

 private:
  std::string source_;
  Raise raise_;
};

}  // namespace engine
