#pragma once
// The row loops on vectors of L pixels, one pixel per 32-bit lane, written once for every
// instruction set: row_kernels_sse2.cpp and row_kernels_avx2.cpp instantiate them for their
// own width. Everything here has internal linkage and uses no library template, so the
// AVX2 unit's code can never stand in for the SSE2 one's at link time.
//
// Exact division by 255 of any x ≤ 65535 is (x × 0x8081) >> 23. The alpha-over quotient
// (v × s × 255 + p × d × (255 − s)) / t has a numerator of at most 255 × t < 2^24, so
// numerator, divisor and every product of the quotient with the divisor are exact in single
// precision; the quotient from the reciprocal is off by at most one and is corrected by its
// remainder. The crossfade's 16777216 / f is found the same way, corrected in integers.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "gfx/row_kernels.h"

// The 16-bit lanes span two registers; every function here is internal and inlined, so
// the compilers' note that such values are passed differently across instruction sets does
// not apply.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace kobu::gfx {
namespace {

template <int N>
struct Lanes {
  static constexpr int kCount = N;
  typedef std::uint32_t U __attribute__((vector_size(4 * N)));
  typedef std::int32_t I __attribute__((vector_size(4 * N)));
  typedef float F __attribute__((vector_size(4 * N)));
  // The same pixels a channel to a lane: bytes, and 16-bit lanes (twice the width).
  typedef std::uint8_t B __attribute__((vector_size(4 * N)));
  typedef std::uint16_t W __attribute__((vector_size(8 * N)));
  typedef std::int16_t S __attribute__((vector_size(8 * N)));
  // Half as many 64-bit lanes, in a register of the same width, and their 32-bit halves.
  typedef std::uint64_t Q __attribute__((vector_size(4 * N)));
  typedef std::int64_t SQ __attribute__((vector_size(4 * N)));
  typedef double D __attribute__((vector_size(4 * N)));
  typedef std::uint32_t H __attribute__((vector_size(2 * N)));
};

// Each pixel's channels widened to 16-bit lanes (blue, green, red, alpha), and back.
template <class L>
inline typename L::W widen(typename L::U v) {
  return __builtin_convertvector((typename L::B)v, typename L::W);
}
template <class L>
inline typename L::U narrow(typename L::W w) {
  return (typename L::U)__builtin_convertvector(w, typename L::B);
}

// A value of 0..255 per pixel in each of its four 16-bit lanes: the byte repeated over the
// pixel's four bytes, widened.
template <class L>
inline typename L::W per_channel(typename L::U byte) {
  return widen<L>(byte * 0x01010101u);
}

// x / 255 for x ≤ 65025 in 16 bits: (x + 1 + (x >> 8)) >> 8.
template <class L>
inline typename L::W div255_16(typename L::W x) {
  return (x + 1 + (x >> 8)) >> 8;
}

// The lanes that hold alpha bytes: all ones there, zero elsewhere.
template <class L, std::size_t... J>
inline typename L::W alpha_lane_mask(std::index_sequence<J...>) {
  return typename L::W{static_cast<std::uint16_t>(J % 4 == 3 ? 0xFFFF : 0)...};
}

template <class L>
inline typename L::U load(const std::uint8_t* p) {
  typename L::U v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
template <class L>
inline void store(std::uint8_t* p, typename L::U v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// Lanes of `yes` where the mask (all ones or zero per lane) is set, of `no` elsewhere.
template <class L>
inline typename L::U select(typename L::I mask, typename L::U yes, typename L::U no) {
  const auto m = (typename L::U)mask;
  return (m & yes) | (~m & no);
}

// Whether every lane of v is zero: one test of the whole register in each instruction set.
template <class L>
inline bool none_set(typename L::I v) {
  // The wide forms exist only in the units built for their instruction sets (the web
  // build has neither).
  if constexpr (L::kCount == 16) {
#ifdef __AVX512F__
    return _mm512_test_epi32_mask((__m512i)v, (__m512i)v) == 0;
#endif
  } else if constexpr (L::kCount == 8) {
#ifdef __AVX2__
    return _mm256_testz_si256((__m256i)v, (__m256i)v) != 0;
#endif
  } else {
    return _mm_movemask_epi8(_mm_cmpeq_epi32((__m128i)v, _mm_setzero_si128())) == 0xFFFF;
  }
}

// Whether some lane of weights 0..255 lies strictly between 0 and 255: (w + 1) & 254 is 0
// exactly for 0 and 255, so one test of the register tells a run of only those apart.
template <class L>
inline bool some_between(typename L::U w) {
  return !none_set<L>((typename L::I)((w + 1u) & 254u));
}

template <class L>
inline typename L::U div255(typename L::U x) {
  return (x * 0x8081u) >> 23;
}

// min(a × ratio / 255, 255); ratio 255 is a itself.
template <class L>
inline typename L::U weight(typename L::U a, std::uint32_t ratio) {
  using U = typename L::U;
  if (ratio == 255) return a;
  const U s = div255<L>(a * ratio);
  return select<L>(s > 255u, U{} + 255u, s);
}

template <class L>
inline typename L::I is_green_key(typename L::U v) {
  return (v & 0x00FFFFFFu) == 0x0000FF00u;
}
template <class L>
inline typename L::I is_blue_key(typename L::U v) {
  return (v & 0x00FFFFFFu) == 0x000000FFu;
}

// Runs body(dst, sources...) on whole vectors, and on the last n mod L pixels through
// copies of the row ends, so nothing beyond the row is read or written.
template <class L, typename Body>
inline void rows1(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, Body body) {
  constexpr std::size_t k = L::kCount;
  std::size_t i = 0;
  for (; i + k <= n; i += k) body(dst + 4 * i, src + 4 * i);
  if (i < n) {
    alignas(64) std::uint8_t d[4 * k], s[4 * k];
    const std::size_t bytes = 4 * (n - i);
    __builtin_memcpy(d, dst + 4 * i, bytes);
    __builtin_memcpy(s, src + 4 * i, bytes);
    body(d, s);
    __builtin_memcpy(dst + 4 * i, d, bytes);
  }
}

template <class L, typename Body>
inline void rows2(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, Body body) {
  constexpr std::size_t k = L::kCount;
  std::size_t i = 0;
  for (; i + k <= n; i += k) body(dst + 4 * i, b + 4 * i, c + 4 * i);
  if (i < n) {
    alignas(64) std::uint8_t d[4 * k], x[4 * k], y[4 * k];
    const std::size_t bytes = 4 * (n - i);
    __builtin_memcpy(d, dst + 4 * i, bytes);
    __builtin_memcpy(x, b + 4 * i, bytes);
    __builtin_memcpy(y, c + 4 * i, bytes);
    body(d, x, y);
    __builtin_memcpy(dst + 4 * i, d, bytes);
  }
}

template <class L>
void keyed_copy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  rows1<L>(dst, src, n, [](std::uint8_t* d, const std::uint8_t* s) {
    const typename L::U v = load<L>(s);
    const typename L::I key = is_green_key<L>(v);
    // A run without the key is a plain move; a run all of key leaves the row alone.
    store<L>(d, select<L>(key, load<L>(d), v));
  });
}

template <class L>
void opaque_blend(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  using U = typename L::U;
  using W = typename L::W;
  using S = typename L::S;
  const W alpha_mask = alpha_lane_mask<L>(std::make_index_sequence<4 * L::kCount>{});
  rows1<L>(dst, src, n, [alpha_mask](std::uint8_t* d, const std::uint8_t* s) {
    const U v = load<L>(s);
    // A run of source pixels each transparent or opaque: the pixel as it is, or the
    // source's colour with alpha 255 (a step of 255 × (v − p) / 255 reaches v).
    const U p = load<L>(d);
    if (!some_between<L>(v >> 24)) return store<L>(d, select<L>((v >> 24) == 0u, p, v));
    const W vw = widen<L>(v), pw = widen<L>(p);
    // a × |v − p| is at most 255 × 255, a 16-bit number; its quotient takes the sign back.
    const S diff = (S)vw - (S)pw;
    const S sign = diff >> 15;
    const W q = div255_16<L>(per_channel<L>(v >> 24) * (W)((diff ^ sign) - sign));
    const W out = (pw + (W)(((S)q ^ sign) - sign)) | alpha_mask;
    store<L>(d, select<L>((v >> 24) == 0u, p, narrow<L>(out)));
  });
}

template <class L>
void alpha_over(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t ratio) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  rows1<L>(dst, src, n, [ratio](std::uint8_t* d, const std::uint8_t* sp) {
    const U v = load<L>(sp);
    const U s = weight<L>(v >> 24, ratio);
    // A run of weights each 0 or 255: the pixel as it is, or the source's colour with
    // alpha 255 (t = 255 × 255, every quotient the source channel).
    const U p = load<L>(d);
    if (!some_between<L>(s)) return store<L>(d, select<L>(s == 0u, p, v | 0xFF000000u));
    const U keep = (p >> 24) * (255u - s);
    const U t = 255u * s + keep;
    const I none = t == 0u;
    const F tf = __builtin_convertvector((I)(t | (U)(none & 1)), F);
    const U take = 255u * s;
    U out = div255<L>(t) << 24;
#pragma GCC unroll 3
    for (int shift = 0; shift <= 16; shift += 8) {
      const U num = ((v >> shift) & 0xFFu) * take + ((p >> shift) & 0xFFu) * keep;
      // A quotient k − ε below a whole k has ε ≥ 1 / t > half a unit of k's last place
      // (k ≤ 255), so the rounded division never reaches k: truncating it is exact.
      const I q = __builtin_convertvector(__builtin_convertvector((I)num, F) / tf, I);
      out |= (U)q << shift;
    }
    store<L>(d, select<L>(none, p, out));
  });
}

template <class L>
void blend_store(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t ratio, bool skip_blue_key) {
  using U = typename L::U;
  using I = typename L::I;
  using W = typename L::W;
  const W alpha_mask = alpha_lane_mask<L>(std::make_index_sequence<4 * L::kCount>{});
  rows1<L>(dst, src, n, [=](std::uint8_t* d, const std::uint8_t* sp) {
    const U v = load<L>(sp);
    const U s = weight<L>(v >> 24, ratio);
    // A run of weights each 0 or 255: the pixel as it is, or the source's colour channels
    // whole ((v × 255) / 255) with the pixel's alpha byte.
    const U p = load<L>(d);
    I leave = s == 0u;
    if (skip_blue_key) leave |= is_blue_key<L>(v);
    if (!some_between<L>(s)) return store<L>(d, select<L>(leave, p, (v & 0x00FFFFFFu) | (p & 0xFF000000u)));
    const W sw = per_channel<L>(s);
    const W pw = widen<L>(p);
    // v × s + p × (255 − s) is at most 255 × 255; the pixel keeps its alpha byte.
    const W mixed = div255_16<L>(widen<L>(v) * sw + pw * (255 - sw));
    const W out = (mixed & ~alpha_mask) | (pw & alpha_mask);
    store<L>(d, select<L>(leave, p, narrow<L>(out)));
  });
}

template <class L>
void mix(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, std::uint32_t r,
         MixAlpha alpha, bool skip_blue_key) {
  using U = typename L::U;
  // Two channels to a lane: each 16-bit half holds at most 255 × 256.
  const std::uint32_t high_mask = alpha == MixAlpha::Mixed ? 0xFF00FF00u : 0x0000FF00u;
  const std::uint32_t rb = 256 - r;
  rows2<L>(dst, b, c, n, [=](std::uint8_t* d, const std::uint8_t* bp, const std::uint8_t* cp) {
    const U bv = load<L>(bp), cv = load<L>(cp);
    const U low = (((bv & 0x00FF00FFu) * rb + (cv & 0x00FF00FFu) * r) >> 8) & 0x00FF00FFu;
    const U high = (((bv >> 8) & 0x00FF00FFu) * rb + ((cv >> 8) & 0x00FF00FFu) * r) & high_mask;
    const U out = low | high;
    if (skip_blue_key)
      store<L>(d, select<L>(is_blue_key<L>(cv), load<L>(d), out));
    else
      store<L>(d, out);
  });
}

template <class L>
void force_opaque(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, bool skip_blue_key) {
  rows1<L>(dst, src, n, [skip_blue_key](std::uint8_t* d, const std::uint8_t* s) {
    const typename L::U v = load<L>(s);
    if (skip_blue_key)
      store<L>(d, select<L>(is_blue_key<L>(v), load<L>(d), v | 0xFF000000u));
    else
      store<L>(d, v | 0xFF000000u);
  });
}

template <class L>
void crossfade(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, std::uint32_t wc) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  const std::uint32_t wb = 255 - wc;
  using W = typename L::W;
  // Where both pixels are opaque, f = 255 × 255 and k = 258 whatever the weight: the two
  // channel weights are the same for the whole call, at most 256 together, so each channel
  // is found in 16 bits.
  const auto opaque_cn = static_cast<std::uint16_t>((255 * wc * 258) >> 16);
  const auto opaque_bn = static_cast<std::uint16_t>((258 * 255 * wb) >> 16);
  rows2<L>(dst, b, c, n, [=](std::uint8_t* d, const std::uint8_t* bp, const std::uint8_t* cp) {
    const U bv = load<L>(bp), cv = load<L>(cp);
    if (none_set<L>((I)(~(bv & cv) & 0xFF000000u))) {
      const W mixed = (widen<L>(cv) * opaque_cn + widen<L>(bv) * opaque_bn) >> 8;
      return store<L>(d, narrow<L>(mixed) | 0xFF000000u);
    }
    const U bw = (bv >> 24) * wb, cw = (cv >> 24) * wc;
    const U f = bw + cw;
    const I none = f == 0u;
    const U divisor = f | (U)(none & 1);
    U k = (U) __builtin_convertvector(16777216.0f / __builtin_convertvector((I)divisor, F), I);
    const I rest = (I)(16777216u - k * divisor);
    // The comparisons give −1 for true.
    k = k + (U)(rest < 0) - (U)(rest >= (I)divisor);
    const U cn = (cw * k) >> 16, bn = (k * bw) >> 16;
    U out = div255<L>(f) << 24;
    for (int shift = 0; shift <= 16; shift += 8)
      out |= ((cn * ((cv >> shift) & 0xFFu) + bn * ((bv >> shift) & 0xFFu)) >> 8) << shift;
    store<L>(d, select<L>(none, U{}, out));
  });
}

