#pragma once
#include "base/settings.h"
#include "data/resources.h"
#include "platform/platform.h"

namespace kobu::data {

// Looks for the game disc: the first disc root that holds "<disc folder>\<cd marker>"
// becomes the media root, with a separator after it. False (and an empty media root)
// when no disc has the file.
bool cd_search(const base::Settings& settings, platform::Platform& platform, data::Resources& resources);

}  // namespace kobu::data
