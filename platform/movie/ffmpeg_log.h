#pragma once

namespace kobu::platform {

// FFmpeg's log lines ("Format avi detected only with low score", "EOI missing, emulating")
// go to the trace a platform names (LibraryLogTarget) instead of standard error, where a
// player would see them on every movie. Process-wide; calling it again changes nothing.
void route_ffmpeg_log();

}  // namespace kobu::platform
