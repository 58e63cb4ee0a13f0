// The row loops pixel by pixel, as the formulas read: the reference of the vector sets.
#include <algorithm>

#include "gfx/pixel_stores.h"
#include "gfx/row_kernels.h"

namespace kobu::gfx {
namespace {

// Walks rows of 32-bit pixels one word at a time and computes each channel in scalar integers, so
// rounding and skipped pixels can be read straight from the loops. The functions keep no state
// between calls and are reached through one constant table, kPlain, that plain_row_kernels hands
// out. Most stand alone, but two chains pass planar data on: square_lerps feeds root_lerps, and
// tap_sums feeds weighted_add, whose totals average_store turns into pixels. In those planes
// channel c of column k sits at c × n + k, so all steps of a chain must agree on the column count.
bool is_blue_key(std::uint32_t colour) { return (colour & 0x00FFFFFF) == 0x000000FF; }

// A ratio above 255 strengthens the source, which is why the cap is needed: alpha 200 at ratio 510
// gives 400, limited to 255. With the cap, 255 − s in the callers cannot wrap below zero.
std::uint32_t source_weight(std::uint32_t alpha, std::uint32_t ratio) {
  return std::min<std::uint32_t>(alpha * ratio / 255, 255);
}

void keyed_copy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src);
    if (!is_green_key(v)) store32(dst, v);
  }
}

void opaque_blend(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src), p = load32(dst);
    const std::uint32_t a = alpha_of(v);
    if (a == 0) continue;
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      const auto pc = static_cast<std::int32_t>(channel(p, shift));
      const auto vc = static_cast<std::int32_t>(channel(v, shift));
      // The difference has to be signed, since the source may be darker than the pixel. With p =
      // 200, v = 100, a = 128 the step is −12800 / 255 = −50 and the result 150; a right shift
      // would round down instead of toward zero.
      out |= static_cast<std::uint32_t>(pc + static_cast<std::int32_t>(a) * (vc - pc) / 255) << shift;
    }
    store32(dst, out);
  }
}

void alpha_over(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t ratio) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src), p = load32(dst);
    const std::uint32_t s = source_weight(alpha_of(v), ratio);
    const std::uint32_t d = alpha_of(p);
    const std::uint32_t t = 255 * s + d * (255 - s);
    // t is 0 only when both alphas are 0, so this guards the division and leaves the pixel alone.
    // A transparent source over a visible pixel needs no case: s = 0 gives t = 255 × d, and the
    // formula returns the pixel unchanged.
    if (t == 0) continue;
    std::uint32_t out = (t / 255) << 24;
    // Dividing by t takes the alpha weighting back out of the colour. For s = 128, d = 128, v =
    // 200, p = 100: t = 48896, the channel is 8153600 / 48896 = 166 and the alpha 191.
    for (int shift = 0; shift <= 16; shift += 8)
      out |= ((channel(v, shift) * s * 255 + channel(p, shift) * d * (255 - s)) / t) << shift;
    store32(dst, out);
  }
}

void blend_store(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t ratio,
                 bool skip_blue_key) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src);
    if (skip_blue_key && is_blue_key(v)) continue;
    const std::uint32_t s = source_weight(alpha_of(v), ratio);
    if (s > 0) store32(dst, blend_channels(load32(dst), v, s));
  }
}

void mix(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, std::uint32_t r,
         MixAlpha alpha, bool skip_blue_key) {
  // Stopping at shift 16 leaves the top byte of out at 0, which is how MixAlpha::Zero is met.
  const int last = alpha == MixAlpha::Mixed ? 24 : 16;
  for (std::size_t i = 0; i < n; ++i, dst += 4, b += 4, c += 4) {
    const std::uint32_t bv = load32(b), cv = load32(c);
    // A skipped pixel keeps what dst held, which equals b only when the two are the same row.
    if (skip_blue_key && is_blue_key(cv)) continue;
    std::uint32_t out = 0;
    // The weights add up to 256, so r = 256 gives c exactly while r = 255 falls just short: b = 0,
    // c = 255 gives 65025 >> 8 = 254. A larger r would wrap 256 − r.
    for (int shift = 0; shift <= last; shift += 8)
      out |= ((channel(bv, shift) * (256 - r) + channel(cv, shift) * r) >> 8) << shift;
    store32(dst, out);
  }
}

