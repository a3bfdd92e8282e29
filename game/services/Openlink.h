// The cross-promotion buttons: each opens another title's store page through
// the platform (browser or store application). The links are set in the scene
// from the services settings; only http and https links are ever opened.
#pragma once
#include <array>
#include <string>

#include "engine/core/Behaviour.h"

namespace game {

class Openlink : public engine::Behaviour {
 public:
  std::array<std::string, 3> links;  // set in the scene

  void OpenLink1();
  void OpenLink2();
  void OpenLink3();

  // Whether a link may be handed to the platform: http or https with a host, no spaces or control characters.
  static bool isWebLink(const std::string& url);

 private:
  void open(std::size_t i);
};

}  // namespace game
