/*
 * Draws textured triangle strips into an off-screen OpenGL framebuffer and shows that framebuffer
 * in an SDL window. The system object makes a context and a device on it; the device builds its GL
 * objects, then sizes the back buffer, and enters the system's list so that a window can ask for a
 * repaint. State calls change GL or remembered fields, and a strip is drawn from both. A
 * presentation blits the back buffer into the window with its rows turned over, lays the movies on
 * top and swaps. Once a loss is noticed, drawing does nothing until reset brings a new context.
 */
#include "platform/sdl/gl_gpu_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "platform/sdl/gl_context.h"
#include "platform/sdl/gl_stage_program.h"
#include "platform/sdl/sdl_window_picture.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {
namespace {

// Uploads go through a texture unit no stage uses, so they never disturb a stage's binding.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + kMaxTextureStages;
// A back buffer larger than this many pixels is refused, whatever the driver allows.
constexpr std::int64_t kMaxBackBufferPixels = std::int64_t{1} << 26;

GLenum gl_factor(GpuBlendFactor factor) {
  switch (factor) {
    case GpuBlendFactor::Zero: return GL_ZERO;
    case GpuBlendFactor::One: return GL_ONE;
    case GpuBlendFactor::SourceAlpha: return GL_SRC_ALPHA;
    case GpuBlendFactor::InverseSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case GpuBlendFactor::DestinationColour: return GL_DST_COLOR;
    case GpuBlendFactor::InverseDestinationColour: return GL_ONE_MINUS_DST_COLOR;
  }
  // Reached only by a value outside the factors listed above.
  return GL_ONE;
}

// Without mipmaps the anisotropic filter samples as the linear one.
GLint gl_filter(GpuFilter filter) { return filter == GpuFilter::Point ? GL_NEAREST : GL_LINEAR; }

// Pixels are written to staging_ between lock and unlock, and unlock uploads them in one call.
// Holding the context keeps it alive as long as the texture, so no newer context can take the same
// address meanwhile; GlGpuDevice::set_texture relies on this when it compares contexts.
class GlTexture final : public GpuTexture {
 public:
  GlTexture(std::shared_ptr<GlContext> context, GLuint name, std::int32_t width, std::int32_t height)
      : context_(std::move(context)), name_(name), width_(width), height_(height) {}
  ~GlTexture() override {
    // Names are deleted in whichever context is current, so the texture's own comes first. When
    // the window is gone, make_current fails and the name is left to go with the context.
    if (context_->make_current()) context_->gl().glDeleteTextures(1, &name_);
  }
  std::int32_t width() const override { return width_; }
  std::int32_t height() const override { return height_; }
  GpuLockedArea lock(const GpuRect& area) override {
    // An empty area, or one reaching outside the texture, gets an empty result, and an earlier
    // lock stays as it was.
    if (area.left < 0 || area.top < 0 || area.right > width_ || area.bottom > height_ || area.left >= area.right ||
        area.top >= area.bottom)
      return {};
    area_ = area;
    // The pixels start at zero, not at the texture's present contents, and unlock uploads the
    // whole area, so pixels the caller leaves alone become transparent black. An area from (10,
    // 20) to (14, 23) has 4 × 3 = 12 pixels and a row step of 4, counted in pixels and not bytes.
    staging_.assign(static_cast<std::size_t>(area.right - area.left) * static_cast<std::size_t>(area.bottom - area.top), 0);
    return {staging_.data(), area.right - area.left};
  }
  // Texture row 0 is the picture's top row, as v = 0 is.
  void unlock() override {
    // An empty staging_ means there is no open lock, so a second unlock does nothing.
    if (staging_.empty() || !context_->make_current()) return;
    const GlFunctions& gl = context_->gl();
    gl.glActiveTexture(kUploadUnit);
    gl.glBindTexture(GL_TEXTURE_2D, name_);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL_BGRA with unsigned bytes matches 0xAARRGGBB words on a little-endian machine.
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
                       GL_BGRA, GL_UNSIGNED_BYTE, staging_.data());
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    staging_.clear();
  }
  GLuint name() const { return name_; }
  const GlContext* context() const { return context_.get(); }

 private:
  std::shared_ptr<GlContext> context_;
  GLuint name_;
  std::int32_t width_, height_;
  GpuRect area_;
  std::vector<std::uint32_t> staging_;
};

