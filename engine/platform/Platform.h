// What the game asks of the machine it runs on: keep the screen awake, open a
// link, ask whether another title is installed, quit. The desktop version
// spawns a browser with an argument vector; the null version records calls.
#pragma once
#include <string>
#include <vector>

namespace engine {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual void setScreenNeverSleeps(bool on) { neverSleep_ = on; }
  bool screenNeverSleeps() const { return neverSleep_; }
  virtual bool openUrl(const std::string& url) {
    openedUrls.push_back(url);
    return true;
  }
  virtual bool isAppInstalled(const std::string&) const { return false; }
  virtual void quit() { quitRequested = true; }

  std::vector<std::string> openedUrls;
  bool quitRequested = false;

 private:
  bool neverSleep_ = false;
};

}  // namespace engine
