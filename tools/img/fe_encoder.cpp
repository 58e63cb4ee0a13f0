// The FE encoder: at each position the option that saves the most bits over coding the
// pixels it covers one by one, with the code of each operation priced by its current
// place in the ranking list (which the encoder keeps exactly as the decoder does). Single
// pixels: a difference from one of 40 neighbours or from a left or up gradient predictor,
// a literal, or a copy of one earlier pixel; runs: a copy of an earlier stretch, or one or
// two pixels copied with the change along a neighbour (short gradient copies).
#include <algorithm>
#include <array>

#include "screen/codec_tables.h"
#include "tools/img/match_finder.h"
#include "tools/img/picture_encoder.h"
#include "tools/img/stream_writer.h"

namespace kobu::tools {
namespace {

using screen::channel_gradient;
using screen::kFeCopy1;
using screen::kFeGradient;
using screen::kFeNeighbour;
using screen::kFeOperations;
using screen::kFeRaw;
using screen::kFeRun;
using screen::kFeShortGradientCopy;

constexpr int kChainDepth = 12;
// Each neighbour, left gradient and up gradient predictor.
constexpr std::uint32_t kPredictors = 120;
// A nominal price of an operation code when pixels are compared alone.
constexpr std::uint32_t kNominalCode = 4;

class Ranking {
 public:
  Ranking() {
    for (std::uint32_t r = 0; r < kFeOperations; ++r) list_[r] = place_[r] = static_cast<std::uint8_t>(r);
  }
  std::uint32_t place(std::uint32_t op) const { return place_[op]; }
  std::uint32_t code_bits(std::uint32_t op) const { return gamma_bits(place_[op] + 2); }
  // Writes the code of `op` and moves it up as the decoder will.
  void use(BitWriter& out, std::uint32_t op) {
    const std::uint32_t r = place_[op];
    out.gamma(r + 2);
    screen::promote(list_, r);
    for (std::uint32_t p = r >= 2 ? r - 2 : 0; p <= r; ++p) place_[list_[p]] = static_cast<std::uint8_t>(p);
  }

 private:
  std::array<std::uint8_t, kFeOperations> list_;
  std::array<std::uint8_t, kFeOperations> place_;
};

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} << 32) | b; }

// Per-channel change modulo 256, as short gradient copies reproduce it.
std::uint32_t channel_change(std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) out |= (((a >> shift) - (b >> shift)) & 255) << shift;
  return out;
}

