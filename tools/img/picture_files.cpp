/*
 * Tells picture files apart by their content and turns them into Pictures with the top row first.
 * There are two ways in, and both ask file_kind first: read_source_picture takes the stored pixels
 * of a PNG or bitmap for encoding, while runtime_picture sends FD, FE and bitmap files through the
 * runtime's own decoders and drawing code. Decoded pictures and bitmap views count rows from the
 * bottom, so they are turned over while copying. A failure returns nothing and sets `error`;
 * `note` comes along with a picture that was still produced.
 */
#include "tools/img/picture_files.h"

#include "gfx/frame.h"
#include "gfx/pixel_stores.h"
#include "screen/bmp_loader.h"
#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "screen/picture_format.h"
#include "tools/img/png_files.h"

namespace kobu::tools {

FileKind file_kind(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The size test must come first, because std::equal reads eight bytes from the input
  // unconditionally.
  if (bytes.size() >= 8 && std::equal(kPng, kPng + 8, bytes.begin())) return FileKind::Png;
  switch (screen::recognise_format(bytes.data(), bytes.size())) {
    case screen::PictureFormat::Fd: return FileKind::Fd;
    case screen::PictureFormat::Fe: return FileKind::Fe;
    case screen::PictureFormat::Bitmap: return FileKind::Bitmap;
    case screen::PictureFormat::Unknown: break;
  }
  return FileKind::Unknown;
}

const char* kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::Png: return "PNG";
    case FileKind::Bitmap: return "bitmap";
    case FileKind::Fd: return "FD";
    case FileKind::Fe: return "FE";
    case FileKind::Unknown: break;
  }
  return "unknown";
}

namespace {

// Returns a view only when all its rows lie inside the file, so the caller can read each pixel
// without checking again.
std::optional<screen::BitmapView> drawable_bitmap(const std::vector<std::uint8_t>& bytes, std::string& error) {
  const std::optional<screen::BitmapView> view = screen::parse_bitmap(bytes.data(), bytes.size());
  if (!view) {
    error = "the runtime draws nothing of this bitmap (it draws 8, 16, 24 and 32 bits, bottom row first)";
    return std::nullopt;
  }
  std::int64_t in_file = 0;
  // Rows are stored from the bottom up, so row height - 1 is the last in the file. If it is there
  // with its full width, the rows before it are too.
  if (!view->row(view->height - 1, &in_file) || in_file < view->width) {
    error = "the bitmap's rows run past the end of the file";
    return std::nullopt;
  }
  // The limit is 2^28 pixels: 16384 x 16384 just passes. The product is taken in 64 bits because
  // two 32-bit sides can overflow 32.
  if (std::int64_t{view->width} * view->height > (std::int64_t{1} << 28)) {
    error = "the bitmap is too large";
    return std::nullopt;
  }
  return view;
}

}  // namespace

std::optional<Picture> read_source_picture(const std::vector<std::uint8_t>& bytes, std::string& error) {
  switch (file_kind(bytes)) {
    case FileKind::Png: {
      std::optional<Picture> p = read_png(bytes);
      if (!p) error = "the PNG cannot be read";
      return p;
    }
    case FileKind::Bitmap: {
      const std::optional<screen::BitmapView> view = drawable_bitmap(bytes, error);
      if (!view) return std::nullopt;
      Picture p;
      p.width = view->width;
      p.height = view->height;
      p.has_alpha = view->bits == 32;
      p.pixels.resize(std::size_t(p.width) * p.height);
      for (std::int32_t y = 0; y < p.height; ++y) {
        std::int64_t in_file = 0;
        // Turns the rows over: with a height of 3, y = 0 reads row 2 and y = 2 reads row 0.
        // `in_file` needs no test here, since drawable_bitmap has checked the rows.
        const std::uint8_t* row = view->row(view->height - 1 - y, &in_file);
        for (std::int32_t x = 0; x < p.width; ++x) p.pixels[std::size_t(y) * p.width + x] = view->colour(row, x);
      }
      return p;
    }
    // FD and FE files end here too: they are not accepted as sources.
    default:
      error = "not a PNG or a bitmap";
      return std::nullopt;
  }
}

std::optional<Picture> runtime_picture(const std::vector<std::uint8_t>& bytes, std::string& error,
                                       std::string& note) {
  const FileKind kind = file_kind(bytes);
  if (kind == FileKind::Fd || kind == FileKind::Fe) {
    // Built at the first FD or FE picture and kept for later calls.
    static const screen::GammaTables gamma;
    const screen::DecodedPicture d = kind == FileKind::Fd ? screen::decode_fd(bytes.data(), bytes.size(), gamma, true)
                                                          : screen::decode_fe(bytes.data(), bytes.size(), gamma, true);
    if (!d.pixels) {
      error = "the header is cut short or the picture is too large";
      return std::nullopt;
    }
    // Corruption is not a failure: the picture is returned as far as it goes. A 100 x 50 picture
    // that broke off after 1200 pixels notes "1200 of 5000 pixels decoded".
    if (d.status == screen::DecodeStatus::Corrupt)
      note = "the stream is corrupt: " + std::to_string(d.decoded) + " of " +
             std::to_string(std::int64_t{d.width} * d.height) + " pixels decoded";
    Picture p;
    p.width = d.width;
    p.height = d.height;
    p.has_alpha = d.alpha_plane;
    p.pixels.resize(std::size_t(p.width) * p.height);
    // The decoder's index 0 is the left end of the bottom row: in a 4 x 3 picture the top row is
    // copied from index 8 on.
    for (std::int32_t y = 0; y < p.height; ++y)
      for (std::int32_t x = 0; x < p.width; ++x)
        p.pixels[std::size_t(y) * p.width + x] = d.pixels[std::size_t(p.height - 1 - y) * p.width + x];
    return p;
  }
  if (kind == FileKind::Bitmap) {
    // Parsed directly rather than through drawable_bitmap, so rows missing from the file are no
    // reason to refuse here; what gets drawn is left to place_bitmap. The size is limited before
    // the frame is created.
    const std::optional<screen::BitmapView> view = screen::parse_bitmap(bytes.data(), bytes.size());
    if (!view || std::int64_t{view->width} * view->height > (std::int64_t{1} << 28)) {
      error = "the runtime draws nothing of this bitmap";
      return std::nullopt;
    }
    auto frame = gfx::frame_create(view->width, view->height, 32, 2, false);
    if (!frame) {
      error = "the bitmap is too large";
      return std::nullopt;
    }
    screen::place_bitmap(*frame, *view, 0, 0, {0, 0}, nullptr);
    Picture p;
    p.width = view->width;
    p.height = view->height;
    // Only a 32-bit bitmap stores alpha bytes; the colour-key holes of the others are the
    // frame's own zero pixels, not alpha of the picture.
    p.has_alpha = view->bits == 32;
    p.pixels.resize(std::size_t(p.width) * p.height);
    // The frame already has its top row first, so y is used as it is, unlike in the FD and FE
    // copy.
    for (std::int32_t y = 0; y < p.height; ++y)
      for (std::int32_t x = 0; x < p.width; ++x)
        p.pixels[std::size_t(y) * p.width + x] = gfx::load32(gfx::pixel_address(*frame, x, y));
    return p;
  }
  error = kind == FileKind::Png ? "a PNG is not a picture the runtime loads" : "the runtime does not know this file";
  return std::nullopt;
}

}  // namespace kobu::tools