// Blending, samplers, texture bindings and the viewport go to GL as they are set; stages, the
// texture factor and the scene flag are only kept here and read at each draw. The destructor still
// uses system_, so the system has to outlive its devices.
class GlGpuDevice final : public GpuDevice, public GlWindowDevice {
 public:
  GlGpuDevice(std::shared_ptr<GlContext> context, const GpuPresentParameters& params, GlGpuSystem& system,
              SdlWindowSystem& windows, VideoAreas* video_areas)
      : context_(std::move(context)), params_(params), system_(system), windows_(windows), video_areas_(video_areas) {
    system_.add_device(this);
  }
  ~GlGpuDevice() override {
    // Off the list first, so that no repaint request reaches a device whose objects are being
    // released.
    system_.remove_device(this);
    release_objects();
  }

  void show_again() override {
    // Before the first presentation kind is None and nothing is shown.
    if (last_.kind == LastPresent::Whole) present(last_.rects);
    else if (last_.kind == LastPresent::Enlarged) present_enlarged(last_.source, last_.scale, last_.x, last_.y);
  }

  SDL_Window* sdl_window() const override { return context_->window(); }

  // The window keeps what it showed around the black: the last presentation is drawn again
  // and the area cleared over it, in the window only; the back buffer is not touched.
  void fill_window_black(const PixelRect& area) override {
    if (!ready()) return;
    show([&](const GlFunctions& gl, const WindowView& view, GLint dh) {
      if (last_.kind == LastPresent::Whole) blit_whole(gl, view, dh, last_.rects);
      else if (last_.kind == LastPresent::Enlarged) blit_enlarged(gl, view, dh, last_.source, last_.scale, last_.x, last_.y);
      const PixelRect to = picture_to_area(view.in_drawable, view.client, area);
      if (to.width <= 0 || to.height <= 0) return;
      gl.glEnable(GL_SCISSOR_TEST);
      // GL counts window rows from the bottom. With dh 600, an area at y 100 that is 50 high
      // starts at row 600 - 100 - 50 = 450.
      gl.glScissor(to.x, dh - to.y - to.height, to.width, to.height);
      gl.glClearColor(0, 0, 0, 1);
      gl.glClear(GL_COLOR_BUFFER_BIT);
      // The movies are drawn next, in show, and a scissor left on would cut them to the black
      // area.
      gl.glDisable(GL_SCISSOR_TEST);
    });
    // The back buffer's scissor is the viewport again.
    if (ready()) apply_viewport();
  }

  // Makes the GL objects and applies the parameters; false when that fails.
  bool start() { return make_objects() && apply_parameters(); }

  GpuResult reset(const GpuPresentParameters& params) override {
    params_ = params;
    if (lost_) {
      // A lost context cannot come back: a new one takes its place on the same window.
      std::shared_ptr<GlContext> fresh = GlContext::create(context_->window());
      // lost_ stays true here, so a later reset tries again for a new context.
      if (!fresh) return GpuResult::DeviceNotReset;
      // The names belong to the old context, so they are forgotten and not deleted: in the new
      // context the same numbers could mean other objects. lost_ has to be false before
      // apply_parameters runs, because the setters it calls do nothing unless ready() holds.
      objects_ = {};
      context_ = std::move(fresh);
      lost_ = false;
      if (!make_objects()) return GpuResult::Failed;
    }
    return apply_parameters() ? GpuResult::Ok : GpuResult::Failed;
  }

  GpuResult test_cooperative_level() override {
    // A loss is remembered in lost_ until reset replaces the context, so the answer does not
    // depend on GL reporting it twice. The result is DeviceNotReset at once, which is the state
    // where the caller may try reset.
    if (!lost_ && context_->lost()) lost_ = true;
    return lost_ ? GpuResult::DeviceNotReset : GpuResult::Ok;
  }

