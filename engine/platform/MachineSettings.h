// What belongs to this machine rather than to the save: the window (mode, place, size,
// display, fullscreen resolution), the fps cap, the log level and the key and gamepad
// bindings, kept in settings.json. Made by the app from the file (or empty, never written,
// for headless runs and tests) and held as a Runtime service; the game reads and changes
// it, the window runner applies it. It knows no action of the game: the game names its
// actions and their defaults (defineActions) and the file's bindings are checked then.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

enum class WindowMode { Windowed, Fullscreen, Borderless };
// "windowed", "fullscreen" (the display switches to the chosen resolution), "borderless"
// (a window covering the display at its own resolution).
const char* windowModeName(WindowMode mode);
bool parseWindowMode(std::string_view text, WindowMode& out);

// One action's keys and gamepad buttons. Keys are by scancode name ("W", "Up", "Space",
// "Left Shift"): the key's place on the board, so WASD sits where it should on any layout.
// Gamepad buttons by SDL's names ("a", "b", "x", "y", "back", "start", "leftshoulder", ...).
struct KeyBinding {
  std::vector<std::string> keys;
  std::vector<std::string> pad;
  bool operator==(const KeyBinding&) const = default;
};

struct WindowSettings {
  WindowMode mode = WindowMode::Windowed;
  int display = 0;                       // the display the window opens on
  std::optional<glm::ivec2> position;    // windowed top-left; none: centred on its display
  std::optional<glm::ivec2> size;        // windowed size; none: the largest 16:9 the display holds
  bool maximized = false;                // windowed and maximised (size is the restored one)
  std::optional<glm::ivec2> resolution;  // the display's mode in fullscreen; none: its own
  bool operator==(const WindowSettings&) const = default;
};

// A display as the window code sees it: its whole bounds and the part panels leave free.
struct DisplayArea {
  glm::ivec2 position{0}, size{0};
  glm::ivec2 usablePosition{0}, usableSize{0};
};

class MachineSettings {
 public:
  // Far above any real file of ours; a bigger one is not settings.
  static constexpr std::size_t kMaxFileBytes = 256 * 1024;
  static constexpr int kMaxCoordinate = 32768;  // window positions and sizes, either sign

  // Defaults only, with no file: nothing is ever written (headless runs, tests).
  MachineSettings() = default;
  // Reads `file`. A missing file gives the defaults (the file is written at the first
  // save). Never throws: each problem is logged as a warning naming the field and the
  // default used for that field, and the rest of the file is kept.
  static MachineSettings load(const std::filesystem::path& file);
  // The same from text (`shown` names it in messages); no file behind it.
  static MachineSettings parse(std::string_view text, const std::string& shown = "settings.json");
  // $XDG_CONFIG_HOME/stuntline/settings.json (else ~/.config/...); empty when neither is known.
  static std::filesystem::path defaultFile();

  // Every problem found so far, as logged ("settings.json: window.width: ...").
  const std::vector<std::string>& problems() const { return problems_; }
  const std::filesystem::path& file() const { return file_; }

  WindowSettings window;
  double fpsCap = 0.0;               // frames per second; 0: the display's refresh
  std::optional<LogLevel> logLevel;  // what the terminal shows; none: the game's default

  // The window against this machine's displays (the first is the primary): a display that
  // is gone, a size under `minSize` or larger than every display, a place off every display
  // each fall back to their default, with a message. Called by the window runner before
  // the window opens; also fine to call again when displays change.
  void fitWindow(const std::vector<DisplayArea>& displays, glm::ivec2 minSize);

  // The game's actions in their order, with their defaults. The file's bindings are checked
  // now: an unknown action, a key or button that does not exist, or a key already taken by an
  // earlier action gives that action's default for that list (less any key taken), with a
  // message. Actions the file leaves out get their defaults.
  void defineActions(std::vector<std::pair<std::string, KeyBinding>> defaults);
  const std::vector<std::pair<std::string, KeyBinding>>& bindings() const { return bindings_; }
  // The action's binding; an empty one for an action that was never defined.
  const KeyBinding& binding(std::string_view action) const;
  const KeyBinding& defaultBinding(std::string_view action) const;
  // The action holding this key (or gamepad button), if any.
  std::optional<std::string> actionOfKey(std::string_view key) const;
  std::optional<std::string> actionOfPadButton(std::string_view button) const;
  // Replaces an action's binding. Empty on success; else why not (an unknown action, a key
  // that does not exist, a key another action holds), and nothing changes.
  std::string setBinding(std::string_view action, KeyBinding binding);
  void resetBindings();
  static bool keyExists(std::string_view scancodeName);
  // Keys the engine keeps for itself, never an action's: Esc (back), F3 (the frame figures),
  // F11 (fullscreen) and F12 (a screenshot). Null when free, else why.
  static const char* reservedKey(std::string_view scancodeName);
  static bool padButtonExists(std::string_view buttonName);

  // Writes the file when something differs from what is on disk: a temporary file renamed
  // over it, so a crash leaves the old file or the new one. A file with a value that this write
  // replaces (a bad one, a binding in conflict, a window that does not fit) is first copied, byte
  // for byte, to settings.json.bad; unknown fields are kept as they were, so alone they need no
  // copy. False (logged) when the write failed; true when there was nothing to do or no file.
  bool save();
  // The text save() would write.
  std::string text() const;
  // Settings with no file stay in memory; a file that could not be read is never written.
  bool writable() const { return !file_.empty() && writable_; }

 private:
  void problem(const std::string& field, const std::string& what);
  void read(const nlohmann::json& doc);
  void readWindow(const nlohmann::json& w);
  // The file's binding of one action; a list that cannot be used comes back as the unset mark.
  std::optional<KeyBinding> checked(const std::string& action, const nlohmann::json& v,
                                    const std::vector<std::pair<std::string, KeyBinding>>& earlier);

  std::filesystem::path file_;
  std::string shown_ = "settings.json";
  bool writable_ = true;
  nlohmann::json raw_ = nlohmann::json::object();  // the file as read: unknown fields survive a save
  std::string original_;                           // the file's bytes as read, until the first write
  bool lossy_ = false;                             // a problem whose value a write would replace
  std::string written_;                            // what is on disk now, as far as we know
  std::string lastError_;                          // of the last write that failed
  std::vector<std::string> problems_;
  std::vector<std::pair<std::string, KeyBinding>> defaults_, bindings_;
};

}  // namespace engine
