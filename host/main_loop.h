#pragma once
#include <cstdint>

namespace kobu::engine {
class Runtime;
}
namespace kobu::services {
class RuntimeServices;
}

namespace kobu::host {

// Runs the tasks whenever the main task is due, sleeping until its next wake-up time, and
// returns when the program is to end (the main task ended or the window went). With
// `run_for_ms` >= 0 the window is closed without asking once that much game time passed;
// a script still running then is stopped when it next reads the clock. The services, when
// given, are told when the game starts, after each pass and at its end. With
// `quit_after_first_frame` the loop also ends once a picture of the game reached a window,
// and prints when on standard output.
void main_loop(engine::Runtime& runtime, std::int64_t run_for_ms = -1, services::RuntimeServices* services = nullptr,
               bool quit_after_first_frame = false);

// The release sequence of the main window's destruction, in its fixed order.
void release_all(engine::Runtime& runtime);

}  // namespace kobu::host