void force_opaque(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, bool skip_blue_key) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src);
    if (!(skip_blue_key && is_blue_key(v))) store32(dst, v | 0xFF000000);
  }
}

void weighted_mix(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, const std::uint8_t* weights,
                  std::size_t n, MixAlpha alpha) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, b += 4, c += 4) {
    const std::uint32_t bv = load32(b), cv = load32(c), w = weights[i];
    std::uint32_t out = 0;
    if (alpha == MixAlpha::Mixed) {
      // These weights add up to 255 but the sum is divided by 256, so even two equal bytes of 255
      // come out as 254.
      for (int shift = 0; shift <= 24; shift += 8)
        out |= ((channel(cv, shift) * (255 - w) + channel(bv, shift) * w) >> 8) << shift;
    } else {
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto bc = static_cast<std::int32_t>(channel(bv, shift));
        const auto cc = static_cast<std::int32_t>(channel(cv, shift));
        // The shift of a negative product rounds down, which matches the unsigned form in the
        // header. For b = 0, c = 255, w = 1 it is −255 >> 8 = −1, giving 254, where a division
        // would give 255.
        out |= static_cast<std::uint32_t>(cc + (((bc - cc) * static_cast<std::int32_t>(w)) >> 8)) << shift;
      }
    }
    store32(dst, out);
  }
}

void crossfade(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, std::uint32_t wc) {
  const std::uint32_t wb = 255 - wc;
  for (std::size_t i = 0; i < n; ++i, dst += 4, b += 4, c += 4) {
    const std::uint32_t bv = load32(b), cv = load32(c);
    const std::uint64_t bw = std::uint64_t{alpha_of(bv)} * wb;
    const std::uint64_t cw = std::uint64_t{wc} * alpha_of(cv);
    const std::uint64_t f = bw + cw;
    std::uint32_t out = 0;
    // When neither side has any weight the pixel is still written, as 0, rather than skipped.
    if (f != 0) {
      // k is a reciprocal of f that turns the two weights into shares of 256 without dividing per
      // channel. With both alphas 255 and wc = 128, f = 65025 and k = 258, so cn = 128 and bn =
      // 127. Truncation can leave the shares short of 256 but never above it, so a channel cannot
      // overflow its byte.
      const std::uint64_t k = 16777216 / f;
      const std::uint64_t cn = (cw * k) >> 16;
      const std::uint64_t bn = (k * bw) >> 16;
      out = static_cast<std::uint32_t>(f / 255) << 24;
      for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<std::uint32_t>((cn * channel(cv, shift) + bn * channel(bv, shift)) >> 8) << shift;
    }
    store32(dst, out);
  }
}

void invert(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) store32(dst, ~load32(src));
}

void add_scaled(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t strength, bool by_alpha) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src), p = load32(dst);
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      // The two divisions truncate one after the other and must stay in this order to give the
      // same integers. For v = 200, source alpha 128 and strength 128 the inner one gives 100 and
      // the outer 50; without by_alpha the same channel adds 25600 >> 8 = 100.
      const std::uint32_t add = by_alpha ? strength * (channel(v, shift) * alpha_of(v) / 255) / 255
                                         : (channel(v, shift) * strength) >> 8;
      out |= std::min<std::uint32_t>(channel(p, shift) + add, 255) << shift;
    }
    store32(dst, out);
  }
}

void tint(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t tint, bool with_alpha) {
  const std::uint32_t tau = alpha_of(tint);
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src);
    if (with_alpha ? alpha_of(v) == 0 : is_green_key(v)) continue;
    // The factors 1, 5 and 6 add up to 12, so white reaches 12 × 255 = 3060, the divisor below,
    // and q cannot exceed the tint's own channel. White with a tint channel of 200 and tint alpha
    // 128 gives (128 × 200 + 128 × 255) >> 8 = 227.
    const std::uint32_t luminance = channel(v, 0) + 5 * channel(v, 16) + 6 * channel(v, 8);
    std::uint32_t out = with_alpha ? (v & 0xFF000000) : 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t q = (channel(tint, shift) * luminance) / 3060;
      out |= ((tau * q + (256 - tau) * channel(v, shift)) >> 8) << shift;
    }
    store32(dst, out);
  }
}

