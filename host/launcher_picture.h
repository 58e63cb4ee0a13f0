#pragma once
#include "platform/dialog_models.h"

namespace kobu::host {

// The launcher's banner (bitmap kLauncherPicture): a stage under three spotlights between
// two curtains, drawn by the program itself, 320 x 96.
platform::DialogPicture launcher_picture();

}  // namespace kobu::host
