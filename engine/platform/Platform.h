// What the game asks of the machine it runs on: keep the screen awake, open a
// link, ask whether another title is installed, quit. This base is the null
// platform of headless runs (it opens nothing and only remembers the two
// flags); the desktop version spawns a browser with an argument vector, and
// tests put a recording fake behind the same interface.
#pragma once
#include <string>

namespace engine {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void setScreenNeverSleeps(bool on) { neverSleep_ = on; }
  bool screenNeverSleeps() const { return neverSleep_; }
  // True when the link was handed to something that opens it; headless there
  // is nothing to open it with, and the game goes on as if it were shown.
  virtual bool openUrl(const std::string& url);
  virtual bool isAppInstalled(const std::string&) const { return false; }
  virtual void quit() { quitRequested = true; }

  bool quitRequested = false;

 private:
  bool neverSleep_ = false;
};

}  // namespace engine
