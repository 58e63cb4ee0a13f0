/*
 * Writes the game picture to a PNG whose name no file has yet and reports the outcome in the
 * window title for a while. take_screenshot tries names from screenshot_file_name, then hands a
 * success or failure suffix to show_title_note. That call records the covered title and an end
 * time in the runtime's title note, which end_title_note checks on later passes to put the title
 * back.
 */
#include "host/screenshot_key.h"

#include <cstdio>

#include "data/save_folder.h"
#include "engine/runtime.h"
#include "platform/text/text_encoding.h"

namespace kobu::host {
namespace {

// More than anyone takes within one second; past it the key does nothing that second.
constexpr int kMostPerSecond = 1000;

}  // namespace

std::string screenshot_file_name(const platform::LocalTime& t, int counter) {
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%d.png", t.year, t.month, t.day, t.hour, t.minute,
                t.second, counter);
  return name;
}

// A second note covers the same title as the first.
void show_title_note(engine::Runtime& runtime, const std::string& suffix) {
  base::HostState& state = runtime.state;
  platform::WindowSystem& windows = runtime.platform.windows();
  base::HostState::TitleNote& note = state.title_note;
  const std::string now = windows.title(state.main_window);
  // If the title no longer equals the note's own text, the game has changed it meanwhile, so the
  // new title is the one to bring back.
  if (!note.shown || now != note.text) note.covered = now;
  note.shown = true;
  note.text = note.covered + suffix;
  note.until_ms = runtime.diagnostics.clock_ms() + kTitleNoteMs;
  windows.set_title(state.main_window, note.text);
}

std::string take_screenshot(engine::Runtime& runtime) {
  if (runtime.state.main_window == platform::kNoWindow) return {};
  platform::FileSystem& files = runtime.platform.files();
  const std::string folder = data::save_folder(runtime.settings, files) + "\\screenshots";
  data::create_folders_of(files, folder + "\\");
  // The desktop writes screenshots from the picture its display keeps.
  runtime.display.keep_window_picture();
  // The time is read once, so the names tried below differ in the counter alone.
  const platform::LocalTime time = runtime.platform.clock().local_time();
  std::string saved;
  for (int counter = 1; counter <= kMostPerSecond && saved.empty(); ++counter) {
    const std::string path = folder + "\\" + screenshot_file_name(time, counter);
    if (files.file_attributes(path) != platform::INVALID_FILE_ATTRIBUTES) continue;
    // A failed write ends the search, since another counter would not cure it; a name already
    // taken just moves on to the next.
    if (!runtime.platform.write_screenshot(files.native_path(path))) break;
    saved = path;
  }
  if (saved.empty())
    show_title_note(runtime, platform::sjis(" - スクリーンショットを保存できませんでした"));
  else
    show_title_note(runtime, platform::sjis(" - スクリーンショットを保存しました: screenshots\\") +
                                 saved.substr(folder.size() + 1));
  return saved;
}

void end_title_note(engine::Runtime& runtime) {
  base::HostState& state = runtime.state;
  base::HostState::TitleNote& note = state.title_note;
  // A note due at 7000 gives -1 at 6999 and stays; at 7000 the difference is 0 and it ends.
  if (!note.shown || runtime.diagnostics.clock_ms() - note.until_ms < 0) return;
  note.shown = false;
  if (state.main_window == platform::kNoWindow) return;
  platform::WindowSystem& windows = runtime.platform.windows();
  // A title the game set while the note showed stays.
  if (windows.title(state.main_window) == note.text) windows.set_title(state.main_window, note.covered);
}

}  // namespace kobu::host