void put_pixels(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src);
    // Alpha 0 means a plain store here, not a transparent pixel, so the word replaces the old one
    // with its alpha byte of 0.
    store32(dst, alpha_of(v) == 0 ? v : blend_channels(load32(dst), v, alpha_of(v)));
  }
}

void fill(std::uint8_t* dst, std::size_t n, std::uint32_t colour) {
  for (std::size_t i = 0; i < n; ++i, dst += 4) store32(dst, colour);
}

// The shift rounds down for falling values too: from 10 to 0 with f = 1 gives 9. With f at most
// 255 the result stays between a and b and does not quite reach a differing b from below. Squares
// up to 65025 times 255 still fit 32 bits.
std::int32_t lerp8(std::int32_t a, std::int32_t b, std::int32_t f) { return a + (((b - a) * f) >> 8); }

// The largest r with r × r ≤ v.
std::int32_t isqrt(std::int32_t v) {
  // Counting up is exact and short for the values passed here: none exceeds 65535, so the loop
  // ends at 255 at the latest and the root fits a byte.
  std::int32_t r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

void gamma2_mix(std::uint8_t* dst, const std::uint8_t* p00, const std::uint8_t* p10, const std::uint8_t* p01,
                const std::uint8_t* p11, const std::int32_t* fx, std::int32_t fy, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = load32(p00 + 4 * i), b = load32(p10 + 4 * i);
    const std::uint32_t c = load32(p01 + 4 * i), d = load32(p11 + 4 * i);
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
      const auto ca = static_cast<std::int32_t>(channel(a, shift)), cb = static_cast<std::int32_t>(channel(b, shift));
      const auto cc = static_cast<std::int32_t>(channel(c, shift)), cd = static_cast<std::int32_t>(channel(d, shift));
      if (shift == 24) {
        out |= static_cast<std::uint32_t>(lerp8(lerp8(ca, cb, fx[i]), lerp8(cc, cd, fx[i]), fy)) << 24;
      } else {
        // Across comes first and down second, each rounding down, so swapping them could change
        // the result. Between 0 and 255 with fx = 128 and equal rows, the mixed square is 32512
        // and its root 180, where a mix without squares would give 127.
        const std::int32_t m = lerp8(lerp8(ca * ca, cb * cb, fx[i]), lerp8(cc * cc, cd * cd, fx[i]), fy);
        out |= static_cast<std::uint32_t>(isqrt(m)) << shift;
      }
    }
    store32(dst + 4 * i, out);
  }
}

void square_lerps(std::int32_t* planes, const std::uint8_t* line, std::int32_t width, const std::int32_t* x0,
                  const std::int32_t* x1, const std::int32_t* fx, std::size_t n) {
  (void)width;
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t a = load32(line + 4 * std::size_t(x0[k])), b = load32(line + 4 * std::size_t(x1[k]));
    for (std::size_t c = 0; c < 4; ++c) {
      const auto ca = static_cast<std::int32_t>(channel(a, 8 * int(c))), cb = static_cast<std::int32_t>(channel(b, 8 * int(c)));
      // These are the inner two lerps of gamma2_mix for one source row. They do not depend on fy,
      // so one row of planes can serve several output rows.
      planes[c * n + k] = c == 3 ? lerp8(ca, cb, fx[k]) : lerp8(ca * ca, cb * cb, fx[k]);
    }
  }
}

void root_lerps(std::uint8_t* dst, const std::int32_t* top, const std::int32_t* bottom, std::int32_t fy,
                std::size_t n) {
  // Finishes what square_lerps began; n must be the count the planes were made with, since it is
  // also the distance between them.
  for (std::size_t k = 0; k < n; ++k, dst += 4) {
    std::uint32_t out = static_cast<std::uint32_t>(lerp8(top[3 * n + k], bottom[3 * n + k], fy)) << 24;
    for (std::size_t c = 0; c < 3; ++c)
      out |= static_cast<std::uint32_t>(isqrt(lerp8(top[c * n + k], bottom[c * n + k], fy))) << (8 * c);
    store32(dst, out);
  }
}