template <class L>
void weighted_mix(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, const std::uint8_t* weights,
                  std::size_t n, MixAlpha alpha) {
  using U = typename L::U;
  using W = typename L::W;
  typedef std::uint8_t Bytes __attribute__((vector_size(L::kCount)));
  constexpr std::size_t k = L::kCount;
  // Both sums are at most 255 × 256: 16-bit lanes, every channel of a pixel at once.
  const auto body = [alpha](std::uint8_t* d, const std::uint8_t* bp, const std::uint8_t* cp, const std::uint8_t* wp) {
    Bytes wb;
    __builtin_memcpy(&wb, wp, sizeof wb);
    const W w = per_channel<L>(__builtin_convertvector(wb, U));
    const W bw = widen<L>(load<L>(bp)), cw = widen<L>(load<L>(cp));
    if (alpha == MixAlpha::Mixed) return store<L>(d, narrow<L>((cw * (255 - w) + bw * w) >> 8));
    store<L>(d, narrow<L>((bw * w + cw * (256 - w)) >> 8) & 0x00FFFFFFu);
  };
  std::size_t i = 0;
  for (; i + k <= n; i += k) body(dst + 4 * i, b + 4 * i, c + 4 * i, weights + i);
  if (i < n) {
    alignas(64) std::uint8_t d[4 * k], x[4 * k], y[4 * k], w[k] = {};
    const std::size_t bytes = 4 * (n - i);
    __builtin_memcpy(d, dst + 4 * i, bytes);
    __builtin_memcpy(x, b + 4 * i, bytes);
    __builtin_memcpy(y, c + 4 * i, bytes);
    __builtin_memcpy(w, weights + i, n - i);
    body(d, x, y, w);
    __builtin_memcpy(dst + 4 * i, d, bytes);
  }
}

