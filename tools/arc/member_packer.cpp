#include "tools/arc/member_packer.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "data/packed_stream.h"

namespace kobu::tools {
namespace {

using data::kEscapeByte;
using data::kMaxLengthAtMaxDistance;
using data::kMaxMatchDistance;
using data::kMaxMatchLength;
using data::kMinMatchLength;

constexpr unsigned kHashBits = 14;
constexpr std::int64_t kNoPosition = -1;

std::size_t hash3(const std::uint8_t* p) {
  const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
  return (v * 2654435761u) >> (32 - kHashBits);
}

struct Match {
  std::uint8_t length = 0;  // 0: none
  std::uint8_t distance = 0;
};

// The longest match of every position, nearest first among equals. Candidates come from
// hash chains of three-byte prefixes; a chain link only ever needs to reach 64 positions
// back, so the links live in a ring of 64.
std::vector<Match> find_matches(std::span<const std::uint8_t> data) {
  const std::size_t n = data.size();
  std::vector<Match> matches(n);
  if (n < kMinMatchLength) return matches;
  std::vector<std::int64_t> head(std::size_t{1} << kHashBits, kNoPosition);
  std::array<std::int64_t, kMaxMatchDistance> previous;
  previous.fill(kNoPosition);
  const std::uint8_t* bytes = data.data();

  for (std::size_t i = 0; i + kMinMatchLength <= n; ++i) {
    const std::size_t h = hash3(bytes + i);
    const std::size_t longest = std::min(kMaxMatchLength, n - i);
    Match best;
    for (std::int64_t p = head[h]; p != kNoPosition; p = previous[static_cast<std::size_t>(p) % kMaxMatchDistance]) {
      const auto distance = i - static_cast<std::size_t>(p);
      if (distance > kMaxMatchDistance) break;
      const std::uint8_t* from = bytes + p;
      if (from[0] != bytes[i] || from[1] != bytes[i + 1] || from[2] != bytes[i + 2]) continue;
      const std::size_t limit = distance == kMaxMatchDistance ? std::min(longest, kMaxLengthAtMaxDistance) : longest;
      std::size_t length = kMinMatchLength;
      while (length < limit && from[length] == bytes[i + length]) ++length;
      if (length > best.length) {
        best.length = static_cast<std::uint8_t>(length);
        best.distance = static_cast<std::uint8_t>(distance);
        if (length == longest) break;
      }
    }
    matches[i] = best;
    previous[i % kMaxMatchDistance] = head[h];
    head[h] = static_cast<std::int64_t>(i);
  }
  return matches;
}

}  // namespace

std::vector<std::uint8_t> pack_member(std::span<const std::uint8_t> data) {
  const std::size_t n = data.size();
  const std::vector<Match> matches = find_matches(data);

  // cost[i]: the fewest packed bytes for data[i..n); step[i]: the token taken at i,
  // 0 for a literal, otherwise the reference length. Ties go to the longer token: fewer
  // tokens unpack faster.
  std::vector<std::uint64_t> cost(n + 1, 0);
  std::vector<std::uint8_t> step(n, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::uint64_t best = cost[i + 1] + (data[i] == kEscapeByte ? 2 : 1);
    std::uint8_t taken = 0;
    for (std::size_t length = kMinMatchLength; length <= matches[i].length; ++length) {
      const std::uint64_t c = cost[i + length] + 2;
      if (c <= best) {
        best = c;
        taken = static_cast<std::uint8_t>(length);
      }
    }
    cost[i] = best;
    step[i] = taken;
  }

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(n == 0 ? 0 : cost[0]));
  for (std::size_t i = 0; i < n;) {
    if (step[i] == 0) {
      out.push_back(data[i]);
      if (data[i] == kEscapeByte) out.push_back(kEscapeByte);
      ++i;
      continue;
    }
    out.push_back(kEscapeByte);
    out.push_back(data::reference_control(matches[i].distance, step[i]));
    i += step[i];
  }
  return out;
}

}  // namespace kobu::tools
