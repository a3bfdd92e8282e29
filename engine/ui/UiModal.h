// Marks a dialog: while one is shown, the focus ring and Esc keep to it and to what is drawn
// over it (an ad), as at any desk. Put on the dialog's root by the scene builder; fingers are
// kept out by the dialog's own shade, not by this.
#pragma once
#include "engine/core/Component.h"

namespace engine {

class UiModal : public Component {};

}  // namespace engine
