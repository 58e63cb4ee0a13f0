/*
 * Links each inserted position to the former head of its bucket, so a walk from the head meets the
 * newest first.
 */
#include "tools/img/match_finder.h"

namespace kobu::tools {

MatchFinder::MatchFinder(std::size_t positions, int depth)
    : head_(std::size_t{1} << kBits, -1), previous_(positions, -1), depth_(depth) {}

void MatchFinder::insert(std::int64_t position, std::uint64_t key) {
  const std::size_t b = bucket(key);
  previous_[static_cast<std::size_t>(position)] = head_[b];
  head_[b] = static_cast<std::int32_t>(position);
}

}  // namespace kobu::tools
