/*
 * Encodes 32-bit pixels as PNG, to a file or to a byte vector, and probes whether a path can be
 * written. One producer does the encoding row by row; a callback and its target pointer decide
 * where libpng's output goes. Errors inside libpng jump back into the producer, which reports them
 * as false.
 */
#include "platform/window/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kobu::platform {

std::string why_not_writable(const std::string& disk_path) {
  // Appending changes nothing in a file that is there; one made by the probe goes again.
  std::FILE* existing = std::fopen(disk_path.c_str(), "rb");
  if (existing) std::fclose(existing);
  std::FILE* probe = std::fopen(disk_path.c_str(), "ab");
  // errno is read straight after the failed fopen, before another call can change it.
  if (!probe) return std::strerror(errno);
  std::fclose(probe);
  if (!existing) std::remove(disk_path.c_str());
  return {};
}

namespace {

// Writes the PNG through `write` (png_set_write_fn's callback and its pointer).
bool produce_png(int width, int height, const std::uint32_t* pixels, int stride, bool alpha, png_rw_ptr write,
                 void* target) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  const std::size_t channels = alpha ? 4 : 3;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // Constructed before setjmp, so a jump back from libpng does not skip the row's destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * channels);
  // With no error handler given, a libpng error lands here with a nonzero value; the block is
  // skipped, ok is still false and the structs are destroyed below.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, target, write, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      // The stride counts pixels, not bytes, and may exceed the width; the extra entries are not
      // written.
      const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
        png_byte* out = &row[x * channels];
        // Shifts give PNG's byte order on any machine: 0x80FF4020 becomes FF 40 20, then 80 when
        // alpha is kept.
        out[0] = static_cast<png_byte>(src[x] >> 16);
        out[1] = static_cast<png_byte>(src[x] >> 8);
        out[2] = static_cast<png_byte>(src[x]);
        if (alpha) out[3] = static_cast<png_byte>(src[x] >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

void write_to_file(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in produce_png, so a short write ends the
  // encoding.
  if (std::fwrite(data, 1, length, file) != length) png_error(png, "write failed");
}

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

}  // namespace

bool write_png_rgb(const std::string& disk_path, int width, int height, const std::uint32_t* pixels,
                   int stride) {
  // Checked before opening, because "wb" would already have emptied an existing file.
  if (width <= 0 || height <= 0 || !pixels) return false;
  std::FILE* file = std::fopen(disk_path.c_str(), "wb");
  if (!file) return false;
  const bool ok = produce_png(width, height, pixels, stride, false, write_to_file, file);
  // fclose comes first so that the file is closed even after a failed encoding. Its result counts
  // too, since buffered data may not reach the disk until then.
  return (std::fclose(file) == 0) && ok;
}

std::vector<std::uint8_t> encode_png_rgb(int width, int height, const std::uint32_t* pixels, int stride) {
  std::vector<std::uint8_t> bytes;
  // A failure midway leaves the chunks written so far in the vector; they are dropped so that
  // empty means failure.
  if (!produce_png(width, height, pixels, stride, false, write_to_memory, &bytes)) bytes.clear();
  return bytes;
}

std::vector<std::uint8_t> encode_png_rgba(int width, int height, const std::uint32_t* pixels, int stride) {
  std::vector<std::uint8_t> bytes;
  if (!produce_png(width, height, pixels, stride, true, write_to_memory, &bytes)) bytes.clear();
  return bytes;
}

}  // namespace kobu::platform
