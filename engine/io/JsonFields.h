// Reads the fields of a JSON data file with errors that name the file and the field
// ("cars.json: cars[2].mass: expected a number from 100 to 5000, found \"heavy\"").
// A thin layer over the bounded reader (engine/io/DataFile.h hands it the parsed document):
// it opens no file, knows no game rule, and throws the loader's own error type.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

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

  const std::string& source() const { return source_; }

 private:
  std::string source_;
  Raise raise_;
};

}  // namespace engine
