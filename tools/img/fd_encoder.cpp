// The FD encoder: for each position the cheapest of a coded difference from one of the 18
// neighbours, a literal, a run copied from an earlier position, or a gradient run that
// copies the changes of an earlier stretch along a neighbour. Runs are taken greedily by
// the bits they save over coding their pixels one by one.
#include <algorithm>

#include "screen/codec_tables.h"
#include "tools/img/match_finder.h"
#include "tools/img/picture_encoder.h"
#include "tools/img/stream_writer.h"

namespace kobu::tools {
namespace {

using screen::FdKind;

// These two codes are fixed here, while the neighbour and gradient codes are looked up through
// Codes.
constexpr std::uint32_t kRawCode = 4, kRunCode = 3;
constexpr std::int64_t kMaxRun = kMaxGammaValue - 1;  // length = gamma − 1
constexpr int kChainDepth = 12;

// The inverse of screen::fd_operation: it walks the codes from 2 up and records, for each
// neighbour k, which code stands for it, so the encoder follows the same table.
struct Codes {
  std::array<std::uint32_t, 18> neighbour{}, gradient{};
  Codes() {
    for (std::uint32_t g = 2; g <= screen::kFdLastCode; ++g) {
      const screen::FdOperation op = screen::fd_operation(g);
      if (op.kind == FdKind::Neighbour) neighbour[op.k] = g;
      if (op.kind == FdKind::GradientRun) gradient[op.k] = g;
    }
  }
};

// Two 32-bit values side by side in one key, so different pairs give different keys.
std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; }

struct Single {
  std::uint32_t bits;
  int k;  // −1: raw
};

// Length 0 means that no run was chosen. With the saving starting at 0, a run must save at least
// one bit to replace single pixels.
struct Choice {
  std::int64_t saving = 0;
  bool gradient = false;
  int k = 0;
  std::int64_t source = 0, length = 0;
};

}  // namespace

