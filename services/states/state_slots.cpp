/*
 * Names the slots, picks the next automatic one and turns a file's bytes into what the menu shows.
 * describe_slot goes from cheap to costly: the header, then game and version, then the first
 * section of the body. Each refusal returns early with its reason in the time's place, and only a
 * state that passes them all is marked usable.
 */
#include "services/states/state_slots.h"

#include <cstdio>

#include "base/state_bytes.h"
#include "platform/window/png_reader.h"

namespace kobu::services::states {
namespace {

// A thumbnail is the window's picture; one of more than a large desktop's pixels is not one.
constexpr std::int64_t kMaxThumbnailPixels = 8192 * 8192;
constexpr std::size_t kMaxLastLine = 4096;

// The first field that differs decides, from the year down. Equal times give false, which
// next_autosave_slot needs to keep the lowest number among equals.
bool earlier(const platform::LocalTime& a, const platform::LocalTime& b) {
  const int x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.millisecond};
  const int y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.millisecond};
  for (std::size_t i = 0; i < 7; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  return false;
}

}  // namespace

std::string slot_file_name(SlotName slot) {
  // Even a 20-digit number fits: 4 + 20 + 6 characters and the ending null take 31 bytes.
  char name[32];
  switch (slot.kind) {
    case SlotName::Kind::Quick: return "quick.state";
    case SlotName::Kind::Auto: std::snprintf(name, sizeof name, "auto%zu.state", slot.number); break;
    case SlotName::Kind::Menu: std::snprintf(name, sizeof name, "slot%02zu.state", slot.number); break;
  }
  return name;
}

std::string slot_shown_name(SlotName slot) {
  switch (slot.kind) {
    case SlotName::Kind::Quick: return "クイック";
    case SlotName::Kind::Auto: return "オート " + std::to_string(slot.number);
    case SlotName::Kind::Menu: break;
  }
  return std::to_string(slot.number);
}

// Gives 10 + 1 + 3 = 14 names: indices 0 to 9 are the player's, 10 the quick slot, 11 to 13 the
// automatic ones. The menu's number keys rely on the ten coming first.
std::vector<SlotName> menu_slot_names() {
  std::vector<SlotName> names;
  for (std::size_t n = 1; n <= kMenuSlots; ++n) names.push_back({SlotName::Kind::Menu, n});
  names.push_back({SlotName::Kind::Quick, 1});
  for (std::size_t n = 1; n <= kAutosaveSlots; ++n) names.push_back({SlotName::Kind::Auto, n});
  return names;
}

std::size_t next_autosave_slot(std::span<const std::optional<platform::LocalTime>> taken) {
  std::size_t oldest = 0;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i]) return i + 1;
    // Both times are set here, as an empty slot would have returned above. With 10:05, 09:50,
    // 09:50 the result is slot 2.
    if (earlier(*taken[i], *taken[oldest])) oldest = i;
  }
  return oldest + 1;
}

std::string shown_time(const platform::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

platform::StateMenuSlot describe_slot(SlotName slot, const std::optional<std::vector<std::uint8_t>>& bytes,
                                      const StateExpectation& expected) {
  platform::StateMenuSlot shown;
  shown.name_utf8 = slot_shown_name(slot);
  // Depends on the kind alone, so a damaged or foreign state can still be saved over.
  shown.savable = slot.kind != SlotName::Kind::Auto;
  if (!bytes) return shown;
  shown.filled = true;
  StateFile header;
  if (!decode_state_header(*bytes, header).empty()) {
    shown.time_utf8 = "読み込めないファイルです";
    return shown;
  }
  // Comes before the game and version checks, so a state refused by those still shows its picture.
  // A picture that does not decode is no reason to refuse.
  if (std::optional<platform::PngPicture> picture = platform::decode_png_rgb(header.thumbnail_png, kMaxThumbnailPixels)) {
    shown.thumbnail_width = picture->width;
    shown.thumbnail_height = picture->height;
    shown.thumbnail = std::move(picture->pixels);
  }
  if (header.game_identity != expected.game_identity) {
    shown.time_utf8 = "別のゲームのステートです";
    return shown;
  }
  if (header.program_version != expected.program_version) {
    shown.time_utf8 = "別の版のステートです (" + header.program_version + ")";
    return shown;
  }
  // Only the line is unpacked: the rest of a state is checked when it is loaded.
  StateFile first;
  // The extra 4 bytes leave room for the text's u32 length.
  if (!decode_state_first_section(*bytes, kMaxLastLine + 4, first).empty()) {
    shown.time_utf8 = "壊れたステートです";
    return shown;
  }
  shown.usable = true;
  shown.time_utf8 = shown_time(header.taken_at);
  // The line is found only when its section is the first in the body; without it the slot stays
  // usable.
  if (const StateSection* line = first.find(kLastLineTag)) {
    base::StateReader in(line->bytes);
    std::string text = in.text(kMaxLastLine);
    if (in.ok()) shown.line_utf8 = std::move(text);
  }
  return shown;
}

}  // namespace kobu::services::states
