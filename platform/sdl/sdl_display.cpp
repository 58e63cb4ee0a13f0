/*
 * Carries the game's display calls over to SDL windows on one display: modes, styles, placement
 * and software drawing. Drawing goes first into a picture kept for each window at the size of its
 * client area; show_client_picture then enlarges that into SDL's window surface, lays the movies
 * over it and updates the touched rectangles. surface_windows_ remembers which windows were given
 * a surface, so that refreshing movies and keeping pictures do not take a window from the GPU. The
 * kept picture is a separate copy of what a window showed, which can be had as a PNG.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>

#include "platform/window/png_writer.h"
#include "platform/sdl/sdl_direct_draw.h"
#include "platform/sdl/sdl_window_picture.h"

namespace kobu::platform::sdl {
namespace {

constexpr int kDisplayIndex = 0;
// The largest client picture kept; a hostile window size cannot ask for gigabytes.
constexpr std::int64_t kMaxClientPixels = std::int64_t{1} << 26;

// The depth is counted in whole bytes of storage: SDL's RGB888, held in four bytes, gives 32, and
// RGB565 gives 16.
DisplayMode to_mode(const SDL_DisplayMode& mode) {
  return {mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8};
}

}  // namespace

std::vector<DisplayMode> SdlDisplay::display_modes() {
  // SDL lists the largest mode first; the system the games know lists the smallest first.
  std::vector<DisplayMode> modes;
  // On an error the count is negative, so the loop does not run and the list comes back empty.
  const int count = SDL_GetNumDisplayModes(kDisplayIndex);
  for (int i = count - 1; i >= 0; --i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(kDisplayIndex, i, &mode) != 0) continue;
    const DisplayMode m = to_mode(mode);
    // One entry per size and depth: the refresh rates do not matter here.
    if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
  }
  return modes;
}

DisplayMode SdlDisplay::current_mode() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(kDisplayIndex, &mode) != 0) return {};
  return to_mode(mode);
}

// BadMode means that the display has no mode of exactly this size; Failed means that the window is
// gone or SDL refused a step. Only the size is compared: mode.bits plays no part in the choice.
DisplayChange SdlDisplay::change_display_mode(WindowHandle window, const DisplayMode& mode) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  if (sdl_window == nullptr) return DisplayChange::Failed;
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(kDisplayIndex, &desktop) != 0) return DisplayChange::Failed;
  if (mode.width == desktop.w && mode.height == desktop.h) {
    // The desktop's own size needs no mode change, only a window over all of it.
    if (SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return DisplayChange::Failed;
  } else {
    // The format and refresh rate stay zero, which leaves both to SDL.
    SDL_DisplayMode wanted{};
    wanted.w = mode.width;
    wanted.h = mode.height;
    SDL_DisplayMode closest;
    // SDL may answer with a larger mode, say 1024x768 for a wanted 800x600. The game would then
    // draw for a size it did not get, so only an exact match is taken.
    if (SDL_GetClosestDisplayMode(kDisplayIndex, &wanted, &closest) == nullptr || closest.w != mode.width ||
        closest.h != mode.height)
      return DisplayChange::BadMode;
    if (SDL_SetWindowDisplayMode(sdl_window, &closest) != 0 ||
        SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN) != 0)
      return DisplayChange::Failed;
  }
  // Set only after success, so that restore_display_mode() acts on a window that really went full
  // screen.
  fullscreen_window_ = window;
  return DisplayChange::Successful;
}

void SdlDisplay::restore_display_mode() {
  // The window may have gone meanwhile, and with it its full screen.
  if (SDL_Window* sdl_window = windows_.sdl_window(fullscreen_window_)) SDL_SetWindowFullscreen(sdl_window, 0);
  fullscreen_window_ = kNoWindow;
}

// SDL reports four border widths, with the caption counted into the top one. The bottom border
// stands for the horizontal edges, and what the top has beyond it is the caption: a top of 30 and
// a bottom of 4 give an edge height of 4 and a caption height of 26.
FrameMetrics SdlDisplay::frame_metrics(WindowHandle window) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  int top = 0, left = 0, bottom = 0, right = 0;
  // Drivers without a window manager have no decorations to report.
  if (sdl_window == nullptr || SDL_GetWindowBordersSize(sdl_window, &top, &left, &bottom, &right) != 0) return {};
  FrameMetrics m;
  m.edge_width = left;
  m.edge_height = bottom;
  // A top border thinner than the bottom one would otherwise give a negative caption height.
  m.caption_height = std::max(0, top - bottom);
  return m;
}

Size SdlDisplay::maximized_area() {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(kDisplayIndex, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

// Takes the outer rectangle, frame included, and places the client area inside it. The flag test
// catches both kinds of full screen, as SDL_WINDOW_FULLSCREEN_DESKTOP contains the
// SDL_WINDOW_FULLSCREEN bit. The window is invalidated even when full screen kept it where it was.
void SdlDisplay::move_window(WindowHandle window, const PixelRect& outer) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  if (sdl_window == nullptr) return;
  // A full-screen window takes its size from the display mode.
  if ((SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_FULLSCREEN) == 0) {
    // Without a caption the window counts as frameless, and the outer rectangle is the client area
    // itself.
    PixelRect client = outer;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be there: a window with
    // a mere border has no caption.
    if ((window_styles(window).style & WS_CAPTION) == WS_CAPTION) {
      const FrameMetrics m = frame_metrics(window);
      const int side_x = m.edge_width + m.border_width;
      const int side_y = m.edge_height + m.border_height;
      // With edges of 4, no extra border and a caption of 26, an outer rectangle of 650x520 at
      // (100, 100) gives a client area of 642x486 at (104, 130).
      client = {outer.x + side_x, outer.y + side_y + m.caption_height, outer.width - 2 * side_x,
                outer.height - 2 * side_y - m.caption_height};
    }
    windows_.place_client(window, client);
  }
  windows_.invalidate(window);
}

// Styles once set are given back as stored, even if SDL's own state has changed since, for
// instance because the user maximized the window.
WindowStyles SdlDisplay::window_styles(WindowHandle window) {
  if (const auto it = styles_.find(window); it != styles_.end()) return it->second;
  SDL_Window* sdl_window = windows_.sdl_window(window);
  if (sdl_window == nullptr) return {};
  // Until styles are set, they are read from what SDL shows.
  const Uint32 flags = SDL_GetWindowFlags(sdl_window);
  WindowStyles styles;
  styles.style =
      (flags & SDL_WINDOW_BORDERLESS) ? WS_POPUP : (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (flags & SDL_WINDOW_SHOWN) styles.style |= WS_VISIBLE;
  if (flags & SDL_WINDOW_MAXIMIZED) styles.style |= WS_MAXIMIZE;
  styles.ex_style = (flags & SDL_WINDOW_ALWAYS_ON_TOP) ? WS_EX_TOPMOST : 0;
  return styles;
}

// All the styles are stored for window_styles(), but only the caption and the topmost bit reach
// SDL. Setting WS_VISIBLE or WS_MAXIMIZE here neither shows nor maximizes the window.
void SdlDisplay::set_window_styles(WindowHandle window, const WindowStyles& styles) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  if (sdl_window == nullptr) return;
  styles_[window] = styles;
  SDL_SetWindowBordered(sdl_window, (styles.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(sdl_window, (styles.ex_style & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

void SdlDisplay::set_topmost(WindowHandle window, bool topmost) {
  // On a window whose styles were never set, this reads them from SDL and the call below stores
  // them, so from then on window_styles() answers from the stored copy.
  WindowStyles styles = window_styles(window);
  styles.ex_style = topmost ? (styles.ex_style | WS_EX_TOPMOST) : (styles.ex_style & ~WS_EX_TOPMOST);
  set_window_styles(window, styles);
}

// SDL's window position is that of the client area, without the decorations, so it needs no
// correction for the frame.
Point SdlDisplay::client_origin(WindowHandle window) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  Point origin;
  if (sdl_window != nullptr) SDL_GetWindowPosition(sdl_window, &origin.x, &origin.y);
  return origin;
}

void SdlDisplay::fill_black(WindowHandle window, const PixelRect& area) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  // The GPU is asked first, because window_surface() would take the window from it. Only when
  // there is no such hook or it returns false is the black drawn in software.
  if (sdl_window != nullptr && gpu_black_fill_ && gpu_black_fill_(sdl_window, area)) return;
  SDL_Surface* target = window_surface(sdl_window);
  if (target == nullptr) return;
  ClientPicture* client = client_picture(sdl_window, windows_.view(sdl_window, {target->w, target->h}), target);
  if (client == nullptr) return;
  SDL_Rect rect = to_sdl(area);
  SDL_Rect whole{0, 0, client->picture->w, client->picture->h};
  // The area is cut to the client picture; one that lies wholly outside changes nothing and
  // updates nothing.
  if (!SDL_IntersectRect(&rect, &whole, &rect)) return;
  SDL_FillRect(client->picture, &rect, SDL_MapRGB(client->picture->format, 0, 0, 0));
  show_client_picture(sdl_window, rect);
}

// Copies a part of the game's picture to the window, magnified by whole factors. The source is
// first cut to the picture and the destination shifted to match: with a source 100 wide at x = -10
// and a destination 200 wide at x = 0, the factor is 2, the columns 0 to 89 are copied, and they
// land at x = 20, 180 wide.
void SdlDisplay::transfer(WindowHandle window, const PictureView& picture, const PixelRect& source,
                          const PixelRect& destination) {
  SDL_Window* sdl_window = windows_.sdl_window(window);
  SDL_Surface* target = window_surface(sdl_window);
  if (target == nullptr || picture.top_row == nullptr) return;
  const int left = std::max(0, source.x), top = std::max(0, source.y);
  const int right = std::min(picture.width, source.x + source.width);
  const int bottom = std::min(picture.height, source.y + source.height);
  if (right <= left || bottom <= top) return;
  ClientPicture* client = client_picture(sdl_window, windows_.view(sdl_window, {target->w, target->h}), target);
  if (client == nullptr) return;
  // The region is gathered top-down into a surface of its own, which SDL then converts to
  // the window's format and magnifies.
  SDL_Surface* region = SDL_CreateRGBSurfaceWithFormat(0, right - left, bottom - top, 32, SDL_PIXELFORMAT_ARGB8888);
  if (region == nullptr) return;
  for (int y = top; y < bottom; ++y) {
    // row_step counts pixels, since it moves a 32-bit pointer, while region->pitch counts bytes;
    // hence the detour over uint8_t below.
    const std::uint32_t* row = picture.top_row + y * picture.row_step + left;
    std::copy(row, row + (right - left),
              reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(region->pixels) + (y - top) * region->pitch));
  }
  // The picture's alpha byte means nothing on the window.
  SDL_SetSurfaceBlendMode(region, SDL_BLENDMODE_NONE);
  // The division drops the remainder, so the picture grows by whole factors only: 640 columns sent
  // to a width of 1600 are doubled and cover 1280.
  const std::int64_t scale_x = source.width > 0 ? destination.width / source.width : 1;
  const std::int64_t scale_y = source.height > 0 ? destination.height / source.height : 1;
  SDL_Rect to{static_cast<int>(destination.x + (left - source.x) * scale_x),
              static_cast<int>(destination.y + (top - source.y) * scale_y), static_cast<int>((right - left) * scale_x),
              static_cast<int>((bottom - top) * scale_y)};
  SDL_BlitScaled(region, nullptr, client->picture, &to);
  SDL_FreeSurface(region);
  show_client_picture(sdl_window, to);
  // Unlike fill_black(), a transfer counts as a presentation.
  windows_.note_presentation();
}

// Finds the window's client picture, making it on first use and again when the client size or the
// pixel format has changed. A new picture starts out black and what the old one held is lost. Null
// means that it would be too large or that SDL could not make it.
SdlDisplay::ClientPicture* SdlDisplay::client_picture(SDL_Window* window, const WindowView& view,
                                                      SDL_Surface* target) {
  // An empty client area still gets a picture of one pixel, so that callers need no case of their
  // own for it.
  const int width = std::max(1, view.client.width), height = std::max(1, view.client.height);
  if (std::int64_t{width} * height > kMaxClientPixels) return nullptr;
  // The picture is always 32 bits deep. It takes over the window's format when that has four bytes
  // per pixel; a 16-bit window gets ARGB8888 instead.
  const Uint32 format =
      target->format->BytesPerPixel == 4 ? target->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  // The first use of a window adds an entry with no picture, which the test below then fills.
  ClientPicture& client = client_pictures_[window];
  if (client.picture == nullptr || client.picture->w != width || client.picture->h != height ||
      client.picture->format->format != format) {
    SDL_FreeSurface(client.picture);
    // Clearing the whole entry also forgets the target and the fit, so that the next
    // show_client_picture() draws the window anew. It leaves no pointer to the freed surface
    // behind if the creation below fails, and a later call tries again.
    client = {};
    client.picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (client.picture == nullptr) return nullptr;
    SDL_FillRect(client.picture, nullptr, SDL_MapRGB(client.picture->format, 0, 0, 0));
    SDL_SetSurfaceBlendMode(client.picture, SDL_BLENDMODE_NONE);
  }
  return &client;
}

// Brings a change in the client picture to the window. `changed` is in client coordinates, while
// the rectangles gathered in `shown` are in the window surface's. One of three ways is taken:
// everything after a change of place, the whole picture when it is smoothed, otherwise just the
// changed part.
void SdlDisplay::show_client_picture(SDL_Window* window, const SDL_Rect& changed) {
  SDL_Surface* target = window_surface(window);
  if (target == nullptr) return;
  const WindowView view = windows_.view(window, {target->w, target->h});
  ClientPicture* client = client_picture(window, view, target);
  if (client == nullptr) return;
  const SDL_Rect whole{0, 0, target->w, target->h};
  std::vector<SDL_Rect> shown;
  // Both are compared: SDL may hand out another surface after a resize, and the placement can
  // change while the surface stays the same.
  if (client->target != target || client->fit != view.in_drawable) {
    // A new place (the window was resized): bars and picture all drawn anew.
    client->target = target;
    client->fit = view.in_drawable;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    stretch(client->picture, nullptr, target, to_sdl(view.in_drawable.place), view.smooth);
    shown.push_back(whole);
  } else if (view.smooth) {
    // The filter reaches across the changed part's edges: the whole picture is filtered.
    stretch(client->picture, nullptr, target, to_sdl(view.in_drawable.place), true);
    shown.push_back(to_sdl(view.in_drawable.place));
  } else {
    SDL_Rect part = changed;
    const SDL_Rect client_area{0, 0, client->picture->w, client->picture->h};
    // A change outside the client picture has nothing to stretch; the movies are still drawn
    // below.
    if (SDL_IntersectRect(&part, &client_area, &part)) {
      const SDL_Rect to = to_sdl(picture_to_area(view.in_drawable, view.client, {part.x, part.y, part.w, part.h}));
      stretch(client->picture, &part, target, to, false);
      shown.push_back(to);
    }
  }
  // A video area is a child window over the client area: it shows its picture of the moment
  // whatever was drawn under it.
  draw_video_parts(video_areas_, view, target, &shown);
  // SDL is to be given only rectangles within its surface, so each is cut to the window, and those
  // that lie wholly outside are dropped.
  std::vector<SDL_Rect> inside;
  for (SDL_Rect r : shown)
    if (SDL_IntersectRect(&r, &whole, &r)) inside.push_back(r);
  if (!inside.empty()) SDL_UpdateWindowSurfaceRects(window, inside.data(), static_cast<int>(inside.size()));
}

// Brings the movies' next pictures to the windows when the game itself draws nothing. The
// DirectDraw object presents its last blit again with the movies over it; in windows with a
// surface only the movies' parts are drawn and updated, over what the surface already holds.
void SdlDisplay::show_video_areas_again() {
  if (video_areas_ == nullptr) return;
  if (direct_draw_ != nullptr) direct_draw_->show_again();
  for (const WindowHandle owner : video_areas_->visible_owners()) {
    SDL_Window* window = windows_.sdl_window(owner);
    // Only a window that already has a surface: one would take the window from the GPU.
    if (window == nullptr || !surface_windows_.contains(window)) continue;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) continue;
    std::vector<SDL_Rect> drawn;
    draw_video_parts(video_areas_, windows_.view(window, {target->w, target->h}), target, &drawn);
    if (!drawn.empty()) SDL_UpdateWindowSurfaceRects(window, drawn.data(), static_cast<int>(drawn.size()));
  }
}

// Drawing code takes the surface through here, so that the window is noted in surface_windows_.
// Code that must not bring a surface into being looks there first and then asks SDL itself.
SDL_Surface* SdlDisplay::window_surface(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  surface_windows_.insert(window);
  return SDL_GetWindowSurface(window);
}

// Making the object always succeeds, as its renderer is only created with its first surface; a
// failure shows there. The object enters itself as direct_draw_ and takes itself out when
// destroyed, and it holds a reference to this display, which must therefore outlive it.
std::unique_ptr<DirectDraw> SdlDisplay::create_direct_draw(DrawResult& result) {
  result = kDrawOk;
  return std::make_unique<SdlDirectDraw>(*this);
}

// Copies what the window shows into kept_picture_ as ARGB8888. A DirectDraw object that has shown
// something comes first, since its renderer holds the picture then; otherwise the window's own
// surface is read.
void SdlDisplay::keep_window_picture(WindowHandle window) {
  if (direct_draw_ != nullptr) {
    if (direct_draw_->read_picture(kept_picture_, kept_size_)) return;
  }
  SDL_Window* sdl_window = windows_.sdl_window(window);
  // A window that never had a surface (the GPU draws into it) keeps nothing here: asking for
  // one would take the window from the GPU.
  if (sdl_window == nullptr || !surface_windows_.contains(sdl_window)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(sdl_window);
  if (surface == nullptr) return;
  // The movie's picture of the moment is part of what the window shows.
  draw_video_parts(video_areas_, windows_.view(sdl_window, {surface->w, surface->h}), surface, nullptr);
  // The rows are packed without padding, width * 4 bytes each, whatever the pitch of the window's
  // surface.
  kept_size_ = {surface->w, surface->h};
  kept_picture_.assign(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h), 0);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                    SDL_PIXELFORMAT_ARGB8888, kept_picture_.data(), surface->w * 4);
}

// The GPU's back buffer is the client area's picture: the window showed it enlarged, with the
// movies over it.
void SdlDisplay::keep_window_picture(WindowHandle window, const std::vector<std::uint32_t>& picture, Size size) {
  // `back` below reads width times height pixels straight from this vector, so one of another
  // length is turned away and the earlier kept picture stays.
  if (picture.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) return;
  SDL_Window* sdl_window = windows_.sdl_window(window);
  // The size in pixels of what the window really shows, which may differ from the client area's;
  // without a window the picture's own size stands in.
  Size drawable = size;
  if (sdl_window != nullptr) SDL_GL_GetDrawableSize(sdl_window, &drawable.width, &drawable.height);
  if (drawable.width <= 0 || drawable.height <= 0 || std::int64_t{drawable.width} * drawable.height > kMaxClientPixels)
    return;
  const WindowView view = windows_.view(sdl_window, drawable);
  SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, drawable.width, drawable.height, 32, SDL_PIXELFORMAT_ARGB8888);
  // `back` borrows the caller's pixels instead of copying them. The const_cast holds because it
  // only serves as a source to read from.
  SDL_Surface* back = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.data()), size.width,
                                                         size.height, 32, size.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (shown != nullptr && back != nullptr) {
    // Opaque black, which stays visible as bars wherever the enlarged picture does not reach.
    SDL_FillRect(shown, nullptr, 0xFF000000u);
    SDL_SetSurfaceBlendMode(back, SDL_BLENDMODE_NONE);
    stretch(back, nullptr, shown, to_sdl(view.in_drawable.place), view.smooth);
    draw_video_parts(video_areas_, view, shown, nullptr);
    kept_size_ = drawable;
    kept_picture_.assign(static_cast<std::size_t>(drawable.width) * static_cast<std::size_t>(drawable.height), 0);
    SDL_ConvertPixels(drawable.width, drawable.height, SDL_PIXELFORMAT_ARGB8888, shown->pixels, shown->pitch,
                      SDL_PIXELFORMAT_ARGB8888, kept_picture_.data(), drawable.width * 4);
  }
  // Reached also when one of the two could not be made, as SDL_FreeSurface ignores null. Freeing
  // `back` leaves the borrowed pixels alone.
  SDL_FreeSurface(back);
  SDL_FreeSurface(shown);
}

SdlDisplay::~SdlDisplay() {
  // Only the client pictures are freed: the window surfaces in their entries belong to SDL.
  for (auto& [window, client] : client_pictures_) SDL_FreeSurface(client.picture);
}

// Gives no bytes at all while no picture has been kept.
std::vector<std::uint8_t> SdlDisplay::kept_picture_png() const {
  if (kept_picture_.empty()) return {};
  return encode_png_rgb(kept_size_.width, kept_size_.height, kept_picture_.data(), kept_size_.width);
}

bool SdlDisplay::write_kept_picture(const std::string& disk_path) const {
  if (kept_picture_.empty()) return false;
  return write_png_rgb(disk_path, kept_size_.width, kept_size_.height, kept_picture_.data(), kept_size_.width);
}

}  // namespace kobu::platform::sdl
