/*
 * Shows a blocking SDL message box and returns the index of the pressed button, which doubles as
 * its button id.
 */
#include "engine/platform/ChoiceBox.h"

#include <SDL.h>

namespace engine {

int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) {
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    // Escape picks the first button and Return the last; a lone button gets both flags.
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    if (i + 1 == buttons.size()) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.push_back({flags, int(i), buttons[i].c_str()});
  }
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING, nullptr,     title.c_str(), text.c_str(),
                               int(data.size()),       data.data(), nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  return pressed;
}

}  // namespace engine
