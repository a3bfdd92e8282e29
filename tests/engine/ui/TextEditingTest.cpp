// Editing a one-line field: what typing, pasting, deleting and moving the
// caret do to the text and the selection, with whole UTF-8 characters.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextEditing.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

struct Field {
  Runtime rt;
  InputField& f = rt.createObject("Field").addComponent<InputField>();
  Clipboard clip;
  int changes = 0;
  Field(std::string text = "") {
    f.text = text;
    f.caret = f.selectionAnchor = text.size();
    f.onValueChanged.push_back([this](const std::string&) { ++changes; });
  }
  // Keys as "Left", "shift+Left", "ctrl+V", "ctrl+shift+Right".
  void keys(std::initializer_list<std::string> ks) {
    for (std::string k : ks) {
      bool ctrl = false, shift = false;
      for (;;) {
        if (k.rfind("ctrl+", 0) == 0)
          ctrl = true, k = k.substr(5);
        else if (k.rfind("shift+", 0) == 0)
          shift = true, k = k.substr(6);
        else
          break;
      }
      EXPECT_TRUE(textedit::key(f, k, shift, ctrl, &clip)) << k;
    }
  }
  std::string sel() const { return textedit::selected(f); }
};

TEST(TextEditing, CaretAndSelectionMoveByCharactersAndWords) {
  struct Case {
    const char* text;
    std::initializer_list<std::string> keys;
    const char* typed;  // then typed over the selection
    const char* result;
  };
  const Case cases[] = {
      {"héllo", {"Left", "Left", "Left", "Left"}, "X", "hXéllo"},
      {"héllo", {"Home", "shift+Right", "shift+Right"}, "J", "Jllo"},
      {"one two three", {"ctrl+Left"}, "big ", "one two big three"},
      {"one two three", {"Home", "ctrl+Right", "ctrl+shift+Right"}, "", "one three"},
      {"one two", {"ctrl+A"}, "x", "x"},
      {"abc", {"Home", "shift+End", "Right"}, "!", "abc!"},  // an arrow collapses the selection
      {"abc", {"shift+Left", "shift+Left", "Left"}, "!", "a!bc"},
      {"one two", {"ctrl+Backspace"}, "", "one "},
      {"zoë", {"Backspace"}, "e", "zoe"},
      {"abc", {"Home", "Delete"}, "", "bc"},
      {"", {"Backspace", "Delete", "Left", "Home"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Field t(c.text);
    t.keys(c.keys);
    if (*c.typed)
      textedit::insert(t.f, c.typed);
    else if (t.f.caret != t.f.selectionAnchor)
      textedit::key(t.f, "Delete", false, false, nullptr);
    EXPECT_EQ(t.f.text, c.result);
    EXPECT_LE(t.f.caret, t.f.text.size());
  }
}

TEST(TextEditing, CopyCutAndPasteGoThroughTheClipboard) {
  Field t("#FF0000");
  t.keys({"Home", "Right", "shift+End", "ctrl+C"});
  EXPECT_EQ(t.clip.text(), "FF0000");
  t.keys({"ctrl+X"});
  EXPECT_EQ(t.f.text, "#");
  t.clip.setText("00ff00\n");
  t.keys({"ctrl+V"});
  EXPECT_EQ(t.f.text, "#00ff00 ");  // a pasted line break becomes a space, never a second line
  t.keys({"ctrl+A", "ctrl+V"});
  EXPECT_EQ(t.f.text, "00ff00 ");
  // Without a clipboard copy and paste do nothing but are still the field's keys.
  EXPECT_TRUE(textedit::key(t.f, "V", false, true, nullptr));
  EXPECT_EQ(t.f.text, "00ff00 ");
  EXPECT_FALSE(textedit::key(t.f, "F5", false, false, nullptr));
}

TEST(TextEditing, TypedTextIsCleanedAndKeptWithinTheLimitInCharacters) {
  struct Case {
    std::string typed;
    std::size_t limit;
    std::string result;
  };
  const Case cases[] = {
      {"ab\x01\x7f"
       "c",
       0, "abc"},
      {"a\tb\r\nc", 0, "a b  c"},
      {"\xC2\x85x", 0, "x"},    // a C1 control
      {"ok\xFF\xC3", 0, "ok"},  // broken UTF-8
      {"ééééé", 3, "ééé"},      // whole characters, not bytes
      {std::string(10000, 'F'), 9, "FFFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    Field t;
    t.f.characterLimit = c.limit;
    textedit::insert(t.f, c.typed);
    EXPECT_EQ(t.f.text, c.result);
    EXPECT_EQ(t.f.caret, t.f.text.size());
  }
  // A full field refuses more without a change notice; typing over a selection still works.
  Field full("abc");
  full.f.characterLimit = 3;
  textedit::insert(full.f, "d");
  EXPECT_EQ(full.f.text, "abc");
  EXPECT_EQ(full.changes, 0);
  full.keys({"shift+Left"});
  textedit::insert(full.f, "Z");
  EXPECT_EQ(full.f.text, "abZ");
  EXPECT_EQ(full.changes, 1);
}

TEST(TextEditing, EnterEndsTheEditThroughTheRouter) {
  Runtime rt;
  UiRouter router{rt};
  rt.setService(std::make_shared<Clipboard>());
  GameObject& c = rt.createObject("Canvas");
  c.addComponent<Canvas>();
  GameObject& o = rt.createObject("Hex", &c.transform());
  o.addComponent<RectTransform>().at({0, 0}, {640, 360}, {300, 60});
  o.addComponent<Image>();
  auto& f = o.addComponent<InputField>();
  std::string ended;
  f.onEndEdit.push_back([&](const std::string& s) { ended = s; });
  f.text = "#FF0000";
  f.selectAllOnFocus = true;
  router.focus(&f);
  rt.service<Clipboard>()->setText("0f0");
  EXPECT_TRUE(router.keyInput("V", false, true));  // replaces the whole value
  EXPECT_TRUE(router.keyInput("Return", false, false));
  EXPECT_FALSE(f.focused);
  EXPECT_EQ(ended, "0f0");
  EXPECT_FALSE(router.keyInput("A", false, true));  // nothing has the focus now
}

}  // namespace
}  // namespace engine
