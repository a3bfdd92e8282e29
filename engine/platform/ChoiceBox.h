// A question the player answers before the game goes on (the save already in use by another
// copy): a small window of the desktop's own with a line of text and a few buttons. Blocks until
// answered. The windowed runner calls it; headless runs never do.
#pragma once
#include <string>
#include <vector>

namespace engine {

// The index of the button pressed; -1 when no box can be shown (no display) or it was closed.
int askChoice(const std::string& title, const std::string& text, const std::vector<std::string>& buttons);

}  // namespace engine
