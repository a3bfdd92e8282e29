// The field-reading layer of the data loaders: each refusal names the file and the field path
// and says what was expected and what was found; the loader's own error type is what is thrown.
#include <gtest/gtest.h>

#include <functional>

#include "engine/io/JsonFields.h"

namespace {
using engine::JsonFields;
using Json = nlohmann::json;

// A type of its own, so the catch below matches only what the loader's callback threw and not some
// other runtime_error.
struct LoaderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace

TEST(JsonFields, EachRefusalNamesTheFileTheFieldAndWhatWasFound) {
  // The second argument receives the finished message and throws; every refusal below reaches the
  // test through it.
  const JsonFields f("cars.json", [](const std::string& m) { throw LoaderError(m); });
  // 4294967297 is 2^32 + 1: cut down to 32 bits it would read as 1, so the range has to be checked
  // before narrowing.
  const Json doc = Json::parse(R"({"car": {"mass": "heavy", "seats": 2.5, "name": "", "wheels": [1],
                                   "doors": 7, "spoiler": 1, "body": 3, "big": 4294967297}})");
  const Json& car = doc["car"];
  struct Case {
    const char* what;
    // Held as a callable so that the read runs, and throws, inside the try block of the loop
    // rather than while the table is built.
    std::function<void()> read;
    const char* message;
  };
  const Case cases[] = {
      {"missing", [&] { f.integer(car, "car", "gears"); }, "cars.json: car.gears: missing (expected a whole number)"},
      {"text for a number", [&] { f.number(car, "car", "mass", 100, 5000); },
       "cars.json: car.mass: expected a number from 100 to 5000, found \"heavy\""},
      {"fraction for a whole", [&] { f.integer(car, "car", "seats"); },
       "cars.json: car.seats: expected a whole number, found 2.5"},
      {"out of range", [&] { f.integer(car, "car", "doors", 2, 5); },
       "cars.json: car.doors: expected a whole number from 2 to 5, found 7"},
      {"past an int", [&] { f.integer(car, "car", "big"); },
       "cars.json: car.big: expected a whole number, found 4294967297"},
      {"empty text", [&] { f.text(car, "car", "name"); },
       "cars.json: car.name: expected a non-empty string, found \"\""},
      {"short list", [&] { f.array(car, "car", "wheels", 4); },
       "cars.json: car.wheels: holds 1 entries, needs at least 4"},
      {"number for a flag", [&] { f.boolean(car, "car", "spoiler"); },
       "cars.json: car.spoiler: expected true or false, found 1"},
      {"number for an object", [&] { f.object(car, "car", "body"); },
       "cars.json: car.body: expected an object, found 3"},
      {"top level", [&] { f.object(doc, "", "wheels"); }, "cars.json: wheels: missing (expected an object)"},
      {"wrong count", [&] { f.asArray(car["wheels"], "car.wheels", 4, 4); },
       "cars.json: car.wheels: holds 1 entries, expected 4"},
      {"too many", [&] { f.asArray(car["wheels"], "car.wheels", 0, 0); },
       "cars.json: car.wheels: holds 1 entries, expected 0"},
      {"not a name",
       [&] {
         // A choice is matched against text, so the number 7 is refused with the same wording that
         // lists the allowed names.
         f.asChoice(car["doors"], "car.doors", {"two", "four"});
       },
       "cars.json: car.doors: expected \"two\" or \"four\", found 7"},
      {"misspelt key",
       [&] {
         // Several keys of car are outside this list, but only one is reported. The json type
         // keeps object keys sorted, so "big" comes before "body", "doors" and the others.
         f.onlyKnown(car, "car", {"mass", "seats"});
       },
       "cars.json: car.big: unknown field (expected \"mass\" or \"seats\")"},
      {"present but bad", [&] { f.number(car, "car", "mass", 100, 5000, 1200); },
       "cars.json: car.mass: expected a number from 100 to 5000, found \"heavy\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.read();
      // Reached only when the read did not throw. An exception of another type passes the catch
      // below and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const LoaderError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(JsonFields, GoodFieldsReadBackAndALoaderWithoutItsOwnErrorGetsADataError) {
  const Json doc = Json::parse(R"({"a": {"n": 3, "x": 0.5, "s": "gt", "b": true, "l": [1, 2]}})");
  // Without a callback the reader throws engine::DataError itself, as the last line of this test
  // checks.
  const JsonFields f("game.json");
  EXPECT_EQ(f.integer(doc["a"], "a", "n", 0, 9), 3);
  EXPECT_DOUBLE_EQ(f.number(doc["a"], "a", "x", 0, 1), 0.5);
  EXPECT_EQ(f.text(doc["a"], "a", "s"), "gt");
  EXPECT_TRUE(f.boolean(doc["a"], "a", "b"));
  EXPECT_EQ(f.array(doc["a"], "a", "l", 2).size(), 2u);
  // Absence is no refusal here: the result is a null pointer, which a caller must test before use.
  EXPECT_EQ(f.optional(doc["a"], "missing"), nullptr);
  // The result is the index into the list of names, counted from 0: "gt" is second, so 1.
  EXPECT_EQ(f.asChoice(doc["a"]["s"], "a.s", {"stunt", "gt"}), 1u);
  EXPECT_NO_THROW(f.onlyKnown(doc["a"], "a", {"n", "x", "s", "b", "l"}));
  // An optional field that is absent takes its default; one that is present is read.
  EXPECT_DOUBLE_EQ(f.number(doc["a"], "a", "missing", 0, 1, 0.25), 0.25);
  // The last argument is a default for a missing field only; n is present, so its 3 wins over the
  // 7.
  EXPECT_EQ(f.integer(doc["a"], "a", "n", 0, 9, 7), 3);
  EXPECT_FALSE(f.boolean(doc["a"], "a", "missing", false));
  // A string where a whole number is wanted.
  EXPECT_THROW(f.integer(doc["a"], "a", "s"), engine::DataError);
}
