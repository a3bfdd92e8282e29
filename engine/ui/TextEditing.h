// Editing a one-line text field as people expect: typed and pasted text is
// cleaned of control characters and broken UTF-8 and cut to the field's limit
// in characters; the caret and the selection move by whole characters (by
// words with ctrl); ctrl+A/C/X/V select, copy, cut and paste through a
// Clipboard service. The UI router hands keys and text here; the router
// decides focus (Enter and Escape end the edit there).
#pragma once
#include <string>
#include <string_view>

namespace engine {

class InputField;

// The platform's clipboard (SDL's in the window; a plain string otherwise).
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string text() const { return text_; }
  virtual void setText(std::string s) { text_ = std::move(s); }

 private:
  std::string text_;
};

namespace textedit {

// The text as a one-line field may hold it: valid UTF-8 only, no control characters
// (tabs and line breaks become spaces, other controls are dropped).
std::string sanitize(std::string_view utf8);
std::size_t characters(std::string_view utf8);
std::size_t nextChar(std::string_view s, std::size_t i);
std::size_t prevChar(std::string_view s, std::size_t i);
std::string selected(const InputField& f);

// Replaces the selection with the cleaned text, within the field's character limit.
void insert(InputField& f, std::string_view utf8);
// One editing key ("Backspace", "Delete", "Left", "Right", "Home", "End", "A", "C", "X", "V");
// true when the field used it. The clipboard may be null (copy and paste then do nothing).
bool key(InputField& f, const std::string& key, bool shift, bool ctrl, Clipboard* clipboard);

}  // namespace textedit
}  // namespace engine
