#pragma once
// The screenshot key (F12): the game screen as a PNG file in the save folder's
// "screenshots" folder, named by the local date and time and a counter so that none is
// ever written over, and a note in the window title for two seconds.
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::host {

inline constexpr std::int32_t kTitleNoteMs = 2000;

// "20000101-120000-1.png": the date, the time and the counter.
std::string screenshot_file_name(const platform::LocalTime& time, int counter);

// Writes the screenshot (WM_APP_SCREENSHOT) and shows the note; the engine path of the
// file written, or an empty string when it could not be.
std::string take_screenshot(engine::Runtime& runtime);

// Shows `suffix` after the window title for kTitleNoteMs.
void show_title_note(engine::Runtime& runtime, const std::string& suffix);

// Called on every pass of the main loop: the title the note covered comes back once its
// time is over.
void end_title_note(engine::Runtime& runtime);

}  // namespace kobu::host