void texel_gather(std::uint8_t* dst, const std::uint8_t* pixels, std::int32_t width, std::int32_t top_row,
                  std::uint32_t u, std::uint32_t v, std::uint32_t du, std::uint32_t dv, std::size_t n) {
  // The coordinates step modulo 2^32, so a backward step is passed as its two's complement.
  for (std::size_t i = 0; i < n; ++i, dst += 4, u += du, v += dv) {
    // Rows are stored bottom-up, so going down the picture lowers the row index: with top_row 49
    // and v = 2 × 65536 the row is 47. Signed 64-bit arithmetic keeps the subtraction and the
    // index below exact.
    const std::int64_t column = u >> 16, row = top_row - std::int64_t{v >> 16};
    store32(dst, load32(pixels + (column + row * width) * 4));
  }
}

void partial_over(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src), a = alpha_of(v);
    // Without this exit the formula would keep the colour but still force the pixel's alpha to
    // 255.
    if (a == 0) continue;
    // The shift divides by 256, so an opaque source would not quite arrive: p = 0, v = 255, a =
    // 255 would give 254. Storing the word directly makes it exact.
    if (a == 255) {
      store32(dst, v);
      continue;
    }
    const std::uint32_t p = load32(dst);
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      const auto pc = static_cast<std::int32_t>(channel(p, shift));
      const auto vc = static_cast<std::int32_t>(channel(v, shift));
      out |= static_cast<std::uint32_t>(pc + (((vc - pc) * static_cast<std::int32_t>(a)) >> 8)) << shift;
    }
    store32(dst, out);
  }
}

void column_gather(std::uint8_t* dst, const std::uint8_t* line, const std::int32_t* columns, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, dst += 4) store32(dst, load32(line + std::size_t(columns[i]) * 4));
}

void scale_alpha(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t opacity) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t v = load32(src);
    // Opacity must not exceed 255, or the scaled alpha could outgrow its byte and lose high bits
    // in the shift. Alpha 200 at opacity 128 becomes 100.
    store32(dst, (alpha_of(v) * opacity / 255) << 24 | (v & 0x00FFFFFF));
  }
}

void dodge_mix(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* layer, std::size_t n,
               std::uint32_t ratio) {
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4, layer += 4) {
    const std::uint32_t s = load32(src), l = load32(layer), p = load32(dst), la = alpha_of(l);
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      // The product over 255 is at most 255, so k runs from 1 to 256 and the division by k is
      // always defined. A layer of alpha 0 gives k = 256, which makes t the source channel itself.
      const std::uint32_t k = 256 - channel(l, shift) * la / 255;
      const auto t = static_cast<std::uint32_t>((std::uint64_t{channel(s, shift)} * 256 * (65536 / k)) >> 16);
      // t may be far above 255 and is limited only after the mix. With s = 200 and k = 64, t is
      // 800; at ratio 128 over p = 0 that gives 401, stored as 255, whereas limiting t first would
      // give 128.
      out |= std::min<std::uint32_t>((ratio * t + channel(p, shift) * (255 - ratio)) / 255, 255) << shift;
    }
    store32(dst, out);
  }
}

void tap_sums(std::uint32_t* sums, const std::uint8_t* line, const std::int32_t* columns,
              const std::uint32_t* shares, std::size_t taps, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    std::uint32_t out[4] = {};
    for (std::size_t t = 0; t < taps; ++t) {
      const std::uint32_t c = load32(line + 4 * std::size_t(columns[t * n + k])), ox = shares[t * n + k];
      // The total fits because shares add up to at most 65536 and 65536 × 65025 is still below
      // 2^32; larger shares would wrap silently.
      for (int ch = 0; ch < 3; ++ch) out[ch] += ox * channel(c, 8 * ch) * channel(c, 8 * ch);
      out[3] += ox * alpha_of(c);
    }
    for (std::size_t ch = 0; ch < 4; ++ch) sums[ch * n + k] = out[ch];
  }
}

void weighted_add(std::uint64_t* acc, const std::uint32_t* sums, std::uint32_t weight, std::size_t n) {
  // Adds to what acc already holds, so the caller clears it before the first row. n counts array
  // entries, not pixels: the four planes of m columns need 4 × m. Each row's product is truncated
  // before it is added.
  for (std::size_t i = 0; i < n; ++i) acc[i] += (std::uint64_t{weight} * sums[i]) >> 16;
}