template <class L>
void invert(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  rows1<L>(dst, src, n, [](std::uint8_t* d, const std::uint8_t* s) { store<L>(d, ~load<L>(s)); });
}

template <class L>
void add_scaled(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t strength, bool by_alpha) {
  using U = typename L::U;
  using W = typename L::W;
  const auto a = static_cast<std::uint16_t>(strength);
  // Every product is at most 255 × 255 and every sum at most 510: 16-bit lanes.
  rows1<L>(dst, src, n, [=](std::uint8_t* d, const std::uint8_t* sp) {
    const U v = load<L>(sp);
    const W vw = widen<L>(v);
    const W add = by_alpha ? div255_16<L>(a * div255_16<L>(vw * per_channel<L>(v >> 24))) : (W)((vw * a) >> 8);
    const W sum = widen<L>(load<L>(d)) + add;
    store<L>(d, narrow<L>(sum > 255 ? W{} + 255 : sum) | 0xFF000000u);
  });
}

// ⌊t_c × L / 3060⌋ in single precision: the numerator is below 2^20, so exact, and a
// quotient k − ε just under a whole k ≤ 255 has ε ≥ 1 / 3060, more than half a unit of
// k's last place, so the rounded division never reaches k and truncating it is exact.
template <class L>
void tint(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t tint, bool with_alpha) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  const std::uint32_t tau = tint >> 24;
  rows1<L>(dst, src, n, [=](std::uint8_t* d, const std::uint8_t* sp) {
    const U v = load<L>(sp);
    const I skip = with_alpha ? (I)((v >> 24) == 0u) : is_green_key<L>(v);
    const U luminance = (v & 0xFFu) + 5u * ((v >> 16) & 0xFFu) + 6u * ((v >> 8) & 0xFFu);
    U out = with_alpha ? (v & 0xFF000000u) : (U{} + 0xFF000000u);
#pragma GCC unroll 3
    for (int shift = 0; shift <= 16; shift += 8) {
      const U num = ((tint >> shift) & 0xFFu) * luminance;
      const U q = (U)__builtin_convertvector(__builtin_convertvector((I)num, F) / 3060.0f, I);
      out |= ((tau * q + (256u - tau) * ((v >> shift) & 0xFFu)) >> 8) << shift;
    }
    store<L>(d, select<L>(skip, load<L>(d), out));
  });
}

template <class L>
void put_pixels(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  using U = typename L::U;
  using W = typename L::W;
  const W alpha_mask = alpha_lane_mask<L>(std::make_index_sequence<4 * L::kCount>{});
  rows1<L>(dst, src, n, [alpha_mask](std::uint8_t* d, const std::uint8_t* sp) {
    const U v = load<L>(sp);
    const U a = v >> 24;
    const U p = load<L>(d);
    // A run of alphas each 0 or 255: the colour as it is, or its channels whole with the
    // pixel's alpha byte.
    if (!some_between<L>(a)) return store<L>(d, select<L>(a == 0u, v, (v & 0x00FFFFFFu) | (p & 0xFF000000u)));
    const W aw = per_channel<L>(a);
    const W pw = widen<L>(p);
    const W mixed = div255_16<L>(widen<L>(v) * aw + pw * (255 - aw));
    store<L>(d, select<L>(a == 0u, v, narrow<L>((mixed & ~alpha_mask) | (pw & alpha_mask))));
  });
}

