#pragma once
// Earlier positions whose key matches: hash chains over a per-position key (a pixel pair,
// a difference), so the encoders find run and gradient sources without searching.
#include <cstdint>
#include <vector>

namespace kobu::tools {

class MatchFinder {
 public:
  // `positions` entries; chains are walked at most `depth` steps.
  MatchFinder(std::size_t positions, int depth);

  void insert(std::int64_t position, std::uint64_t key);
  // Calls fn(position) for earlier positions with the same key hash, newest first, until
  // fn returns false or the depth is used up.
  template <typename Fn>
  void candidates(std::uint64_t key, Fn fn) const {
    std::int32_t p = head_[bucket(key)];
    for (int step = 0; p >= 0 && step < depth_; ++step, p = previous_[p])
      if (!fn(std::int64_t{p})) return;
  }

 private:
  static constexpr int kBits = 17;
  static std::size_t bucket(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
  }

  std::vector<std::int32_t> head_;
  std::vector<std::int32_t> previous_;
  int depth_;
};

}  // namespace kobu::tools
