#pragma once
#include "data/resources.h"
#include "host/settings.h"
#include "platform/platform.h"

namespace kobu::host {

// Looks for the game disc: the first disc root that holds "<disc folder>\<cd marker>"
// becomes the media root, with a separator after it. False (and an empty media root)
// when no disc has the file.
bool cd_search(const Settings& settings, platform::Platform& platform, data::Resources& resources);

}  // namespace kobu::host