template <class L>
void fill(std::uint8_t* dst, std::size_t n, std::uint32_t colour) {
  constexpr std::size_t k = L::kCount;
  const typename L::U v = typename L::U{} + colour;
  std::size_t i = 0;
  for (; i + k <= n; i += k) store<L>(dst + 4 * i, v);
  for (; i < n; ++i) __builtin_memcpy(dst + 4 * i, &colour, 4);
}

template <class L>
inline typename L::F square_root(typename L::F v) {
  // As in none_set: the wide forms only in the units built for their instruction sets.
  if constexpr (L::kCount == 16) {
#ifdef __AVX512F__
    // The zero-masked form: the plain one's undefined fill draws a false warning from g++ 12.
    return (typename L::F)_mm512_maskz_sqrt_ps(0xFFFF, (__m512)v);
#endif
  } else if constexpr (L::kCount == 8) {
#ifdef __AVX2__
    return (typename L::F)_mm256_sqrt_ps((__m256)v);
#endif
  } else {
    return (typename L::F)_mm_sqrt_ps((__m128)v);
  }
}

// The root in single precision: v ≤ 65025 is exact as a float, the root of a square is
// exact, and the root of k² − j (j ≥ 1, k ≤ 255) lies more than 1 / 512 below k, far more
// than the rounding, so truncating it is the integer root.
template <class L>
void gamma2_mix(std::uint8_t* dst, const std::uint8_t* p00, const std::uint8_t* p10, const std::uint8_t* p01,
                const std::uint8_t* p11, const std::int32_t* fx, std::int32_t fy, std::size_t n) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  constexpr std::size_t k = L::kCount;
  const auto body = [fy](std::uint8_t* d, const std::uint8_t* a0, const std::uint8_t* b0, const std::uint8_t* c0,
                         const std::uint8_t* d0, const std::uint8_t* f0) {
    const U a = load<L>(a0), b = load<L>(b0), c = load<L>(c0), e = load<L>(d0);
    const I f = (I)load<L>(f0);
    const auto lerp = [](I x, I y, auto w) { return x + (((y - x) * w) >> 8); };
    U out = {};
#pragma GCC unroll 3
    for (int shift = 0; shift <= 16; shift += 8) {
      const I ca = (I)((a >> shift) & 0xFFu), cb = (I)((b >> shift) & 0xFFu);
      const I cc = (I)((c >> shift) & 0xFFu), cd = (I)((e >> shift) & 0xFFu);
      const I m = lerp(lerp(ca * ca, cb * cb, f), lerp(cc * cc, cd * cd, f), fy);
      out |= (U)__builtin_convertvector(square_root<L>(__builtin_convertvector(m, F)), I) << shift;
    }
    const I m = lerp(lerp((I)(a >> 24), (I)(b >> 24), f), lerp((I)(c >> 24), (I)(e >> 24), f), fy);
    store<L>(d, out | (U)m << 24);
  };
  const auto* fb = reinterpret_cast<const std::uint8_t*>(fx);
  std::size_t i = 0;
  for (; i + k <= n; i += k) body(dst + 4 * i, p00 + 4 * i, p10 + 4 * i, p01 + 4 * i, p11 + 4 * i, fb + 4 * i);
  if (i < n) {
    alignas(64) std::uint8_t d[4 * k], a[4 * k] = {}, b[4 * k] = {}, c[4 * k] = {}, e[4 * k] = {}, f[4 * k] = {};
    const std::size_t bytes = 4 * (n - i);
    __builtin_memcpy(a, p00 + 4 * i, bytes);
    __builtin_memcpy(b, p10 + 4 * i, bytes);
    __builtin_memcpy(c, p01 + 4 * i, bytes);
    __builtin_memcpy(e, p11 + 4 * i, bytes);
    __builtin_memcpy(f, fb + 4 * i, bytes);
    body(d, a, b, c, e, f);
    __builtin_memcpy(dst + 4 * i, d, bytes);
  }
}

// The word indices of L texels, gathered: one instruction in the wide sets, lane by lane
// in SSE2 (which has no gather).
template <class L>
inline typename L::U gather(const std::uint8_t* pixels, typename L::I index) {
  if constexpr (L::kCount == 16) {
#ifdef __AVX512F__
    // The masked form with a zero fill: the plain one's undefined fill draws a false
    // warning from g++ 12.
    return (typename L::U)_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, (__m512i)index, pixels, 4);
#endif
  } else if constexpr (L::kCount == 8) {
#ifdef __AVX2__
    return (typename L::U)_mm256_i32gather_epi32(reinterpret_cast<const int*>(pixels), (__m256i)index, 4);
#endif
  } else {
    // Element by element: a vector's lane has no address in clang.
    typename L::U out;
    for (int j = 0; j < L::kCount; ++j) {
      std::uint32_t word;
      __builtin_memcpy(&word, pixels + 4 * std::size_t(index[j]), 4);
      out[j] = word;
    }
    return out;
  }
}

template <class L, std::size_t... J>
inline typename L::U lane_numbers(std::index_sequence<J...>) {
  return typename L::U{static_cast<std::uint32_t>(J)...};
}

template <class L>
void texel_gather(std::uint8_t* dst, const std::uint8_t* pixels, std::int32_t width, std::int32_t top_row,
                  std::uint32_t u, std::uint32_t v, std::uint32_t du, std::uint32_t dv, std::size_t n) {
  using U = typename L::U;
  using I = typename L::I;
  constexpr std::size_t k = L::kCount;
  const U lanes = lane_numbers<L>(std::make_index_sequence<k>{});
  U vu = u + lanes * du, vv = v + lanes * dv;
  const std::uint32_t step_u = du * k, step_v = dv * k;
  std::size_t i = 0;
  for (; i + k <= n; i += k, vu += step_u, vv += step_v) {
    const I index = (I)(vu >> 16) + ((I{} + top_row) - (I)(vv >> 16)) * width;
    store<L>(dst + 4 * i, gather<L>(pixels, index));
  }
  u += static_cast<std::uint32_t>(i) * du;
  v += static_cast<std::uint32_t>(i) * dv;
  for (; i < n; ++i, u += du, v += dv) {
    const std::size_t index = (u >> 16) + std::size_t(top_row - std::int32_t(v >> 16)) * std::size_t(width);
    __builtin_memcpy(dst + 4 * i, pixels + 4 * index, 4);
  }
}

