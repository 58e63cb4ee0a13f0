#pragma once

namespace kobu::platform::sdl {

// ALSA's messages ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" and the
// like, printed while SDL looks for a sound device) go to the trace a platform names
// (LibraryLogTarget) instead of standard error. SDL opens the same libasound the program
// links, so the handler set here is the one it reports through. Process-wide; calling it
// again changes nothing.
void route_alsa_log();

}  // namespace kobu::platform::sdl
