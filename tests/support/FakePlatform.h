// The platform a test puts behind the engine's interface: it records the
// links the game asks to open, so a test can check them, and opens nothing.
// Made per test by the harness; it lives only as long as its app.
#pragma once
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace testkit {

class FakePlatform : public engine::Platform {
 public:
  bool openUrl(const std::string& url) override {
    openedUrls.push_back(url);
    return opens;
  }
  bool isAppInstalled(const std::string& id) const override {
    for (auto& i : installed)
      if (i == id) return true;
    return false;
  }

  std::vector<std::string> openedUrls;
  std::vector<std::string> installed;  // titles the "phone" has
  bool opens = true;                   // false: as if no browser would start
};

}  // namespace testkit