template <class L>
void partial_over(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  using U = typename L::U;
  using W = typename L::W;
  rows1<L>(dst, src, n, [](std::uint8_t* d, const std::uint8_t* sp) {
    const U v = load<L>(sp);
    const U a = v >> 24;
    const U p = load<L>(d);
    // A run of alphas each 0 or 255: the pixel as it is, or the source as it is.
    if (!some_between<L>(a)) return store<L>(d, select<L>(a == 0u, p, v));
    // p × (256 − a) + v × a is at most 255 × 256: 16-bit lanes.
    const W aw = per_channel<L>(a);
    const W mixed = (widen<L>(p) * (256 - aw) + widen<L>(v) * aw) >> 8;
    const U out = narrow<L>(mixed) | 0xFF000000u;
    store<L>(d, select<L>(a == 0u, p, select<L>(a == 255u, v, out)));
  });
}

template <class L>
void column_gather(std::uint8_t* dst, const std::uint8_t* line, const std::int32_t* columns, std::size_t n) {
  constexpr std::size_t k = L::kCount;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(columns);
  std::size_t i = 0;
  for (; i + k <= n; i += k) store<L>(dst + 4 * i, gather<L>(line, (typename L::I)load<L>(bytes + 4 * i)));
  for (; i < n; ++i) __builtin_memcpy(dst + 4 * i, line + 4 * std::size_t(columns[i]), 4);
}

template <class L>
void scale_alpha(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t opacity) {
  rows1<L>(dst, src, n, [opacity](std::uint8_t* d, const std::uint8_t* s) {
    const typename L::U v = load<L>(s);
    store<L>(d, div255<L>((v >> 24) * opacity) << 24 | (v & 0x00FFFFFFu));
  });
}

// ⌊65536 / k⌋ for k = 1..256 in single precision: exact for k ≤ 2, and otherwise the
// quotient lies at least 1 / k ≥ 1 / 256 from a whole number, more than half a unit of
// its last place (below 2^15, 2^-10), so truncating the rounded division is exact. The same
// holds for x / 255 with x < 2^24: a quotient below 2^16 has half a unit of 2^-8 < 1 / 255.
template <class L>
void dodge_mix(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* layer, std::size_t n,
               std::uint32_t ratio) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  const std::uint32_t keep = 255 - ratio;
  const auto as_float = [](U v) { return __builtin_convertvector((I)v, F); };
  const auto truncated = [](F v) { return (U)__builtin_convertvector(v, I); };
  rows2<L>(dst, src, layer, n, [=](std::uint8_t* d, const std::uint8_t* sp, const std::uint8_t* lp) {
    const U s = load<L>(sp), l = load<L>(lp), p = load<L>(d);
    const U la = l >> 24;
    U out = U{} + 0xFF000000u;
#pragma GCC unroll 3
    for (int shift = 0; shift <= 16; shift += 8) {
      const U k = 256u - div255<L>(((l >> shift) & 0xFFu) * la);
      const U reciprocal = truncated(65536.0f / as_float(k));
      // s × 256 × ⌊65536 / k⌋ is at most 255 × 2^24: 32 bits.
      const U t = ((((s >> shift) & 0xFFu) << 8) * reciprocal) >> 16;
      const U m = truncated(as_float(ratio * t + ((p >> shift) & 0xFFu) * keep) / 255.0f);
      out |= select<L>((I)(m > 255u), U{} + 255u, m) << shift;
    }
    store<L>(d, out);
  });
}

template <class L>
void tap_sums(std::uint32_t* sums, const std::uint8_t* line, const std::int32_t* columns, const std::uint32_t* shares,
              std::size_t taps, std::size_t n) {
  using U = typename L::U;
  using I = typename L::I;
  constexpr std::size_t k = L::kCount;
  const auto words = [](const void* p) { return load<L>(static_cast<const std::uint8_t*>(p)); };
  std::size_t i = 0;
  for (; i + k <= n; i += k) {
    U blue{}, green{}, red{}, alpha{};
    for (std::size_t t = 0; t < taps; ++t) {
      const U c = gather<L>(line, (I)words(columns + t * n + i));
      const U ox = words(shares + t * n + i);
      const U b = c & 0xFFu, g = (c >> 8) & 0xFFu, r = (c >> 16) & 0xFFu;
      blue += ox * (b * b);
      green += ox * (g * g);
      red += ox * (r * r);
      alpha += ox * (c >> 24);
    }
    const auto put = [&](std::size_t ch, U v) { store<L>(reinterpret_cast<std::uint8_t*>(sums + ch * n + i), v); };
    put(0, blue);
    put(1, green);
    put(2, red);
    put(3, alpha);
  }
  for (; i < n; ++i) {
    std::uint32_t out[4] = {};
    for (std::size_t t = 0; t < taps; ++t) {
      std::uint32_t c;
      __builtin_memcpy(&c, line + 4 * std::size_t(columns[t * n + i]), 4);
      const std::uint32_t ox = shares[t * n + i];
      for (int ch = 0; ch < 3; ++ch) {
        const std::uint32_t v = (c >> (8 * ch)) & 0xFFu;
        out[ch] += ox * v * v;
      }
      out[3] += ox * (c >> 24);
    }
    for (std::size_t ch = 0; ch < 4; ++ch) sums[ch * n + i] = out[ch];
  }
}

template <class L>
void weighted_add(std::uint64_t* acc, const std::uint32_t* sums, std::uint32_t weight, std::size_t n) {
  // Half a register of 64-bit lanes: the 32-bit sums widened, each product at most 2^64.
  constexpr std::size_t k = L::kCount / 2;
  using Q = typename L::Q;
  std::size_t i = 0;
  if constexpr (L::kCount == 8) {
#ifdef __AVX2__
    // Nor has AVX2 (before AVX-512): the 32 × 32 → 64 product, as in SSE2 below.
    const __m256i w = _mm256_set1_epi32(static_cast<int>(weight));
    for (; i + 8 <= n; i += 8) {
      const __m256i s = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i)));
      const __m256i t = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 4)));
      auto* a = reinterpret_cast<__m256i*>(acc + i);
      _mm256_storeu_si256(a, _mm256_add_epi64(_mm256_loadu_si256(a), _mm256_srli_epi64(_mm256_mul_epu32(s, w), 16)));
      _mm256_storeu_si256(a + 1,
                          _mm256_add_epi64(_mm256_loadu_si256(a + 1), _mm256_srli_epi64(_mm256_mul_epu32(t, w), 16)));
    }
