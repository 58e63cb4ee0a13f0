#include "screen/image_loader.h"

#include <cstring>
#include <system_error>
#include <utility>

#include "platform/text/text_encoding.h"
#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "screen/picture_capacity.h"
#include "screen/picture_stream.h"

namespace kobu::screen {

using platform::sjis;

PreparedPicture prepare_picture(const std::uint8_t* data, std::size_t size, const GammaTables& gamma, bool use_mmx,
                                base::MemoryBudget* budget, std::string_view what) {
  PreparedPicture picture;
  picture.format = recognise_format(data, size);
  if (picture.format == PictureFormat::Fd || picture.format == PictureFormat::Fe) {
    // The decoders refuse the headers this gives nothing for themselves.
    if (const std::optional<std::int64_t> bytes = picture_array_bytes(data, size)) {
      std::optional<base::MemoryCharge> charge = base::charge_to(budget, *bytes, what);
      if (!charge) return picture;
      picture.charge = std::move(*charge);
    }
  }
  switch (picture.format) {
    case PictureFormat::Fd: picture.decoded = decode_fd(data, size, gamma, use_mmx); break;
    case PictureFormat::Fe: picture.decoded = decode_fe(data, size, gamma, use_mmx); break;
    case PictureFormat::Bitmap: picture.bitmap = parse_bitmap(data, size); break;
    case PictureFormat::Unknown: break;
  }
  return picture;
}

void draw_prepared(gfx::Frame& frame, const PreparedPicture& picture, std::int32_t x, std::int32_t y,
                   AlphaModes alpha, bool use_mmx, gfx::FrameChangeListener* listener) {
  if (picture.format == PictureFormat::Fd || picture.format == PictureFormat::Fe)
    place_decoded(frame, picture.decoded, x, y, alpha, use_mmx, listener);
  else if (picture.bitmap)
    place_bitmap(frame, *picture.bitmap, x, y, alpha, listener);
}

PictureFormat place_picture(gfx::Frame& frame, const std::uint8_t* data, std::size_t size, std::int32_t x,
                            std::int32_t y, AlphaModes alpha, const GammaTables& gamma, bool use_mmx,
                            gfx::FrameChangeListener* listener) {
  const PreparedPicture picture = prepare_picture(data, size, gamma, use_mmx);
  draw_prepared(frame, picture, x, y, alpha, use_mmx, listener);
  return picture.format;
}

ImageLoader::ImageLoader(data::Resources& resources, const gfx::FrameTable& frames, const base::Settings& settings,
                         base::MemoryBudget* budget, base::Diagnostics* trace)
    : resources_(resources), frames_(frames), settings_(settings), budget_(budget), trace_(trace) {}

ImageLoader::~ImageLoader() { join_loader_threads(); }

std::optional<std::string> ImageLoader::file_name(std::string_view base_name) {
  // A script string ends at its NUL, as the C string it is formatted from.
  base_name = base_name.substr(0, base_name.find('\0'));
  // Too long a name is refused rather than cut: a cut name could read another file.
  if (base_name.size() + 5 > kMaxNameBytes) return std::nullopt;
  return std::string(base_name) + ".bmp";
}

void ImageLoader::load_image(gfx::Frame& frame, std::int32_t x, std::int32_t y, std::string_view base_name,
                             std::int32_t alpha_a, std::int32_t alpha_b, std::int32_t background) {
  release_finished_threads();
  // Set here, on the main thread, before any loader thread reads the frame: the composer
  // reads it without a lock. The frame's own loads have ended (the commands wait for them).
  frame.has_alpha = (alpha_a == 0 && alpha_b == 0) ? 1 : 0;
  const std::optional<std::string> name = file_name(base_name);
  // A refused name loads nothing, like a missing file.
  if (!name) return;
  auto request = std::make_shared<ImageLoadRequest>();
  request->frame = &frame;
  request->x = x;
  request->y = y;
  std::memcpy(request->name, name->data(), name->size() - 4);  // the base name; the rest stays NUL
  request->alpha_a = alpha_a;
  request->alpha_b = alpha_b;
  request->use_mmx = settings_.use_mmx != 0;
  if (background == 0) {
    request->listener = frames_.change_listener();
    run_load(*request);
    return;
  }
  // A loader thread's marks wait for the main thread.
  request->listener = frames_.loader_listener();

  frame.pending_loads.fetch_add(1);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // The list entry exists before the thread does, so a started thread is always kept.
  threads_.push_back({std::thread(), finished});
  try {
    threads_.back().thread = std::thread([this, finished, request]() mutable {
      run_load(*request);
      request->frame->pending_loads.fetch_sub(1);
      request.reset();
      finished->store(true);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the load happens here and now instead.
    threads_.pop_back();
    frame.pending_loads.fetch_sub(1);
    run_load(*request);
  }
}

void ImageLoader::run_load(const ImageLoadRequest& request) {
  gfx::Frame& frame = *request.frame;
  const AlphaModes alpha{request.alpha_a, request.alpha_b};
  const std::string file = std::string(request.name) + ".bmp";
  // The file is held only while it is decoded and drawn, but it counts while it is.
  std::unique_ptr<std::uint8_t[]> bytes;
  base::MemoryCharge file_charge;
  const std::int64_t size = resources_.load_resource(file, bytes, budget_, file_charge);
  if (size < 1 || !bytes) return;
  const PreparedPicture picture = prepare_picture(bytes.get(), static_cast<std::size_t>(size), gamma_,
                                                  request.use_mmx, budget_, sjis("画像「") + file + sjis("」の展開"));
  {
    const std::lock_guard lock(frames_.pixels_mutex());
    draw_prepared(frame, picture, request.x, request.y, alpha, request.use_mmx, request.listener);
  }
  frame.changed = 1;
}

std::optional<ImageLoader::Header> ImageLoader::read_header(std::string_view base_name) {
  const std::optional<std::string> name = file_name(base_name);
  if (!name) return std::nullopt;
  Header h;
  h.file = *name;
  h.file_size = resources_.peek_resource(*name, kPictureHeaderBytes, h.head);
  if (h.file_size < 1) return std::nullopt;
  return h;
}

std::optional<PictureSize> ImageLoader::probe_image_size(std::string_view base_name) {
  const std::optional<Header> h = read_header(base_name);
  if (!h) return std::nullopt;
  return read_picture_size(h->head.data(), h->head.size());
}

std::optional<PictureSize> ImageLoader::probe_new_frame_size(std::string_view base_name) {
  const std::optional<Header> h = read_header(base_name);
  if (!h) return std::nullopt;
  const std::optional<PictureSize> size = read_picture_size(h->head.data(), h->head.size());
  if (!size) return std::nullopt;
  const std::string picture = sjis("画像「") + h->file + sjis("」");
  const std::string claim = std::to_string(size->width) + sjis("×") + std::to_string(size->height);
  if (size->width < 0 || size->height < 0) {
    if (trace_)
      trace_->write_log(picture + sjis("の大きさ") + claim + sjis("ではフレームを作れません"), sjis("画像の読み込み"));
    return std::nullopt;
  }
  const std::int64_t needed = fewest_file_bytes(h->head.data(), h->head.size(), *size);
  if (needed > h->file_size) {
    if (trace_)
      trace_->write_log(picture + sjis("のヘッダーは") + claim + sjis("画素を示しますが、") +
                            std::to_string(h->file_size) + sjis("バイトのファイルには入りきりません（少なくとも") +
                            std::to_string(needed) + sjis("バイト要ります）"),
                        sjis("画像の読み込み"));
    return std::nullopt;
  }
  return size;
}

void ImageLoader::release_finished_threads() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->finished->load()) {
      it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

void ImageLoader::join_loader_threads() {
  for (LoaderThread& t : threads_) t.thread.join();
  threads_.clear();
}

}  // namespace kobu::screen