  void set_viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
    // Right and bottom are computed in 64 bits and capped: x 2000000000 with the same width gives
    // 2147483647 instead of overflowing. A negative width counts as 0, which leaves an empty
    // viewport, and draw_triangle_strip draws nothing into that.
    viewport_ = {x, y, static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{x} + std::max(width, 0), INT32_MAX)),
                 static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{y} + std::max(height, 0), INT32_MAX))};
    if (ready()) apply_viewport();
  }

  void clear(std::uint32_t argb) override {
    if (!ready()) return;
    const GlFunctions& gl = context_->gl();
    auto channel = [&](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
    // Only the viewport is cleared, because glClear obeys the scissor that apply_viewport sets to
    // it. 0xFF804000 gives red 128/255 (about 0.502), green 64/255 (about 0.251), blue 0 and alpha
    // 1.
    gl.glClearColor(channel(16), channel(8), channel(0), channel(24));
    gl.glClear(GL_COLOR_BUFFER_BIT);
  }

  // The whole back buffer is stretched over the client area's place in the window; a
  // rectangle goes to the same place of it. The window's rows run the other way up from the
  // back buffer's.
  GpuResult present(const std::vector<GpuRect>& rects) override {
    // Recorded before showing, so show_again can repeat a presentation that failed. From
    // show_again, rects is last_.rects itself; the braces copy it before last_ is assigned, so the
    // reference still names the same rectangles afterwards.
    last_ = {LastPresent::Whole, rects, {}, 1, 0, 0};
    return show([&](const GlFunctions& gl, const WindowView& view, GLint dh) { blit_whole(gl, view, dh, rects); });
  }

  // One nearest-filtered blit of the part of `source` inside the back buffer, onto a
  // window cleared to black.
  GpuResult present_enlarged(const GpuRect& source, std::int32_t scale, std::int32_t x, std::int32_t y) override {
    last_ = {LastPresent::Enlarged, {}, source, scale, x, y};
    return show([&](const GlFunctions& gl, const WindowView& view, GLint dh) {
      blit_enlarged(gl, view, dh, source, scale, x, y);
    });
  }

  GpuCaps caps() const override { return caps_; }

  std::unique_ptr<GpuTexture> create_texture(std::int32_t width, std::int32_t height) override {
    if (!ready() || width <= 0 || height <= 0 || width > caps_.max_texture_width || height > caps_.max_texture_height)
      return nullptr;
    const GlFunctions& gl = context_->gl();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glActiveTexture(kUploadUnit);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // There is one level and no mipmaps. GL's default minifying filter expects mipmaps and would
    // make the texture incomplete wherever no sampler object overrides it.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Null data reserves storage only; the pixels are undefined until an unlock uploads them.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (gl.glGetError() != GL_NO_ERROR) {
      gl.glDeleteTextures(1, &name);
      return nullptr;
    }
    return std::make_unique<GlTexture>(context_, name, width, height);
  }

  void begin_scene() override { in_scene_ = true; }
  void end_scene() override { in_scene_ = false; }

  void set_alpha_blend(bool enabled) override {
    if (!ready()) return;
    if (enabled) context_->gl().glEnable(GL_BLEND);
    else context_->gl().glDisable(GL_BLEND);
  }

  void set_blend_factors(GpuBlendFactor source, GpuBlendFactor destination) override {
    // The factors apply to colour and alpha alike. SourceAlpha with InverseSourceAlpha and a
    // source alpha of 0.25 gives 0.25 of the source plus 0.75 of what is there.
    if (ready()) context_->gl().glBlendFunc(gl_factor(source), gl_factor(destination));
  }

  void set_sampler(std::int32_t stage, const GpuSampler& s) override {
    if (stage < 0 || stage >= kMaxTextureStages || !ready()) return;
    const GlFunctions& gl = context_->gl();
    // The sampler object bound to a unit overrides the filter and wrapping of the texture there,
    // so these settings belong to the stage and survive a change of texture.
    const GLuint sampler = objects_.samplers[static_cast<std::size_t>(stage)];
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, gl_filter(s.magnification));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, gl_filter(s.minification));
    const GLint wrap = s.addressing == GpuAddressing::Border ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE;
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    auto channel = [&](int shift) { return static_cast<float>((s.border_argb >> shift) & 0xFF) / 255.0f; };
    const GLfloat border[4] = {channel(16), channel(8), channel(0), channel(24)};
    gl.glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  }

  void set_texture_factor(std::uint32_t argb) override { texture_factor_ = argb; }

  void set_stage(std::int32_t stage, const GpuStage& setup) override {
    if (stage >= 0 && stage < kMaxTextureStages) stages_[static_cast<std::size_t>(stage)] = setup;
  }

  // A texture of another device (or context) unbinds the stage.
  void set_texture(std::int32_t stage, GpuTexture* texture) override {
    if (stage < 0 || stage >= kMaxTextureStages || !ready()) return;
    const auto* own = dynamic_cast<const GlTexture*>(texture);
    // Names are only unique within a context, so a foreign one could hit an unrelated texture
    // here. Textures made before a lost context was replaced still hold the old context and end up
    // as 0 too, as does null.
    const GLuint name = own != nullptr && own->context() == context_.get() ? own->name() : 0;
    context_->gl().glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    context_->gl().glBindTexture(GL_TEXTURE_2D, name);
  }

  void draw_triangle_strip(std::span<const GpuVertex> vertices, std::int32_t coordinate_pairs) override {
    // A strip of n vertices makes n - 2 triangles, so fewer than 3 draw nothing. ready() comes
    // last because it may switch contexts, which is pointless for a draw that is dropped anyway.
    if (!in_scene_ || vertices.size() < 3 || viewport_.right <= viewport_.left || viewport_.bottom <= viewport_.top ||
        !ready())
      return;
    const GlFunctions& gl = context_->gl();
    // The remembered stages, factor and viewport reach the shader program here, so changes to them
    // between draws need no GL call of their own. A coordinate count of 0 is taken as 1, and 5 as
    // 2.
    if (!program_.use(gl, stages_, texture_factor_, std::clamp(coordinate_pairs, 1, 2), viewport_)) return;
    gl.glBindVertexArray(objects_.vertex_array);
    gl.glBindBuffer(GL_ARRAY_BUFFER, objects_.vertex_buffer);
    // Fresh storage for each strip lets earlier draws finish with the old vertices. glBufferData
    // works on the GL_ARRAY_BUFFER binding, which the vertex array does not restore, hence the
    // bind before it.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size()));
  }

  // Back-buffer row 0 is the picture's top row, so the rows come out top-down as they are.
  Picture read_back_buffer() override {
    Picture picture{width_, height_, {}};
    // The picture then has its size but no pixels, so callers have to look at the pixels before
    // reading them.
    if (!ready() || width_ <= 0 || height_ <= 0) return picture;
    const GlFunctions& gl = context_->gl();
    picture.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // Only the read binding changes; drawing continues into whatever the draw binding names.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, objects_.framebuffer);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, picture.pixels.data());
    return picture;
  }

 private:
  // framebuffer with its renderbuffer colour is the back buffer; the video pair serves the movies.
  // Zero means not made, which ready() checks on framebuffer.
  struct Objects {
    GLuint framebuffer = 0, colour = 0, vertex_array = 0, vertex_buffer = 0;
    GLuint video_framebuffer = 0, video_texture = 0;
    std::array<GLuint, kMaxTextureStages> samplers{};
  };

  // Besides answering, this makes the device's context current, which the GL calls after it need:
  // another device or a released texture may have switched contexts. Framebuffer 0 would be the
  // window itself, so it does not count as a back buffer.
  bool ready() { return !lost_ && context_->make_current() && objects_.framebuffer != 0; }

  // The blits of a presentation, from the back buffer into the window (drawable height dh).
  void blit_whole(const GlFunctions& gl, const WindowView& view, GLint dh, const std::vector<GpuRect>& rects) {
    const Size back{width_, height_};
    const GLint filter = view.smooth ? GL_LINEAR : GL_NEAREST;
    auto blit = [&](GLint left, GLint top, GLint right, GLint bottom) {
      const PixelRect to = picture_to_area(view.in_drawable, back, {left, top, right - left, bottom - top});
      // The first destination row is the higher one, which turns the picture over. With dh 960 and
      // a target at y 0 that is 960 high, source row 0 lands at 960, the top of the window, and
      // the last row at 0.
      gl.glBlitFramebuffer(left, top, right, bottom, to.x, dh - to.y, to.x + to.width, dh - to.y - to.height,
                           GL_COLOR_BUFFER_BIT, filter);
    };
    if (rects.empty()) {
      blit(0, 0, width_, height_);
      return;
    }
    for (const GpuRect& r : rects) {
      const GLint left = std::max(r.left, 0), top = std::max(r.top, 0);
      const GLint right = std::min(r.right, width_), bottom = std::min(r.bottom, height_);
      if (left < right && top < bottom) blit(left, top, right, bottom);
    }
  }
  void blit_enlarged(const GlFunctions& gl, const WindowView& view, GLint dh, const GpuRect& source, std::int32_t scale,
                     std::int32_t x, std::int32_t y) {
    const std::int64_t k = std::max(scale, 1);
    const std::int64_t left = std::max(source.left, 0), top = std::max(source.top, 0);
    const std::int64_t right = std::min(source.right, width_), bottom = std::min(source.bottom, height_);
    if (left >= right || top >= bottom) return;
    auto at = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Cutting off the source's outside part moves the target by the same pixels, enlarged. A
    // source from -2 to 10 at scale 3 and x 0 starts at 0 + 2 × 3 = 6 and is 30 wide. The place is
    // in client coordinates, unlike blit_whole's, and is computed in 64 bits before at() caps it.
    const PixelRect to = picture_to_area(
        view.in_drawable, view.client,
        {at(x + (left - source.left) * k), at(y + (top - source.top) * k), at((right - left) * k), at((bottom - top) * k)});
    gl.glBlitFramebuffer(at(left), at(top), at(right), at(bottom), to.x, dh - to.y, to.x + to.width,
                         dh - to.y - to.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  // Draws into the window, cleared to black, with `blits(gl, view, drawable height)`, reading
  // the back buffer; then the movies over it; then swaps and goes back to drawing into the
  // back buffer.
  template <typename Blits>
  GpuResult show(Blits blits) {
    if (test_cooperative_level() != GpuResult::Ok) return GpuResult::DeviceLost;
    if (!context_->make_current()) return GpuResult::Failed;
    const GlFunctions& gl = context_->gl();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(context_->window(), &dw, &dh);
    const WindowView view = windows_.view(context_->window(), {dw, dh});
    // Clears and blits both obey the scissor, which otherwise holds the game's viewport and would
    // cut the window's picture.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.glClearColor(0, 0, 0, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, objects_.framebuffer);
    blits(gl, view, dh);
    draw_video_areas(gl, view, dh);
    // A swap leaves the window's own buffer undefined, which is why each presentation clears and
    // draws all of it again.
    SDL_GL_SwapWindow(context_->window());
    windows_.note_presentation();
    // Binds the back buffer for drawing and reading at once; without it the next strip would go to
    // the window.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, objects_.framebuffer);
    gl.glEnable(GL_SCISSOR_TEST);
    return context_->lost() ? (lost_ = true, GpuResult::DeviceLost) : GpuResult::Ok;
  }

  // Each movie's picture goes through a texture of its own size, read as a framebuffer and
  // blitted to its place in the window.
  void draw_video_areas(const GlFunctions& gl, const WindowView& view, GLint dh) {
    for_each_video_part(video_areas_, view, [&](const VideoPart& part) {
      gl.glActiveTexture(kUploadUnit);
      gl.glBindTexture(GL_TEXTURE_2D, objects_.video_texture);
      gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // Storage is made again only when the size changes. A lone 320 × 240 movie allocates once
      // and is then updated in place; two movies of different sizes sharing this texture allocate
      // on each turn.
      if (!(video_size_ == part.size)) {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, part.size.width, part.size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                        part.pixels.data());
        video_size_ = part.size;
      } else {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, part.size.width, part.size.height, GL_BGRA, GL_UNSIGNED_BYTE,
                           part.pixels.data());
      }
      gl.glBindTexture(GL_TEXTURE_2D, 0);
      gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, objects_.video_framebuffer);
      gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects_.video_texture, 0);
      const SDL_Rect& to = part.to;
      gl.glBlitFramebuffer(0, 0, part.size.width, part.size.height, to.x, dh - to.y, to.x + to.w, dh - to.y - to.h,
                           GL_COLOR_BUFFER_BIT, view.smooth ? GL_LINEAR : GL_NEAREST);
    });
  }

  // Has to run before apply_parameters, which needs the size limit, the samplers and the
  // framebuffer name made here.
  bool make_objects() {
    if (!context_->make_current()) return false;
    const GlFunctions& gl = context_->gl();
    if (!program_.build(gl)) return false;
    GLint max_texture = 0, max_buffer = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    gl.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_buffer);
    caps_.max_texture_width = caps_.max_texture_height = max_texture;
    caps_.border_addressing = true;
    caps_.texture_stages = kMaxTextureStages;
    max_back_buffer_side_ = max_buffer;

    gl.glGenVertexArrays(1, &objects_.vertex_array);
    gl.glGenBuffers(1, &objects_.vertex_buffer);
    gl.glBindVertexArray(objects_.vertex_array);
    // glVertexAttribPointer stores the buffer bound at that moment in the vertex array, so both
    // have to be bound before the attributes are described.
    gl.glBindBuffer(GL_ARRAY_BUFFER, objects_.vertex_buffer);
    constexpr GLsizei stride = sizeof(GpuVertex);
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl.glVertexAttribPointer(kPositionAttribute, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, x)));
    // GL_BGRA as the size reads a 0xAARRGGBB colour in the right channel order, and normalising
    // brings it to 0 to 1: 0x80FF0000 becomes red 1 and alpha of about 0.502.
    gl.glVertexAttribPointer(kDiffuseAttribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             at(offsetof(GpuVertex, diffuse)));
    gl.glVertexAttribPointer(kCoordinate0Attribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, u0)));
    gl.glVertexAttribPointer(kCoordinate1Attribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, u1)));
    for (GLuint a : {kPositionAttribute, kDiffuseAttribute, kCoordinate0Attribute, kCoordinate1Attribute})
      gl.glEnableVertexAttribArray(a);

    gl.glGenSamplers(kMaxTextureStages, objects_.samplers.data());
    for (GLuint s = 0; s < kMaxTextureStages; ++s) gl.glBindSampler(s, objects_.samplers[s]);
    gl.glGenFramebuffers(1, &objects_.framebuffer);
    gl.glGenRenderbuffers(1, &objects_.colour);
    gl.glGenFramebuffers(1, &objects_.video_framebuffer);
    gl.glGenTextures(1, &objects_.video_texture);
    gl.glActiveTexture(kUploadUnit);
    gl.glBindTexture(GL_TEXTURE_2D, objects_.video_texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    // The new texture has no storage yet, so the remembered size has to be cleared for the first
    // movie picture to allocate it.
    video_size_ = {};
    return gl.glGetError() == GL_NO_ERROR;
  }

  void release_objects() {
    // Without the window nothing can be deleted by name. Otherwise this also suits a setup that
    // stopped halfway, since GL ignores the name 0 in these delete calls.
    if (!context_->make_current()) return;
    const GlFunctions& gl = context_->gl();
    program_.destroy(gl);
    gl.glDeleteSamplers(kMaxTextureStages, objects_.samplers.data());
    gl.glDeleteBuffers(1, &objects_.vertex_buffer);
    gl.glDeleteVertexArrays(1, &objects_.vertex_array);
    gl.glDeleteRenderbuffers(1, &objects_.colour);
    gl.glDeleteFramebuffers(1, &objects_.framebuffer);
    gl.glDeleteFramebuffers(1, &objects_.video_framebuffer);
    gl.glDeleteTextures(1, &objects_.video_texture);
    objects_ = {};
  }

  // Full screen takes the display mode of the back buffer's size; a 0 × 0 window-mode back
  // buffer takes the window's drawable size. Every state goes back to its default.
  bool apply_parameters() {
    SDL_Window* window = context_->window();
    std::int32_t width = params_.back_buffer_width, height = params_.back_buffer_height;
    if (!params_.windowed) {
      SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, width, height, 0, nullptr};
      // The mode is chosen before going full screen so that the switch uses it; refresh rate 0
      // leaves the rate to SDL.
      SDL_SetWindowDisplayMode(window, &mode);
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    } else if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
      SDL_SetWindowFullscreen(window, 0);
    }
    if (params_.windowed && (width <= 0 || height <= 0)) {
      // The window's client size as the game sees it: the window enlarges it.
      int dw = 0, dh = 0;
      SDL_GL_GetDrawableSize(window, &dw, &dh);
      const Size client = windows_.view(window, {dw, dh}).client;
      width = client.width;
      height = client.height;
    }
    // A full-screen request without a size ends here too. The product is taken in 64 bits: 8192 ×
    // 8192 is exactly the limit of 67108864 and passes, 16384 × 8192 does not. make_current comes
    // last in the test because the swap interval below applies to the current context.
    if (width <= 0 || height <= 0 || width > max_back_buffer_side_ || height > max_back_buffer_side_ ||
        std::int64_t{width} * height > kMaxBackBufferPixels || !context_->make_current())
      return false;
    SDL_GL_SetSwapInterval(params_.present_immediately ? 0 : 1);

    const GlFunctions& gl = context_->gl();
    gl.glBindRenderbuffer(GL_RENDERBUFFER, objects_.colour);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, objects_.framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, objects_.colour);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    width_ = width;
    height_ = height;

    // The scissor has to be on and the viewport cover the new size before the clear at the end, or
    // part of the back buffer would keep undefined contents.
    gl.glEnable(GL_SCISSOR_TEST);
    set_viewport(0, 0, width, height);
    set_alpha_blend(false);
    set_blend_factors(GpuBlendFactor::One, GpuBlendFactor::Zero);
    for (std::int32_t s = 0; s < kMaxTextureStages; ++s) {
      set_sampler(s, {});
      set_texture(s, nullptr);
    }
    stages_ = default_gpu_stages();
    texture_factor_ = 0xFFFFFFFF;
    in_scene_ = false;
    clear(0xFF000000);
    return gl.glGetError() == GL_NO_ERROR;
  }

  void apply_viewport() {
    const GlFunctions& gl = context_->gl();
    const GLsizei w = viewport_.right - viewport_.left, h = viewport_.bottom - viewport_.top;
    gl.glViewport(viewport_.left, viewport_.top, w, h);
    gl.glScissor(viewport_.left, viewport_.top, w, h);
  }

  // What was presented last, to be shown again.
  struct LastPresent {
    enum Kind { None, Whole, Enlarged } kind = None;
    std::vector<GpuRect> rects;
    GpuRect source;
    std::int32_t scale = 1, x = 0, y = 0;
  };

  std::shared_ptr<GlContext> context_;
  GpuPresentParameters params_;
  GlGpuSystem& system_;
  SdlWindowSystem& windows_;
  LastPresent last_;
  VideoAreas* video_areas_;
  Size video_size_;  // of the video texture's picture
  GlStageProgram program_;
  Objects objects_;
  GpuCaps caps_;
  GLint max_back_buffer_side_ = 0;
  // The real size of the back buffer, which differs from params_ when a window-mode size of 0 × 0
  // was asked for.
  std::int32_t width_ = 0, height_ = 0;
  GpuRect viewport_;
  std::array<GpuStage, kMaxTextureStages> stages_ = default_gpu_stages();
  std::uint32_t texture_factor_ = 0xFFFFFFFF;
  bool in_scene_ = false;
  bool lost_ = false;
};

}  // namespace

