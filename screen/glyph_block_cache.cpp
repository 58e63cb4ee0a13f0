/*
 * Keeps the coverage blocks of drawn glyphs, keyed by glyph address and shift. A hit counts only
 * while the remembered glyph is still the one asked for; otherwise the entry is rebuilt. The mutex
 * guards the map and its block count, but not the returned reference after the call.
 */
#include "screen/glyph_block_cache.h"

namespace kobu::screen {
namespace {

// About 8 MB of blocks, a few thousand characters at the usual sizes.
constexpr std::size_t kKeptBlocks = 1u << 20;

}  // namespace

const CoverageBlocks& GlyphBlockCache::blocks(const std::shared_ptr<const platform::RasterGlyph>& glyph,
                                              std::int32_t shift_x, std::int32_t shift_y) {
  const std::lock_guard lock(mutex_);
  const Key key{glyph.get(), shift_x, shift_y};
  if (const auto it = entries_.find(key); it != entries_.end()) {
    if (it->second.glyph.lock() == glyph) return it->second.blocks;
    kept_blocks_ -= it->second.blocks.blocks.size();
    entries_.erase(it);
  }
  CoverageBlocks made = coverage_blocks(*glyph, shift_x, shift_y);
  // The whole cache is emptied instead of picking old entries, and the new blocks are then kept
  // even if they alone exceed the limit.
  if (kept_blocks_ + made.blocks.size() > kKeptBlocks) {
    entries_.clear();
    kept_blocks_ = 0;
  }
  kept_blocks_ += made.blocks.size();
  return entries_.insert_or_assign(key, Entry{glyph, std::move(made)}).first->second.blocks;
}

std::size_t GlyphBlockCache::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace kobu::screen
