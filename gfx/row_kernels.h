#pragma once
// The inner loops of the 32-bit copies, one row of n pixels at a time: each entry gives the
// same integers as the per-pixel formulas of its operation. There is a plain set, written
// pixel by pixel as the formulas read, and vector sets (SSE2, and AVX2 where the processor
// has it); the copies use the set chosen once for this processor, and the tests hold every
// vector set to the plain one.
#include <cstddef>
#include <cstdint>

namespace kobu::gfx {

// What a row mix writes into the alpha byte.
enum class MixAlpha : std::uint8_t {
  Zero,   // alpha 0
  Mixed,  // the alpha bytes mixed like the channels (the parallel arithmetic)
};

struct RowKernels {
  const char* name;
  // Green-key copy: a source pixel whose low 24 bits are 0x00FF00 is skipped, any other
  // stored as it is.
  void (*keyed_copy)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
  // Opaque blend: alpha 0 leaves the pixel; otherwise each channel p + (a × (v − p)) / 255
  // (truncated toward zero) and alpha 255.
  void (*opaque_blend)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
  // Alpha-over with source weight s = min(a × ratio / 255, 255) on a pixel of alpha d:
  // t = 255 × s + d × (255 − s); nothing when t = 0, else each channel
  // (v × s × 255 + p × d × (255 − s)) / t and alpha t / 255. Ratio 255 gives s = a.
  void (*alpha_over)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t ratio);
  // Blend store of each source colour with alpha s = min(a × ratio / 255, 255): nothing
  // when s = 0 (or, with skip_blue_key, for a pure-blue source), else each channel
  // (v × s + p × (255 − s)) / 255, the pixel's alpha kept.
  void (*blend_store)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t ratio,
                      bool skip_blue_key);
  // Each channel (b × (256 − r) + c × r) >> 8 into dst; with skip_blue_key a pure-blue c
  // leaves dst as it is. dst may be b.
  void (*mix)(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, std::uint32_t r,
              MixAlpha alpha, bool skip_blue_key);
  // Each source word with alpha 255; with skip_blue_key a pure-blue source is skipped.
  void (*force_opaque)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, bool skip_blue_key);
  // The alpha-weighted crossfade of two alpha pixels, weight wc (0..255) for c:
  // b' = B_a × (255 − wc), c' = wc × C_a, f = b' + c'; 0 when f = 0, else with
  // k = 16777216 / f each channel ((c' × k >> 16) × C + (k × b' >> 16) × B) >> 8, alpha f / 255.
  void (*crossfade)(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, std::size_t n, std::uint32_t wc);
  // Each pixel's own weight w (0..255, from `weights`): with MixAlpha::Zero each channel
  // (b × w + c × (256 − w)) >> 8, which is c + ⌊(b − c) × w / 256⌋, and alpha 0; with
  // MixAlpha::Mixed every byte (c × (255 − w) + b × w) >> 8.
  void (*weighted_mix)(std::uint8_t* dst, const std::uint8_t* b, const std::uint8_t* c, const std::uint8_t* weights,
                       std::size_t n, MixAlpha alpha);
  // Every source word inverted (~v), alpha byte included.
  void (*invert)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
  // Additive light with strength a (0..255), alpha 255: with by_alpha each channel
  // min(p + (a × ((v × s) / 255)) / 255, 255), s the source's alpha; without it
  // min(p + (v × a) >> 8, 255).
  void (*add_scaled)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t strength,
                     bool by_alpha);
  // The tint: a source pixel of alpha 0 (with_alpha) or the green key (without) is skipped;
  // otherwise with L = b + 5 r + 6 g and T = the tint's alpha each channel
  // (T × ⌊t_c × L / 3060⌋ + (256 − T) × v_c) >> 8, t_c the tint's channel, and the alpha
  // the source's (with_alpha) or 255.
  void (*tint)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t tint, bool with_alpha);
  // The point store of each source colour: alpha 0 stores it as it is; any other alpha a
  // gives each channel (v × a + p × (255 − a)) / 255 and keeps the pixel's alpha.
  void (*put_pixels)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
  // n words of the colour.
  void (*fill)(std::uint8_t* dst, std::size_t n, std::uint32_t colour);
  // The gamma-2 mix of four neighbours p00, p10 (right), p01 (below), p11 with fractions
  // fx (per pixel, 0..255) and fy: with lerp(a, b, f) = a + ⌊(b − a) × f / 256⌋ each colour
  // channel ⌊√lerp(lerp(a², b², fx), lerp(c², d², fx), fy)⌋, the alpha the same without
  // squares and root.
  void (*gamma2_mix)(std::uint8_t* dst, const std::uint8_t* p00, const std::uint8_t* p10, const std::uint8_t* p01,
                     const std::uint8_t* p11, const std::int32_t* fx, std::int32_t fy, std::size_t n);
  // The texels of a line through the source, nearest pixel: pixel k is the word at column
  // (u + k × du) >> 16 of row (v + k × dv) >> 16 counted from the top, of a source of
  // `width` words a row whose top row is stored at `top_row` (rows stored bottom-up).
  // Every point lies inside the source, whose width and height are below 32768, so each
  // coordinate and word index fits 31 bits; u, v and the steps wrap as 32-bit integers.
  void (*texel_gather)(std::uint8_t* dst, const std::uint8_t* pixels, std::int32_t width, std::int32_t top_row,
                       std::uint32_t u, std::uint32_t v, std::uint32_t du, std::uint32_t dv, std::size_t n);
  // The blend of a turned sprite: alpha 0 leaves the pixel, 255 stores the source as it
  // is; any other alpha a gives each channel p + ⌊(v − p) × a / 256⌋, that is
  // (p × (256 − a) + v × a) >> 8, and alpha 255.
  void (*partial_over)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n);
  // The words of a source row at the given columns (each inside the row): word j is the
  // one at column columns[j] of `line`.
  void (*column_gather)(std::uint8_t* dst, const std::uint8_t* line, const std::int32_t* columns, std::size_t n);
  // Each source word with its alpha a made a × opacity / 255 (opacity 0..255), the colour
  // as it is.
  void (*scale_alpha)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t opacity);
  // The colour dodge of source s by layer l mixed into the pixel p by ratio r (0..255):
  // with k = 256 − ⌊l_c × l_a / 255⌋ and t = (s_c × 256 × ⌊65536 / k⌋) >> 16 each channel
  // min((r × t + p_c × (255 − r)) / 255, 255), alpha 255.
  void (*dodge_mix)(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* layer, std::size_t n,
                    std::uint32_t ratio);
  // The area sums of one source row for n columns, each of `taps` taps (tap-major tables:
  // tap t of column k at t × n + k): sums[c × n + k] is the sum over the taps of
  // share × v² of blue, green and red (c = 0, 1, 2) and share × alpha (c = 3), v the
  // channel of the word at the tap's column of `line`. Every column's shares add up to at
  // most 65536, so each sum fits 32 bits.
  void (*tap_sums)(std::uint32_t* sums, const std::uint8_t* line, const std::int32_t* columns,
                   const std::uint32_t* shares, std::size_t taps, std::size_t n);
  // acc[i] += (weight × sums[i]) >> 16 for i < n, in 64 bits (weight below 2^32).
  void (*weighted_add)(std::uint64_t* acc, const std::uint32_t* sums, std::uint32_t weight, std::size_t n);
  // The area averages of n pixels from their sums (channel c of pixel k at c × n + k, each
  // below 2^52) over a divisor 1 ≤ d < 2^31: blue, green and red ⌊√min(⌊s / d⌋, 65535)⌋,
  // alpha min(⌊s / d⌋, 255).
  void (*average_store)(std::uint8_t* dst, const std::uint64_t* sums, std::size_t n, std::uint32_t divisor);
  // Hard light of source s over pixel d at strength a (0..255): with f = s_a × (s_c − 128)
  // (s_a 255 without by_alpha), f < 0 gives h = (d_c × (f + 32640) × 2) >> 16, otherwise
  // h = ((2 × (f + 256 × d_c − ⌊d_c × (f + 32640) / 256⌋) + 65280) >> 8) − 256; each channel
  // (h × a + d_c × (255 − a)) / 255 (truncated toward zero) limited to 0..255, alpha 255.
  void (*hard_light)(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint32_t strength,
                     bool by_alpha);
  // The bilinear mix of a line through a source, 4-bit fractions: point k is
  // (u + k × du, v + k × dv), 11 fractional bits, whose whole parts x, y and x + 1, y + 1
  // lie inside a source of `width` words a row whose top row is stored at `top_row` (rows
  // stored bottom-up, as in texel_gather). With fx, fy bits 7..10 of the coordinates, each
  // colour channel (c00 (16 − fx)(16 − fy) + c10 fx (16 − fy) + c01 (16 − fx) fy +
  // c11 fx fy) / 256, alpha 0. Every word index fits 31 bits; u, v and the steps wrap as
  // 32-bit integers.
  // The across half of the gamma-2 enlarging mix for one source row of `width` words:
  // with lerp as in gamma2_mix, planes[c × n + k] is lerp(v0², v1², fx[k]) of blue, green
  // and red (c = 0, 1, 2) and lerp(v0, v1, fx[k]) of alpha (c = 3), v0 and v1 the channels
  // of the words at columns x0[k] and x1[k] (each inside the row) of `line`.
  void (*square_lerps)(std::int32_t* planes, const std::uint8_t* line, std::int32_t width, const std::int32_t* x0,
                       const std::int32_t* x1, const std::int32_t* fx, std::size_t n);
  // The down half: from two rows of planes (square_lerps of the rows above and below),
  // each colour channel ⌊√lerp(top, bottom, fy)⌋ and the alpha lerp(top, bottom, fy).
  void (*root_lerps)(std::uint8_t* dst, const std::int32_t* top, const std::int32_t* bottom, std::int32_t fy,
                     std::size_t n);
  void (*bilinear16)(std::uint8_t* dst, const std::uint8_t* pixels, std::int32_t width, std::int32_t top_row,
                     std::uint32_t u, std::uint32_t v, std::uint32_t du, std::uint32_t dv, std::size_t n);
};

const RowKernels& plain_row_kernels();
const RowKernels& sse2_row_kernels();
// Null when the processor has no AVX2.
const RowKernels* avx2_row_kernels();
// Null when the processor lacks any of AVX-512 F, BW, VL and DQ.
const RowKernels* avx512_row_kernels();
// The fastest set this processor runs, chosen once.
const RowKernels& chosen_row_kernels();

}  // namespace kobu::gfx
