/*
 * Draws a page of past text lines into a picture that is laid over the game's window. show works
 * out the panel's area, renders the page once and invalidates the window; from then on the picture
 * is handed out through current_frame without being drawn again. page_lines tells how many
 * unwrapped lines a page has room for, using the window last given to show.
 */
#include "platform/sdl/imgui_backlog_view.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/sdl/imgui_dialog_session.h"
#include "platform/sdl/imgui_overlay_picture.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform::sdl {
namespace {

// The game's window stays as it was around the panel.
const ImVec4 kPanelColour{((kBacklogPanelColour >> 16) & 0xFF) / 255.0f, ((kBacklogPanelColour >> 8) & 0xFF) / 255.0f,
                          (kBacklogPanelColour & 0xFF) / 255.0f, 1.0f};
const ImVec4 kTextColour{0.94f, 0.94f, 0.94f, 1.0f};
const ImVec4 kPlaceColour{0.62f, 0.66f, 0.78f, 1.0f};

}  // namespace

ImGuiBacklogView::ImGuiBacklogView(SdlWindowSystem& windows, Fonts& fonts, VideoAreas& areas)
    : windows_(windows), areas_(areas), face_(fonts) {
  // Registered while still hidden, as shown_ is false until a page has been drawn. `areas` must
  // outlive the view, whose destructor takes it out again.
  areas_.add(static_cast<OverlayPicture&>(*this));
}

ImGuiBacklogView::~ImGuiBacklogView() { areas_.remove(static_cast<OverlayPicture&>(*this)); }

// The lower limit of 1 keeps the size positive in a client smaller than the two insets together.
PixelRect ImGuiBacklogView::panel(Size client) {
  return {kBacklogInset, kBacklogInset, std::max(1, client.width - 2 * kBacklogInset),
          std::max(1, client.height - 2 * kBacklogInset)};
}

std::size_t ImGuiBacklogView::page_lines() {
  // A window not there yet: the page of a 640 x 480 one.
  Size client = owner_ != kNoWindow ? windows_.client_size(owner_) : Size{};
  if (client.width <= 0 || client.height <= 0) client = {640, 480};
  // One line height is set aside for the place text in the top row, matching `top` in draw.
  const float text = static_cast<float>(panel(client).height) - 2 * kBacklogPadding - kBacklogLineHeight;
  // The limit comes before the cast, as a negative float has no valid conversion to size_t. Room
  // for 10.7 lines gives 10.
  return static_cast<std::size_t>(std::max(1.0f, text / kBacklogLineHeight));
}

void ImGuiBacklogView::show(WindowHandle window, const BacklogPage& page) {
  owner_ = window;
  const Size client = windows_.client_size(window);
  // Must be set before draw, which takes the picture's size from it. It is not updated when the
  // window is resized, only by the next show.
  area_ = panel(client.width > 0 && client.height > 0 ? client : Size{640, 480});
  // When drawing fails the panel counts as hidden, and the invalidation below still clears a page
  // shown before.
  shown_ = draw(page);
  windows_.invalidate(window);
}

void ImGuiBacklogView::hide() {
  if (!shown_) return;
  // Cleared before the window is invalidated, so that a repaint already finds the panel hidden.
  shown_ = false;
  // What the panel covered is the game's picture again.
  if (windows_.is_window(owner_)) windows_.invalidate(owner_);
}

// False until a picture has been drawn. After hide the last picture is still given out; visible()
// is what tells that it is not to be shown.
bool ImGuiBacklogView::current_frame(MovieFrame& frame) {
  if (picture_.pixels.empty()) return false;
  frame = picture_;
  return true;
}

bool ImGuiBacklogView::draw(const BacklogPage& page) {
  const int width = area_.width, height = area_.height;
  // page.first counts from 0 and the text from 1: first 20 with 10 lines of 57 reads "21-30 / 57",
  // and an empty page with first 0 starts at 0.
  const std::string place = std::to_string(page.lines_utf8.empty() ? 0 : page.first + 1) + "-" +
                            std::to_string(page.first + page.lines_utf8.size()) + " / " + std::to_string(page.total);
  // The two callbacks refer to locals of this method and to `page`, so they are valid only until
  // it returns.
  OverlayDrawing drawing;
  drawing.fill_atlas = [&](ImGuiIO& io, ImVector<ImWchar>& ranges) {
    // The atlas holds the characters of this page only.
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    for (const std::string& line : page.lines_utf8) builder.AddText(line.c_str(), line.c_str() + line.size());
    // ImGui keeps a pointer to the ranges rather than a copy, so they go into the caller's vector,
    // not a local one that would be gone before the atlas is built.
    builder.BuildRanges(&ranges);
    face_.add_to_atlas(kBacklogFontSize, ranges.Data);
  };
  drawing.draw = [&](ImDrawList& list, ImFont& face) {
    ImDrawList* draw = &list;
    ImFont* font = &face;
    const float wrap = static_cast<float>(width) - 2 * kBacklogPadding;
    // Where the page stands among the lines kept, at the top right.
    const ImVec2 place_size = text_size(font, place);
    draw->AddText(ImVec2(static_cast<float>(width) - kBacklogPadding - place_size.x, kBacklogPadding),
                  ImGui::GetColorU32(kPlaceColour), place.c_str());
    // Newest at the bottom, older ones above as far as they fit; a wrapped line takes more rows.
    const float top = kBacklogPadding + kBacklogLineHeight;
    float bottom = static_cast<float>(height) - kBacklogPadding;
    // Text of one row plus this gap comes to kBacklogLineHeight, the step page_lines counts with.
    const float spacing = kBacklogLineHeight - kBacklogFontSize;
    for (auto line = page.lines_utf8.rbegin(); line != page.lines_utf8.rend(); ++line) {
      // Measured with the same wrap width as the drawing below, or the rows would overlap or leave
      // gaps.
      const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, wrap, line->c_str(), line->c_str() + line->size());
      const float y = bottom - size.y;
      // Stops at the first line that does not fit, even if an older, shorter one would, so no line
      // is missing from the middle.
      if (y < top) break;
      draw->AddText(font, font->FontSize, ImVec2(kBacklogPadding, y), ImGui::GetColorU32(kTextColour), line->c_str(),
                    line->c_str() + line->size(), wrap);
      bottom = y - spacing;
    }
  };
  return draw_overlay_picture(width, height, "backlog", kPanelColour, drawing, picture_);
}

}  // namespace kobu::platform::sdl