#endif
  }
  if constexpr (L::kCount == 4) {
    // SSE2 has no 64-bit product but the 32 × 32 → 64 one, which is all this takes.
    const __m128i w = _mm_set1_epi32(static_cast<int>(weight));
    for (; i + 4 <= n; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
      const __m128i lo = _mm_srli_epi64(_mm_mul_epu32(_mm_unpacklo_epi32(s, _mm_setzero_si128()), w), 16);
      const __m128i hi = _mm_srli_epi64(_mm_mul_epu32(_mm_unpackhi_epi32(s, _mm_setzero_si128()), w), 16);
      auto* a = reinterpret_cast<__m128i*>(acc + i);
      _mm_storeu_si128(a, _mm_add_epi64(_mm_loadu_si128(a), lo));
      _mm_storeu_si128(a + 1, _mm_add_epi64(_mm_loadu_si128(a + 1), hi));
    }
  }
  for (; i + k <= n; i += k) {
    typename L::H s;
    Q a;
    __builtin_memcpy(&s, sums + i, sizeof s);
    __builtin_memcpy(&a, acc + i, sizeof a);
    a += (__builtin_convertvector(s, Q) * weight) >> 16;
    __builtin_memcpy(acc + i, &a, sizeof a);
  }
  for (; i < n; ++i) acc[i] += (std::uint64_t{weight} * sums[i]) >> 16;
}

// ⌊s / d⌋ of sums below 2^52: s and the product by the reciprocal in double precision are
// off the quotient (below 2^17) by far less than one, so the truncated product is the
// quotient or one either side, which the remainder s − q × d (below 2^48) sets right. The
// roots are the gamma mix's single-precision ones, exact for every value up to 65535.
// One pixel of average_store, the plain way: the row's last few, in every set.
inline void average_pixel(std::uint8_t* dst, const std::uint64_t* sums, std::size_t n, std::size_t i,
                          std::uint32_t divisor) {
  const std::uint64_t a = sums[3 * n + i] / divisor;
  std::uint32_t out = static_cast<std::uint32_t>(a > 255 ? 255 : a) << 24;
  for (std::size_t c = 0; c < 3; ++c) {
    std::uint64_t v = sums[c * n + i] / divisor;
    v = v > 65535 ? 65535 : v;
    out |= static_cast<std::uint32_t>(__builtin_sqrt(static_cast<double>(v))) << (8 * c);
  }
  __builtin_memcpy(dst + 4 * i, &out, 4);
}

// Channel c of L averaged pixels from their quotients: alpha (c = 3) held to 255, the
// colours the roots of the quotients held to 65535.
template <class L>
inline typename L::U averaged_channel(typename L::U q, std::size_t c) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  if (c == 3) return select<L>((I)(q > 255u), U{} + 255u, q) << 24;
  const U v = select<L>((I)(q > 65535u), U{} + 65535u, q);
  return (U)__builtin_convertvector(square_root<L>(__builtin_convertvector((I)v, F)), I) << (8 * c);
}

template <class L>
void average_store(std::uint8_t* dst, const std::uint64_t* sums, std::size_t n, std::uint32_t divisor) {
  using U = typename L::U;
  using Q = typename L::Q;
  using SQ = typename L::SQ;
  using H = typename L::H;
  constexpr std::size_t k = L::kCount, half = k / 2;
  const double inverse = 1.0 / divisor;
  if constexpr (L::kCount == 4) {
    // SSE2 converts neither 64-bit integers nor to them: everything in doubles, which hold
    // each sum (below 2^52, read through the exponent 2^52), the truncated quotient (held
    // to 2^17), its product with the divisor (below 2^48) and the remainder exactly.
    const __m128d d = _mm_set1_pd(static_cast<double>(divisor)), inv = _mm_set1_pd(inverse);
    const __m128i exponent = _mm_set1_epi64x(0x4330000000000000);
    const __m128d two52 = _mm_set1_pd(4503599627370496.0), one = _mm_set1_pd(1.0), limit = _mm_set1_pd(131072.0);
    const auto quotients = [&](const std::uint64_t* p) {
      const __m128d v = _mm_sub_pd(
          _mm_castsi128_pd(_mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), exponent)), two52);
      // A quotient above 2^17 stays above 65535 once set right, which is all the store asks.
      __m128d q = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_min_pd(_mm_mul_pd(v, inv), limit)));
      const __m128d rest = _mm_sub_pd(v, _mm_mul_pd(q, d));
      q = _mm_add_pd(q, _mm_and_pd(_mm_cmpge_pd(rest, d), one));
      q = _mm_sub_pd(q, _mm_and_pd(_mm_cmplt_pd(rest, _mm_setzero_pd()), one));
      return _mm_cvttpd_epi32(q);  // two quotients in the low half
    };
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
      U out{};
      for (std::size_t c = 0; c < 4; ++c) {
        const U q = (U)_mm_unpacklo_epi64(quotients(sums + c * n + j), quotients(sums + c * n + j + 2));
        out |= averaged_channel<L>(q, c);
      }
      store<L>(dst + 4 * j, out);
    }
    for (; j < n; ++j) average_pixel(dst, sums, n, j, divisor);
    return;
  }
  if constexpr (L::kCount == 8) {
#ifdef __AVX2__
    // AVX2 converts no 64-bit integers either: the doubles of SSE2, four at a time.
    const __m256d d = _mm256_set1_pd(static_cast<double>(divisor)), inv = _mm256_set1_pd(inverse);
    const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d two52 = _mm256_set1_pd(4503599627370496.0), one = _mm256_set1_pd(1.0),
                  limit = _mm256_set1_pd(131072.0);
    const auto quotients = [&](const std::uint64_t* p) {
      const __m256d v = _mm256_sub_pd(
          _mm256_castsi256_pd(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), exponent)),
          two52);
      __m256d q = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(_mm256_min_pd(_mm256_mul_pd(v, inv), limit)));
      const __m256d rest = _mm256_sub_pd(v, _mm256_mul_pd(q, d));
      q = _mm256_add_pd(q, _mm256_and_pd(_mm256_cmp_pd(rest, d, _CMP_GE_OQ), one));
      q = _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(rest, _mm256_setzero_pd(), _CMP_LT_OQ), one));
      return _mm256_cvttpd_epi32(q);
    };
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
      U out{};
      for (std::size_t c = 0; c < 4; ++c) {
        const U q = (U)_mm256_set_m128i(quotients(sums + c * n + j + 4), quotients(sums + c * n + j));
        out |= averaged_channel<L>(q, c);
      }
      store<L>(dst + 4 * j, out);
    }
    for (; j < n; ++j) average_pixel(dst, sums, n, j, divisor);
    return;
