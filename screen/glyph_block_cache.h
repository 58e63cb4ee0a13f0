#pragma once
// The coverage blocks of glyphs already drawn. A glyph's blocks depend only on the glyph
// and the eighths it is moved by, so text that repeats its characters (all text) skips
// rebuilding them; the pixels come out the same either way.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/glyphs.h"
#include "screen/glyph_coverage.h"

namespace kobu::screen {

class GlyphBlockCache {
 public:
  // The blocks of `glyph` moved by (shift_x, shift_y); valid until the next call.
  const CoverageBlocks& blocks(const std::shared_ptr<const platform::RasterGlyph>& glyph, std::int32_t shift_x,
                               std::int32_t shift_y);
  std::size_t size() const;

 private:
  struct Entry {
    std::weak_ptr<const platform::RasterGlyph> glyph;  // a glyph let go may be followed by another at its address
    CoverageBlocks blocks;
  };
  using Key = std::tuple<const platform::RasterGlyph*, std::int32_t, std::int32_t>;

  mutable std::mutex mutex_;
  std::map<Key, Entry> entries_;
  std::size_t kept_blocks_ = 0;
};

}  // namespace kobu::screen