// First prices each pixel alone, then walks the picture once, taking at each position the run with
// the largest saving or else the single pixel. Returns nullopt when coded_picture gives nothing;
// `stats` may be null.
std::optional<std::vector<std::uint8_t>> encode_fd(const Picture& picture, bool alpha_plane, EncodeStats* stats) {
  const std::optional<CodedPicture> coded = coded_picture(picture);
  if (!coded) return std::nullopt;
  static const Codes codes;
  const std::vector<std::uint32_t>& t = coded->colours;
  const std::int64_t w = coded->width, n = coded->total;
  const auto off = screen::neighbour_offsets(screen::kFdNeighbours, w);

  // The cheapest way to code each pixel alone, and their running sums.
  std::vector<Single> single(static_cast<std::size_t>(n));
  std::vector<std::int64_t> sum(static_cast<std::size_t>(n) + 1, 0);
  for (std::int64_t i = 0; i < n; ++i) {
    Single best{gamma_bits(kRawCode) + 24, -1};
    for (int k = 0; k < 18; ++k) {
      const std::int64_t from = i + off[k];
      // Only earlier positions can be used, so pixel 0 has no neighbour and is priced as raw.
      if (off[k] >= 0 || from < 0) continue;
      const std::uint32_t bits = gamma_bits(codes.neighbour[k]) + deltas_cost(t[from], t[i]);
      if (bits < best.bits) best = {bits, k};
    }
    single[i] = best;
    // sum[b] - sum[a] is the cost of pixels a to b-1 coded singly. With costs 29, 5 and 5 the sums
    // are 0, 29, 34, 39, and the last two pixels cost 39 - 29 = 10.
    sum[i + 1] = sum[i] + best.bits;
  }

  MatchFinder runs(static_cast<std::size_t>(n), kChainDepth);
  MatchFinder left_changes(static_cast<std::size_t>(n), kChainDepth);
  MatchFinder up_changes(static_cast<std::size_t>(n), kChainDepth);
  // The key holds the change at p and at the next pixel, with 0 standing in at the last one. It
  // needs p >= 1, as up_key needs p >= w; keys only propose sources, and gradient_length measures
  // the real match.
  const auto left_key = [&](std::int64_t p) { return pair_key(t[p] - t[p - 1], p + 1 < n ? t[p + 1] - t[p] : 0); };
  const auto up_key = [&](std::int64_t p) { return pair_key(t[p] - t[p - w], p + 1 < n ? t[p + 1] - t[p + 1 - w] : 0); };
  std::int64_t inserted = 0;

  BitWriter out;
  EncodeStats counts;
  std::int64_t i = 0;
  while (i < n) {
    // Catches up on positions passed since the last step, including those inside a run, and stops
    // before i so that the finders hold earlier sources only.
    for (; inserted < i; ++inserted) {
      const std::int64_t p = inserted;
      if (p + 1 < n) runs.insert(p, pair_key(t[p], t[p + 1]));
      if (p >= 1) left_changes.insert(p, left_key(p));
      if (p >= w && w > 0) up_changes.insert(p, up_key(p));
    }
    // Keeps reads inside the picture and length + 1 within the largest gamma value.
    const std::int64_t room = std::min(n - i, kMaxRun);
    Choice best;
    const auto consider = [&](bool gradient, int k, std::int64_t s, std::int64_t length) {
      if (length <= 0) return;
      // The price mirrors what is written below: code, position, then length + 1, so a run of 5
      // pixels stores 6.
      const std::int64_t bits = gamma_bits(gradient ? codes.gradient[k] : kRunCode) + position_bits(i, s, w) +
                                gamma_bits(static_cast<std::uint32_t>(length + 1));
      const std::int64_t saving = sum[i + length] - sum[i] - bits;
      if (saving > best.saving) best = {saving, gradient, k, s, length};
    };
    // The source may run on past i: a source at i - 1 matches a stretch of one repeated colour.
    const auto run_length = [&](std::int64_t s) {
      std::int64_t len = 0;
      while (len < room && t[s + len] == t[i + len]) ++len;
      return len;
    };
    // Counts pixels equal to the source pixel plus the difference between the two neighbours: with
    // t[s] = 10, t[s+o] = 8 and t[i+o] = 20 the next value must be 22. Neighbours that are not
    // earlier, or lie before the picture, give 0.
    const auto gradient_length = [&](int k, std::int64_t s) {
      const std::int64_t o = off[k];
      if (o >= 0 || s + o < 0 || i + o < 0) return std::int64_t{0};
      std::int64_t len = 0;
      while (len < room && t[i + len] == t[s + len] + t[i + len + o] - t[s + len + o]) ++len;
      return len;
    };

    for (const std::int64_t s : near_sources(i, w)) {
      consider(false, 0, s, run_length(s));
      for (int k = 0; k < 4; ++k) consider(true, k, s, gradient_length(k, s));
    }
    if (i + 1 < n) {
      runs.candidates(pair_key(t[i], t[i + 1]), [&](std::int64_t s) {
        if (t[s] == t[i]) consider(false, 0, s, run_length(s));
        return true;
      });
    }
    if (i >= 1) {
      left_changes.candidates(left_key(i), [&](std::int64_t s) {
        consider(true, 0, s, gradient_length(0, s));
        return true;
      });
    }
    if (w > 0 && i >= w) {
      up_changes.candidates(up_key(i), [&](std::int64_t s) {
        consider(true, 1, s, gradient_length(1, s));
        return true;
      });
    }

    if (best.length > 0) {
      out.gamma(best.gradient ? codes.gradient[best.k] : kRunCode);
      out.position(i, best.source, w);
      out.gamma(static_cast<std::uint32_t>(best.length + 1));
      ++counts.operations[best.gradient ? "gradient run" : "run"];
      i += best.length;
      continue;
    }
    // No run paid off, so the pixel is coded the way the first pass found cheapest.
    const Single& s = single[i];
    if (s.k < 0) {
      out.gamma(kRawCode);
      out.bits(t[i], 24);
      ++counts.operations["raw"];
    } else {
      std::int32_t d[3];
      best_deltas(t[i + off[s.k]], t[i], d);
      out.gamma(codes.neighbour[s.k]);
      out.deltas(d);
      ++counts.operations["neighbour"];
    }
    ++i;
  }
  if (alpha_plane) write_alpha_plane(out, coded->alpha);
  // Counted after the optional alpha plane, so its bits are included, and before take() hands over
  // the stream.
  counts.bits = out.bit_count();
  if (stats) *stats = counts;
  std::vector<std::uint8_t> file = picture_header('D', alpha_plane, picture.width, picture.height);
  const std::vector<std::uint8_t> stream = out.take();
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

}  // namespace kobu::tools