#endif
  }
  const auto quotient = [=](const std::uint64_t* p) {
    Q s;
    __builtin_memcpy(&s, p, sizeof s);
    Q q = __builtin_convertvector(__builtin_convertvector(s, typename L::D) * inverse, Q);
    const SQ rest = (SQ)(s - q * divisor);
    // The comparisons give −1 for true.
    q = q + (Q)(rest < 0) - (Q)(rest >= (SQ{} + std::int64_t{divisor}));
    // Held to 2^17 before it is narrowed to 32 bits: the store limits it to 65535 anyway.
    const Q above = (Q)(q > std::uint64_t{131072});
    return __builtin_convertvector((q & ~above) | (above & std::uint64_t{131072}), H);
  };
  std::size_t i = 0;
  for (; i + k <= n; i += k) {
    U out{};
#pragma GCC unroll 4
    for (std::size_t c = 0; c < 4; ++c) {
      alignas(64) std::uint32_t both[k];
      const H low = quotient(sums + c * n + i), high = quotient(sums + c * n + i + half);
      __builtin_memcpy(both, &low, sizeof low);
      __builtin_memcpy(both + half, &high, sizeof high);
      const U q = load<L>(reinterpret_cast<const std::uint8_t*>(both));
      out |= averaged_channel<L>(q, c);
    }
    store<L>(dst + 4 * i, out);
  }
  for (; i < n; ++i) {
    average_pixel(dst, sums, n, i, divisor);
  }
}

// The words of `window` at lane positions idx (each below L): one permute in the wide sets.
template <class L>
inline typename L::U permute(typename L::U window, typename L::U idx) {
  if constexpr (L::kCount == 16) {
#ifdef __AVX512F__
    // The zero-masked form: the plain one's undefined fill draws a false warning from g++ 12.
    return (typename L::U)_mm512_maskz_permutexvar_epi32(0xFFFF, (__m512i)idx, (__m512i)window);
#endif
  } else if constexpr (L::kCount == 8) {
#ifdef __AVX2__
    return (typename L::U)_mm256_permutevar8x32_epi32((__m256i)window, (__m256i)idx);
#endif
  }
  (void)idx;
  return window;
}

// An enlarging row reads each vector's columns from a run of at most L adjacent words: one
// load and two permutes where the run lies inside the row; gathers elsewhere, and in SSE2.
template <class L>
void square_lerps(std::int32_t* planes, const std::uint8_t* line, std::int32_t width, const std::int32_t* x0,
                  const std::int32_t* x1, const std::int32_t* fx, std::size_t n) {
  using U = typename L::U;
  using I = typename L::I;
  constexpr std::size_t k = L::kCount;
  const auto lerp = [](I x, I y, I w) { return x + (((y - x) * w) >> 8); };
  const auto body = [&](std::size_t i, U a, U b, I f, std::int32_t* out, std::size_t stride) {
    for (std::size_t c = 0; c < 3; ++c) {
      const I ca = (I)((a >> (8 * c)) & 0xFFu), cb = (I)((b >> (8 * c)) & 0xFFu);
      store<L>(reinterpret_cast<std::uint8_t*>(out + c * stride + i), (U)lerp(ca * ca, cb * cb, f));
    }
    store<L>(reinterpret_cast<std::uint8_t*>(out + 3 * stride + i), (U)lerp((I)(a >> 24), (I)(b >> 24), f));
  };
  const auto* c0 = reinterpret_cast<const std::uint8_t*>(x0);
  const auto* c1 = reinterpret_cast<const std::uint8_t*>(x1);
  const auto* fb = reinterpret_cast<const std::uint8_t*>(fx);
  std::size_t i = 0;
  for (; i + k <= n; i += k) {
    const I i0 = (I)load<L>(c0 + 4 * i), i1 = (I)load<L>(c1 + 4 * i);
    U a, b;
    const std::int32_t base = x0[i];
    const U r0 = (U)(i0 - base), r1 = (U)(i1 - base);
    if (k > 4 && base >= 0 && base <= width - static_cast<std::int32_t>(k) &&
        none_set<L>((I)((r0 | r1) >= static_cast<std::uint32_t>(k)))) {
      const U window = load<L>(line + 4 * std::size_t(base));
      a = permute<L>(window, r0);
      b = permute<L>(window, r1);
    } else {
      a = gather<L>(line, i0);
      b = gather<L>(line, i1);
    }
    body(0, a, b, (I)load<L>(fb + 4 * i), planes + i, n);
  }
  for (; i < n; ++i) {
    std::uint32_t a, b;
    __builtin_memcpy(&a, line + 4 * std::size_t(x0[i]), 4);
    __builtin_memcpy(&b, line + 4 * std::size_t(x1[i]), 4);
    for (std::size_t c = 0; c < 4; ++c) {
      const auto ca = static_cast<std::int32_t>((a >> (8 * c)) & 0xFF), cb = static_cast<std::int32_t>((b >> (8 * c)) & 0xFF);
      planes[c * n + i] = c == 3 ? ca + (((cb - ca) * fx[i]) >> 8) : ca * ca + (((cb * cb - ca * ca) * fx[i]) >> 8);
    }
  }
}

