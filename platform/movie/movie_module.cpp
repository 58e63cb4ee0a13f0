/*
 * Loads the movie module on first demand and makes players through its entry function; a failed
 * load is remembered, so later calls return null without another search or trace line.
 */
#include "platform/movie/movie_module.h"

#include <string>

#include "platform/posix/program_module.h"

namespace kobu::platform {

std::unique_ptr<MoviePlayer> MovieModule::create_player(Clock& clock, FileSystem& files, Sound& sound,
                                                        VideoAreas& areas, bool exact, Trace& trace) {
  if (!tried_) {
    tried_ = true;
    std::string reasons;
    // The players' threads and FFmpeg's own state live as long as the process.
    create_ = reinterpret_cast<CreatePlayer>(
        find_module_entry({KOBU_MOVIE_MODULE_FROM_BINDIR, KOBU_MOVIE_MODULE_BUILT}, kEntryName, reasons));
    if (create_ == nullptr) trace.write("movie", "no movie player: " + reasons);
  }
  if (create_ == nullptr) return nullptr;
  // The entry returns a bare pointer to a new player, owned by the caller from here.
  return std::unique_ptr<MoviePlayer>(create_(clock, files, sound, areas, exact));
}

}  // namespace kobu::platform
