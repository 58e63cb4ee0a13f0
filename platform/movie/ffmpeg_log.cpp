#include "platform/movie/ffmpeg_log.h"

#include <cstdarg>
#include <cstring>
#include <string_view>

#include "platform/movie/ffmpeg.h"
#include "platform/trace/library_log.h"

namespace kobu::platform {
namespace {

void log_to_trace(void* context, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) return;
  if (!LibraryLogTarget::present()) {
    av_log_default_callback(context, level, format, arguments);
    return;
  }
  // Each call is taken whole, its "[muxer @ 0x...]" prefix included: the part of a line
  // FFmpeg writes in several calls becomes several trace lines, which keeps no state here.
  char text[1024];
  int prefix = 1;
  if (av_log_format_line2(context, level, format, arguments, text, sizeof text, &prefix) < 0) return;
  std::string_view rest(text, std::strlen(text));
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) LibraryLogTarget::write("ffmpeg", line);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

}  // namespace

void route_ffmpeg_log() { av_log_set_callback(log_to_trace); }

}  // namespace kobu::platform