std::vector<GpuDisplayMode> GlGpuSystem::adapter_modes() {
  std::vector<GpuDisplayMode> modes;
  // SDL lists modes from largest to smallest, so going backwards puts the smallest first. An error
  // count is negative and leaves the list empty.
  for (int i = SDL_GetNumDisplayModes(0) - 1; i >= 0; --i) {
    SDL_DisplayMode mode;
    // Only modes with four bytes per pixel are kept; 16-bit and packed 24-bit ones are left out.
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && SDL_BYTESPERPIXEL(mode.format) == 4)
      modes.push_back({mode.w, mode.h, mode.refresh_rate});
  }
  return modes;
}

GpuDisplayMode GlGpuSystem::current_mode() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return {};
  return {mode.w, mode.h, mode.refresh_rate};
}

std::unique_ptr<GpuDevice> GlGpuSystem::create_device(WindowHandle window, const GpuPresentParameters& params) {
  std::shared_ptr<GlContext> context = GlContext::create(windows_.sdl_window(window));
  if (!context) return nullptr;
  auto device = std::make_unique<GlGpuDevice>(std::move(context), params, *this, windows_, video_areas_);
  // The device entered the system's list in its constructor; destroying it on this return takes it
  // off again.
  if (!device->start()) {
    std::fprintf(stderr, "the OpenGL device could not be set up\n");
    return nullptr;
  }
  return device;
}

void GlGpuSystem::show_again() {
  for (GlWindowDevice* device : devices_) device->show_again();
}

bool GlGpuSystem::fill_window_black(SDL_Window* window, const PixelRect& area) {
  // The first device on the window does the work; false tells the caller that no device draws
  // there.
  for (GlWindowDevice* device : devices_) {
    if (device->sdl_window() != window) continue;
    device->fill_window_black(area);
    return true;
  }
  return false;
}

}  // namespace kobu::platform::sdl