template <class L>
void root_lerps(std::uint8_t* dst, const std::int32_t* top, const std::int32_t* bottom, std::int32_t fy,
                std::size_t n) {
  using U = typename L::U;
  using I = typename L::I;
  using F = typename L::F;
  constexpr std::size_t k = L::kCount;
  const auto plane = [&](const std::int32_t* p, std::size_t c, std::size_t i) {
    return (I)load<L>(reinterpret_cast<const std::uint8_t*>(p + c * n + i));
  };
  const auto lerp = [fy](I x, I y) { return x + (((y - x) * fy) >> 8); };
  std::size_t i = 0;
  for (; i + k <= n; i += k) {
    U out = (U)lerp(plane(top, 3, i), plane(bottom, 3, i)) << 24;
#pragma GCC unroll 3
    for (std::size_t c = 0; c < 3; ++c) {
      const I m = lerp(plane(top, c, i), plane(bottom, c, i));
      out |= (U)__builtin_convertvector(square_root<L>(__builtin_convertvector(m, F)), I) << (8 * c);
    }
    store<L>(dst + 4 * i, out);
  }
  for (; i < n; ++i) {
    const auto lerp1 = [fy](std::int32_t x, std::int32_t y) { return x + (((y - x) * fy) >> 8); };
    std::uint32_t out = static_cast<std::uint32_t>(lerp1(top[3 * n + i], bottom[3 * n + i])) << 24;
    for (std::size_t c = 0; c < 3; ++c) {
      const std::int32_t m = lerp1(top[c * n + i], bottom[c * n + i]);
      out |= static_cast<std::uint32_t>(static_cast<std::int32_t>(__builtin_sqrtf(static_cast<float>(m)))) << (8 * c);
    }
    __builtin_memcpy(dst + 4 * i, &out, 4);
  }
}

template <class L>
void hard_light(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t strength, bool by_alpha) {
  using U = typename L::U;
  using I = typename L::I;
  const I a = I{} + static_cast<std::int32_t>(strength), rest = 255 - a;
  rows1<L>(dst, src, n, [&](std::uint8_t* d, const std::uint8_t* sp) {
    const U s = load<L>(sp), p = load<L>(d);
    const I sa = by_alpha ? (I)(s >> 24) : I{} + 255;
    U out = U{} + 0xFF000000u;
    // A channel to a 32-bit lane: every product stays below 2^25, and the only negative
    // mix (h = −1) ends at 0 whichever way its division rounds.
    for (int shift = 0; shift <= 16; shift += 8) {
      const I sc = (I)((s >> shift) & 255u), dc = (I)((p >> shift) & 255u);
      const I f = sa * (sc - 128);
      const I g = dc * (f + 32640);
      const I dark = (g * 2) >> 16;
      const I light = ((2 * (f + 256 * dc - (g >> 8)) + 65280) >> 8) - 256;
      const I h = (I)select<L>(f < 0, (U)dark, (U)light);
      I x = h * a + dc * rest;
      x = (I)select<L>(x < 0, U{}, (U)x);
      out |= div255<L>((U)x) << shift;
    }
    store<L>(d, out);
  });
}

// The four neighbours of each point: four gathers in the wide sets, lane by lane in SSE2.
template <class L>
void bilinear16(std::uint8_t* dst, const std::uint8_t* pixels, std::int32_t width, std::int32_t top_row,
                std::uint32_t u, std::uint32_t v, std::uint32_t du, std::uint32_t dv, std::size_t n) {
  using U = typename L::U;
  using I = typename L::I;
  constexpr std::size_t k = L::kCount;
  const U lanes = lane_numbers<L>(std::make_index_sequence<k>{});
  U vu = u + lanes * du, vv = v + lanes * dv;
  const std::uint32_t step_u = du * k, step_v = dv * k;
  std::size_t i = 0;
  for (; i + k <= n; i += k, vu += step_u, vv += step_v) {
    const I index = (I)(vu >> 11) + ((I{} + top_row) - (I)(vv >> 11)) * width;
    const U c00 = gather<L>(pixels, index), c10 = gather<L>(pixels, index + 1);
    const U c01 = gather<L>(pixels, index - width), c11 = gather<L>(pixels, index - width + 1);
    const U fx = (vu >> 7) & 15u, fy = (vv >> 7) & 15u;
    const U w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
    // Blue and red side by side in a lane: each sum is at most 255 × 256.
    const U rb = ((c00 & 0xFF00FFu) * w00 + (c10 & 0xFF00FFu) * w10 + (c01 & 0xFF00FFu) * w01 +
                  (c11 & 0xFF00FFu) * w11) >>
                 8;
    const U g = ((c00 >> 8) & 255u) * w00 + ((c10 >> 8) & 255u) * w10 + ((c01 >> 8) & 255u) * w01 +
                ((c11 >> 8) & 255u) * w11;
    store<L>(dst + 4 * i, (rb & 0xFF00FFu) | (g & 0xFF00u));
  }
  for (; i < n; ++i) {
    const std::uint32_t pu = u + static_cast<std::uint32_t>(i) * du, pv = v + static_cast<std::uint32_t>(i) * dv;
    const std::size_t index = (pu >> 11) + std::size_t(top_row - std::int32_t(pv >> 11)) * std::size_t(width);
    const std::uint8_t* p = pixels + 4 * index;
    const std::uint8_t* below = p - 4 * std::size_t(width);
    std::uint32_t c[4];
    __builtin_memcpy(&c[0], p, 4);
    __builtin_memcpy(&c[1], p + 4, 4);
    __builtin_memcpy(&c[2], below, 4);
    __builtin_memcpy(&c[3], below + 4, 4);
    const std::uint32_t fx = (pu >> 7) & 15, fy = (pv >> 7) & 15;
    const std::uint32_t w[4] = {(16 - fx) * (16 - fy), fx * (16 - fy), (16 - fx) * fy, fx * fy};
    const std::uint32_t rb = ((c[0] & 0xFF00FFu) * w[0] + (c[1] & 0xFF00FFu) * w[1] + (c[2] & 0xFF00FFu) * w[2] +
                              (c[3] & 0xFF00FFu) * w[3]) >>
                             8;
    const std::uint32_t g = ((c[0] >> 8) & 255u) * w[0] + ((c[1] >> 8) & 255u) * w[1] +
                            ((c[2] >> 8) & 255u) * w[2] + ((c[3] >> 8) & 255u) * w[3];
    const std::uint32_t out = (rb & 0xFF00FFu) | (g & 0xFF00u);
    __builtin_memcpy(dst + 4 * i, &out, 4);
  }
}

template <class L>
constexpr RowKernels kernels_of(const char* name) {
  return {name,          keyed_copy<L>, opaque_blend<L>, alpha_over<L>, blend_store<L>, mix<L>,
          force_opaque<L>, crossfade<L>, weighted_mix<L>, invert<L>,    add_scaled<L>,  tint<L>,
          put_pixels<L>, fill<L>, gamma2_mix<L>, texel_gather<L>, partial_over<L>,
          column_gather<L>, scale_alpha<L>, dodge_mix<L>, tap_sums<L>, weighted_add<L>,
          average_store<L>, hard_light<L>, square_lerps<L>, root_lerps<L>, bilinear16<L>};
}

}  // namespace
}  // namespace kobu::gfx