void average_store(std::uint8_t* dst, const std::uint64_t* sums, std::size_t n, std::uint32_t divisor) {
  for (std::size_t k = 0; k < n; ++k, dst += 4) {
    std::uint32_t out = static_cast<std::uint32_t>(std::min<std::uint64_t>(sums[3 * n + k] / divisor, 255)) << 24;
    for (std::size_t c = 0; c < 3; ++c)
      out |= static_cast<std::uint32_t>(isqrt(static_cast<std::int32_t>(std::min<std::uint64_t>(sums[c * n + k] / divisor, 65535))))
             << (8 * c);
    store32(dst, out);
  }
}

void hard_light(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t strength, bool by_alpha) {
  const std::int64_t a = strength;
  for (std::size_t i = 0; i < n; ++i, dst += 4, src += 4) {
    const std::uint32_t s = load32(src), d = load32(dst);
    const std::int64_t sa = by_alpha ? alpha_of(s) : 255;
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::int64_t sc = channel(s, shift), dc = channel(d, shift);
      // f is 0 for a source channel of 128 and also for a source alpha of 0 with by_alpha. It is
      // never below −32640, so f + 32640 is not negative.
      const std::int64_t f = sa * (sc - 128);
      // The dark side scales the pixel down and the light side lifts it. With d = 100 and source
      // alpha 255, a channel of 64 gives f = −16320 and h = 49, while 192 gives f = 16320 and h =
      // 177.
      const std::int64_t h = f < 0 ? (dc * (f + 32640) * 2) >> 16
                                   : ((2 * (f + 256 * dc - (dc * (f + 32640)) / 256) + 65280) / 256) - 256;
      const std::int64_t c = (h * a + dc * (255 - a)) / 255;
      // h can reach −1, for instance with d = 0 and f = 0, where 65280 / 256 − 256 = −1;
      // unlimited, that would fill the higher bytes of out.
      out |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, 255)) << shift;
    }
    store32(dst, out);
  }
}

void bilinear16(std::uint8_t* dst, const std::uint8_t* pixels, std::int32_t width, std::int32_t top_row,
                std::uint32_t u, std::uint32_t v, std::uint32_t du, std::uint32_t dv, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k, dst += 4, u += du, v += dv) {
    // Bits 11 and up are the whole coordinate and the lowest seven bits are dropped. u = 10752 is
    // column 5 with fx = 4.
    const std::size_t index = (u >> 11) + std::size_t(top_row - std::int32_t(v >> 11)) * std::size_t(width);
    const std::uint8_t* p = pixels + 4 * index;
    // The row below in the picture lies one row earlier in memory, because rows are stored
    // bottom-up.
    const std::uint8_t* below = p - 4 * std::size_t(width);
    // All four neighbours are read even when a fraction is 0, so the right and lower ones must
    // exist at the edges too.
    const std::uint32_t c[4] = {load32(p), load32(p + 4), load32(below), load32(below + 4)};
    const std::uint32_t fx = (u >> 7) & 15, fy = (v >> 7) & 15;
    // The weights add up to 256: fx = 4, fy = 8 gives 96, 32, 96 and 32. Four equal channels
    // therefore come back unchanged.
    const std::uint32_t w[4] = {(16 - fx) * (16 - fy), fx * (16 - fy), (16 - fx) * fy, fx * fy};
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
      out |= ((channel(c[0], shift) * w[0] + channel(c[1], shift) * w[1] + channel(c[2], shift) * w[2] +
               channel(c[3], shift) * w[3]) /
              256)
             << shift;
    store32(dst, out);
  }
}

// The entries are matched to the fields of RowKernels by position alone. Several share one
// signature, such as opaque_blend, put_pixels and partial_over, so a swapped pair would still
// compile; a new kernel must go in at its field's place.
constexpr RowKernels kPlain{"plain",    keyed_copy,   opaque_blend, alpha_over, blend_store,
                            mix,        force_opaque, crossfade,    weighted_mix, invert,
                            add_scaled, tint,         put_pixels,   fill,         gamma2_mix,
                            texel_gather, partial_over, column_gather, scale_alpha, dodge_mix,
                            tap_sums, weighted_add, average_store, hard_light,
                            square_lerps, root_lerps, bilinear16};

}  // namespace

const RowKernels& plain_row_kernels() { return kPlain; }

}  // namespace kobu::gfx