enum class Kind { Single, Copy1, Run, ShortGradient };
struct Choice {
  std::int64_t saving = INT64_MIN;
  Kind kind = Kind::Single;
  std::uint32_t op = kFeRaw;  // for singles: the predictor or Raw
  std::int64_t source = 0, length = 1;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_fe(const Picture& picture, bool alpha_plane, EncodeStats* stats) {
  const std::optional<CodedPicture> coded = coded_picture(picture);
  if (!coded) return std::nullopt;
  const std::vector<std::uint32_t>& t = coded->colours;
  const std::int64_t w = coded->width, n = coded->total;
  const auto off = screen::neighbour_offsets(screen::kFeNeighbours, w);

  // The prediction of predictor op at i, when every index it reads lies before i.
  const auto predict = [&](std::uint32_t op, std::int64_t i, std::uint32_t& value) {
    if (op < kFeGradient) {
      const std::int64_t from = i + off[op - kFeNeighbour];
      if (from < 0 || from >= i) return false;
      value = t[from];
      return true;
    }
    const std::int64_t o = off[(op - kFeGradient) / 2];
    const std::int64_t base = ((op - kFeGradient) & 1) ? i - w : i - 1;
    if (base < 0 || base + o < 0 || i + o < 0 || i + o >= i) return false;
    value = t[base] + t[i + o] - t[base + o];
    return true;
  };

  // What each pixel costs coded alone at a nominal code price, from the closest
  // predictors, and the running sums.
  std::vector<std::int64_t> sum(static_cast<std::size_t>(n) + 1, 0);
  const std::uint32_t kEstimators[] = {kFeNeighbour,    kFeNeighbour + 1, kFeNeighbour + 2, kFeNeighbour + 3,
                                       kFeGradient,     kFeGradient + 1,  kFeGradient + 2,  kFeGradient + 3};
  for (std::int64_t i = 0; i < n; ++i) {
    std::uint32_t best = 24 + kNominalCode;
    for (const std::uint32_t op : kEstimators) {
      std::uint32_t p;
      if (predict(op, i, p)) best = std::min(best, kNominalCode + deltas_cost(p, t[i]));
    }
    sum[i + 1] = sum[i] + best;
  }

  MatchFinder pixels(static_cast<std::size_t>(n), kChainDepth);
  MatchFinder pairs(static_cast<std::size_t>(n), kChainDepth);
  MatchFinder left_changes(static_cast<std::size_t>(n), kChainDepth);
  MatchFinder up_changes(static_cast<std::size_t>(n), kChainDepth);
  std::int64_t inserted = 0;

  Ranking ranking;
  BitWriter out;
  EncodeStats counts;
  std::int64_t i = 0;
  while (i < n) {
    for (; inserted < i; ++inserted) {
      const std::int64_t p = inserted;
      pixels.insert(p, t[p]);
      if (p + 1 < n) pairs.insert(p, pair_key(t[p], t[p + 1]));
      if (p >= 1) left_changes.insert(p, channel_change(t[p], t[p - 1]));
      if (w > 0 && p >= w) up_changes.insert(p, channel_change(t[p], t[p - w]));
    }
    Choice best;
    const auto offer = [&](const Choice& c) {
      if (c.saving > best.saving) best = c;
    };

    // Single pixels.
    offer({sum[i + 1] - sum[i] - std::int64_t(ranking.code_bits(kFeRaw) + 24), Kind::Single, kFeRaw, 0, 1});
    for (std::uint32_t op = kFeNeighbour; op < kFeNeighbour + kPredictors; ++op) {
      std::uint32_t p;
      if (!predict(op, i, p)) continue;
      offer({sum[i + 1] - sum[i] - std::int64_t(ranking.code_bits(op) + deltas_cost(p, t[i])), Kind::Single, op, 0, 1});
    }

    const std::int64_t room = std::min(n - i, kMaxGammaValue);
    const auto offer_copy = [&](std::int64_t s) {
      std::int64_t len = 0;
      while (len < room && t[s + len] == t[i + len]) ++len;
      if (len == 0) return;
      const std::int64_t pos = position_bits(i, s, w);
      offer({sum[i + 1] - sum[i] - std::int64_t(ranking.code_bits(kFeCopy1)) - pos, Kind::Copy1, kFeCopy1, s, 1});
      if (len >= 2)
        offer({sum[i + len] - sum[i] - std::int64_t(ranking.code_bits(kFeRun)) - pos -
                   std::int64_t(gamma_bits(static_cast<std::uint32_t>(len))),
               Kind::Run, kFeRun, s, len});
    };
    const auto offer_short_gradient = [&](std::uint32_t k, std::int64_t s) {
      const std::int64_t o = off[k];
      if (o >= 0 || s + o < 0 || i + o < 0) return;
      if (channel_gradient(t[i + o], t[s + o], t[s]) != t[i]) return;
      const bool two = i + 1 < n && channel_gradient(t[i + 1 + o], t[s + 1 + o], t[s + 1]) == t[i + 1];
      const std::uint32_t op = kFeShortGradientCopy + k;
      offer({sum[i + 1 + two] - sum[i] - std::int64_t(ranking.code_bits(op) + position_bits(i, s, w) + 1),
             Kind::ShortGradient, op, s, 1 + two});
    };

    for (const std::int64_t s : near_sources(i, w)) {
      offer_copy(s);
      for (std::uint32_t k = 0; k < 4; ++k) offer_short_gradient(k, s);
    }
    pixels.candidates(t[i], [&](std::int64_t s) {
      if (i + 1 < n && s + 1 < n && t[s + 1] == t[i + 1]) return true;  // the pair chain has it
      offer_copy(s);
      return true;
    });
    if (i + 1 < n) pairs.candidates(pair_key(t[i], t[i + 1]), [&](std::int64_t s) {
      offer_copy(s);
      return true;
    });
    if (i >= 1) left_changes.candidates(channel_change(t[i], t[i - 1]), [&](std::int64_t s) {
      offer_short_gradient(0, s);
      return true;
    });
    if (w > 0 && i >= w) up_changes.candidates(channel_change(t[i], t[i - w]), [&](std::int64_t s) {
      offer_short_gradient(1, s);
      return true;
    });

    ranking.use(out, best.op);
    switch (best.kind) {
      case Kind::Single:
        if (best.op == kFeRaw) {
          out.bits(t[i], 24);
          ++counts.operations["raw"];
        } else {
          std::uint32_t p = 0;
          predict(best.op, i, p);
          std::int32_t d[3];
          best_deltas(p, t[i], d);
          out.deltas(d);
          ++counts.operations[best.op < kFeGradient                   ? "neighbour"
                              : ((best.op - kFeGradient) & 1) ? "up gradient"
                                                                       : "left gradient"];
        }
        break;
      case Kind::Copy1:
        out.position(i, best.source, w);
        ++counts.operations["copy1"];
        break;
      case Kind::Run:
        out.position(i, best.source, w);
        out.gamma(static_cast<std::uint32_t>(best.length));
        ++counts.operations["run"];
        break;
      case Kind::ShortGradient:
        out.position(i, best.source, w);
        out.bit(best.length == 2 ? 1 : 0);
        ++counts.operations["short gradient copy"];
        break;
    }
    i += best.length;
  }
  if (alpha_plane) write_alpha_plane(out, coded->alpha);
  counts.bits = out.bit_count();
  if (stats) *stats = counts;
  std::vector<std::uint8_t> file = picture_header('E', alpha_plane, picture.width, picture.height);
  const std::vector<std::uint8_t> stream = out.take();
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

}  // namespace kobu::tools
