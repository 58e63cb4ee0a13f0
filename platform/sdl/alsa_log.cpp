/*
 * Takes over ALSA's error handler, formats each message as one line and hands it to the library
 * log target.
 */
#include "platform/sdl/alsa_log.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/trace/library_log.h"

namespace kobu::platform::sdl {
namespace {

// The line ALSA's own handler prints: "ALSA lib FILE:LINE:(FUNCTION) MESSAGE[: ERROR]".
void alsa_error(const char* file, int line, const char* function, int error, const char* format, ...) {
  // Longer messages are cut to 1023 characters.
  char message[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  std::string text = std::string("ALSA lib ") + (file ? file : "?") + ":" + std::to_string(line) + ":(" +
                     (function ? function : "?") + ") " + message;
  // A code of 0 means there is no error text to add.
  if (error != 0) text += std::string(": ") + snd_strerror(error);
  // When the target does not take the line, it goes to standard error.
  if (!LibraryLogTarget::write("alsa", text)) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

void route_alsa_log() { snd_lib_error_set_handler(alsa_error); }

}  // namespace kobu::platform::sdl
