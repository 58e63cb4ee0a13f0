#pragma once
// Picture 120: what the window shows while there is no game screen to paint (before the
// game makes one, while the program ends, while a message box is up).
#include "platform/window_system.h"

namespace kobu::host {

inline constexpr int kBackdropPicture = 120;

platform::ProgramPicture program_backdrop();

}  // namespace kobu::host
