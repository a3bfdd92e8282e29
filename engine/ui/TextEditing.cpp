/*
 * Edits a one-line field in place, with caret and selectionAnchor as byte offsets whose span is
 * the selection; equal offsets mean there is none. key() turns a key into a caret move, an erase
 * or a clipboard step, and insert() passes new text through sanitize() and the character limit.
 * Both report a change through changed() last, once text, caret and anchor agree, because a
 * handler may rewrite the field. Code elsewhere can shorten the text, so offsets are clamped to
 * its size before they index it.
 */
#include "engine/ui/TextEditing.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "engine/ui/Widgets.h"

namespace engine::textedit {

namespace {

// Trailing bytes have the form 10xxxxxx: in C3 A9 the second byte masks to 0x80, so caret steps
// pass over it.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at i, or 0.
std::size_t sequence(std::string_view s, std::size_t i) {
  const Utf8Char c = utf8At(s, i);
  return c.valid ? c.length : 0;
}

// Each byte of a multi-byte character is at least 0x80, so such characters count as word parts
// whichever byte is tested. The cast matters: std::isalnum is undefined for a negative char.
bool wordChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_';
}

// Skips separators, then the word before them: in "one two " offset 8 goes to 4.
std::size_t wordLeft(std::string_view s, std::size_t i) {
  while (i > 0 && !wordChar(s[i - 1])) i = prevChar(s, i);
  while (i > 0 && wordChar(s[i - 1])) i = prevChar(s, i);
  return i;
}

// Stops after the next word, not at its start: in "one two" offset 3 goes to 7.
std::size_t wordRight(std::string_view s, std::size_t i) {
  while (i < s.size() && !wordChar(s[i])) i = nextChar(s, i);
  while (i < s.size() && wordChar(s[i])) i = nextChar(s, i);
  return i;
}

// Each handler gets the text of this change, even when an earlier one rewrites the field.
void changed(InputField& f) {
  const std::string now = f.text;
  // Loops over a copy of the list, so a handler may add or remove handlers without breaking the
  // iteration.
  for (auto& fn : std::vector<std::function<void(const std::string&)>>(f.onValueChanged)) fn(now);
}

void eraseSelection(InputField& f) {
  std::size_t a = std::min({f.selectionAnchor, f.caret, f.text.size()});
  std::size_t b = std::min(std::max(f.selectionAnchor, f.caret), f.text.size());
  f.text.erase(a, b - a);
  // Both offsets meet at the cut. The caller runs changed(), so replacing a selection is reported
  // once, not twice.
  f.caret = f.selectionAnchor = a;
}

void moveTo(InputField& f, std::size_t to, bool select) {
  f.caret = std::min(to, f.text.size());
  if (!select) f.selectionAnchor = f.caret;
}

}  // namespace

std::size_t nextChar(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  // Moves at least one byte even in broken UTF-8, so loops built on this end.
  ++i;
  while (i < s.size() && continuation(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

std::size_t prevChar(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  i = std::min(i, s.size()) - 1;
  while (i > 0 && continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i = nextChar(s, i)) ++n;
  return n;
}

std::string sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = sequence(s, i);
    if (n == 0) {  // a stray byte of broken UTF-8
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A tab or line break becomes one space, so "\r\n" gives two. C1 controls are C2 80 to C2 9F;
    // C2 A0, the no-break space, is kept.
    if (n == 1 && (c < 0x20 || c == 0x7F)) {
      if (c == '\t' || c == '\n' || c == '\r') out += ' ';
    } else if (!(n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0)) {  // C1 controls
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string selected(const InputField& f) {
  std::size_t a = std::min({f.selectionAnchor, f.caret, f.text.size()});
  std::size_t b = std::min(std::max(f.selectionAnchor, f.caret), f.text.size());
  return f.text.substr(a, b - a);
}

void insert(InputField& f, std::string_view utf8) {
  std::string add = sanitize(utf8);
  // Read before eraseSelection(), which makes the two offsets equal.
  const bool hadSelection = f.caret != f.selectionAnchor;
  // Erasing before counting frees room: with a limit of 5 and "ell" selected in "hello", 2
  // characters stay and 3 may be added.
  eraseSelection(f);
  if (f.characterLimit) {
    const std::size_t have = characters(f.text);
    // A text already over the limit gives 0 here instead of wrapping the unsigned difference.
    std::size_t room = f.characterLimit > have ? f.characterLimit - have : 0;
    std::size_t cut = 0;
    while (cut < add.size() && room > 0) {
      cut = nextChar(add, cut);
      --room;
    }
    add.resize(cut);
  }
  // Removing a selection is a change even when nothing is added.
  if (add.empty() && !hadSelection) return;
  f.text.insert(f.caret, add);
  f.caret = f.selectionAnchor = f.caret + add.size();
  changed(f);
}

bool key(InputField& f, const std::string& key, bool shift, bool ctrl, Clipboard* clipboard) {
  f.caret = std::min(f.caret, f.text.size());
  f.selectionAnchor = std::min(f.selectionAnchor, f.text.size());
  const bool selection = f.caret != f.selectionAnchor;
  if (key == "Backspace" || key == "Delete") {
    if (!selection) {
      if (key == "Backspace")
        f.selectionAnchor = ctrl ? wordLeft(f.text, f.caret) : prevChar(f.text, f.caret);
      else
        f.selectionAnchor = ctrl ? wordRight(f.text, f.caret) : nextChar(f.text, f.caret);
      // At the end of the text there is nothing to erase: the key counts as used, but no handler
      // runs.
      if (f.selectionAnchor == f.caret) return true;
    }
    eraseSelection(f);
    changed(f);
  } else if (key == "Left" || key == "Right") {
    const bool left = key == "Left";
    if (selection && !shift) {
      // An arrow first collapses the selection to the side it points to.
      moveTo(f, left ? std::min(f.caret, f.selectionAnchor) : std::max(f.caret, f.selectionAnchor), false);
    } else {
      std::size_t to = left ? (ctrl ? wordLeft(f.text, f.caret) : prevChar(f.text, f.caret))
                            : (ctrl ? wordRight(f.text, f.caret) : nextChar(f.text, f.caret));
      moveTo(f, to, shift);
    }
  } else if (key == "Home" || key == "End") {
    moveTo(f, key == "Home" ? 0 : f.text.size(), shift);
  } else if (ctrl && key == "A") {
    f.selectionAnchor = 0;
    f.caret = f.text.size();
  } else if (ctrl && (key == "C" || key == "X")) {
    if (selection && clipboard) clipboard->setText(selected(f));
    if (selection && key == "X") {
      eraseSelection(f);
      changed(f);
    }
  } else if (ctrl && key == "V") {
    if (clipboard) insert(f, clipboard->text());
  } else {
    // A letter without ctrl ends here too, so the caller learns that it was not an editing key.
    return false;
  }
  return true;
}

}  // namespace engine::textedit
