#pragma once
// Pictures from files: what to encode (a PNG, or a bitmap's own pixels) and what the
// runtime shows of a picture file (FD, FE, or a bitmap as it draws one).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/img/picture.h"

namespace kobu::tools {

enum class FileKind { Png, Bitmap, Fd, Fe, Unknown };
FileKind file_kind(const std::vector<std::uint8_t>& bytes);
const char* kind_name(FileKind kind);

// A PNG, or a bitmap of 8, 16 or 24 bits (colours with alpha 255) or 32 bits (the file's
// words, alpha included) read by the runtime's rules. Nothing, with the reason in `error`,
// for other files.
std::optional<Picture> read_source_picture(const std::vector<std::uint8_t>& bytes, std::string& error);

// What the runtime draws: FD and FE pictures decoded (`note` tells of a corrupt stream),
// bitmaps as drawn into a clear 32-bit frame of their size with the alpha values 0, 0, so
// that colour-key pixels stay transparent.
std::optional<Picture> runtime_picture(const std::vector<std::uint8_t>& bytes, std::string& error,
                                       std::string& note);

}  // namespace kobu::tools
