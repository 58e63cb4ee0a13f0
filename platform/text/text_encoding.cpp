/*
 * Converts text between CP932 and UTF-8 through one shared set of tables, and folds ASCII case in
 * CP932 text. Decoding takes one or two bytes at a time, looks up their code point and appends it
 * as UTF-8. Both encoders run the same loop, which reads UTF-8 strictly, looks up each code point
 * and either stops or substitutes when that fails.
 */
#include "platform/text/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/text/cp932_tables.h"

namespace kobu::platform {
namespace {

using cp932::kNoChar;
using cp932::kNoCode;
using cp932::lead_index;
using cp932::Tables;
constexpr char32_t kReplacementChar = 0xFFFD;

// The function-local static is built by the first caller while other threads wait. If building
// throws, it stays unbuilt and the next call tries again.
const Tables& tables() {
#if KOBU_CP932_BUILT_IN
  static const Tables t = cp932::built_in_tables();
#else
  static const Tables t = cp932::tables_from_iconv();
#endif
  return t;
}

// Code points below 0x10000 index the table directly. The rest are found by binary search, so
// encode_astral must stay sorted by code point.
std::uint16_t encode_code_point(const Tables& t, char32_t cp) {
  if (cp < 0x10000) return t.encode[cp];
  const auto it = std::lower_bound(
      t.encode_astral.begin(), t.encode_astral.end(), cp,
      [](const std::pair<char32_t, std::uint16_t>& e, char32_t c) { return e.first < c; });
  return it != t.encode_astral.end() && it->first == cp ? it->second : kNoCode;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

struct Utf8Step {
  char32_t cp;
  std::size_t length;  // on failure: the maximal ill-formed piece, at least one byte
  bool ok;
};

// Strict UTF-8: the second-byte ranges exclude overlong forms, surrogates and code
// points above U+10FFFF.
Utf8Step next_utf8(std::string_view s, std::size_t i) {
  const unsigned char b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return {0, k, false};
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    // The offending byte is left out of the length, so the caller reads it afresh: E3 81 41 fails
    // with length 2 and the 'A' survives.
    if (b < lo || b > hi) return {0, k, false};
    // The narrowed range applies to the second byte only; later ones may be anything from 0x80 to
    // 0xBF.
    lo = 0x80;
    hi = 0xBF;
    // Each byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
    cp = cp << 6 | (b & 0x3F);
  }
  return {cp, need + 1, true};
}

// Without a replacement the conversion stops at the first failure and returns false.
bool encode_utf8(std::string_view utf8, std::string& out, const char* replacement) {
  const Tables& t = tables();
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step step = next_utf8(utf8, i);
    i += step.length;
    // Malformed UTF-8 and a character without a code share one failure path from here.
    const std::uint16_t code = step.ok ? encode_code_point(t, step.cp) : kNoCode;
    if (code == kNoCode) {
      if (replacement == nullptr) return false;
      out += *replacement;
    } else if (code > 0xFF) {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      out += static_cast<char>(code);
    }
  }
  return true;
}

}  // namespace

std::string cp932_to_utf8(std::string_view cp932) {
  const Tables& t = tables();
  std::string out;
  // Only a first guess: a two-byte kana becomes three bytes, but half-width katakana grow from one
  // to three.
  out.reserve(cp932.size() + cp932.size() / 2);
  for (std::size_t i = 0; i < cp932.size();) {
    const unsigned char b = static_cast<unsigned char>(cp932[i]);
    char32_t cp = kNoChar;
    if (!is_cp932_lead_byte(b)) {
      cp = t.single[b];
      i += 1;
    } else if (i + 1 < cp932.size() &&
               is_cp932_trail_byte(static_cast<unsigned char>(cp932[i + 1]))) {
      // Each lead byte has a row of 256 entries, indexed by the raw trail byte.
      cp = t.pair[lead_index(b) * 256 + static_cast<unsigned char>(cp932[i + 1])];
      i += 2;
    } else {
      i += 1;
    }
    append_utf8(out, cp == kNoChar ? kReplacementChar : cp);
  }
  return out;
}

std::optional<std::string> utf8_to_cp932(std::string_view utf8) {
  std::string out;
  if (!encode_utf8(utf8, out, nullptr)) return std::nullopt;
  return out;
}

std::string utf8_to_cp932_lossy(std::string_view utf8, char replacement) {
  std::string out;
  // The result can be ignored, since with a replacement the loop never stops early.
  encode_utf8(utf8, out, &replacement);
  return out;
}

// Folding keeps the length, so it works in place on the copy. The pair 83 41 passes unchanged
// although 0x41 alone is 'A'.
std::string cp932_fold_case(std::string_view cp932) {
  std::string out(cp932);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (is_cp932_lead_byte(b)) {
      // Same framing as decoding: only a real trail byte belongs to the character.
      if (i + 1 < out.size() && is_cp932_trail_byte(static_cast<unsigned char>(out[i + 1]))) ++i;
    } else if (b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace kobu::platform
