#include "platform/text/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kobu::platform {
namespace {

constexpr char32_t kNoChar = 0xFFFFFFFF;
constexpr char32_t kReplacementChar = 0xFFFD;
// No CP932 code has 0xFF as lead byte, so this can never be a real code.
constexpr std::uint16_t kNoCode = 0xFFFF;

// 0x81-0x9F are leads 0-30, 0xE0-0xFC leads 31-59.
constexpr std::size_t kLeadCount = 60;
constexpr std::size_t lead_index(unsigned char lead) {
  return lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
}

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to +
                               "; the C library's gconv modules are needed for game text");
    }
  }
  ~IconvHandle() { iconv_close(cd_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  // Converts `in` completely or not at all; the returned size is 0 on any failure
  // (invalid, incomplete, or a substitution iconv counted as irreversible).
  std::size_t convert(const unsigned char* in, std::size_t in_size, unsigned char* out,
                      std::size_t out_size) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // each probe starts from the initial state
    char* in_ptr = const_cast<char*>(reinterpret_cast<const char*>(in));
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t in_left = in_size;
    std::size_t out_left = out_size;
    const std::size_t result = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    if (result != 0 || in_left != 0) return 0;
    return out_size - out_left;
  }

 private:
  iconv_t cd_;
};

struct Tables {
  std::array<char32_t, 256> single{};
  std::vector<char32_t> pair;          // kLeadCount * 256, indexed by lead_index and trail
  std::vector<std::uint16_t> encode;   // BMP code point -> CP932 code
  std::vector<std::pair<char32_t, std::uint16_t>> encode_astral;  // sorted; normally empty
};

char32_t decode_probe(IconvHandle& cd, const unsigned char* bytes, std::size_t size) {
  unsigned char out[8];
  if (cd.convert(bytes, size, out, sizeof out) != 4) return kNoChar;
  return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 |
         char32_t{out[3]} << 24;
}

std::uint16_t encode_probe(IconvHandle& cd, char32_t cp) {
  const unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                               static_cast<unsigned char>(cp >> 16),
                               static_cast<unsigned char>(cp >> 24)};
  unsigned char out[8];
  const std::size_t n = cd.convert(in, sizeof in, out, sizeof out);
  if (n == 1 && !is_cp932_lead_byte(out[0])) return out[0];
  if (n == 2 && is_cp932_lead_byte(out[0]) && is_cp932_trail_byte(out[1])) {
    return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
  }
  return kNoCode;
}

Tables build_tables() {
  IconvHandle decoder("UTF-32LE", "CP932");
  IconvHandle encoder("CP932", "UTF-32LE");
  Tables t;

  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    t.single[b] = is_cp932_lead_byte(byte) ? kNoChar : decode_probe(decoder, &byte, 1);
  }

  t.pair.assign(kLeadCount * 256, kNoChar);
  std::vector<char32_t> astral;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                      static_cast<unsigned char>(trail)};
      const char32_t cp = decode_probe(decoder, bytes, 2);
      t.pair[lead_index(bytes[0]) * 256 + trail] = cp;
      if (cp != kNoChar && cp > 0xFFFF) astral.push_back(cp);
    }
  }

  // Encoding asks iconv for every BMP code point rather than inverting the decode table:
  // where several codes decode to one character (NEC and IBM duplicates) this picks the
  // code the converter prefers, and it keeps the converter's one-way spellings.
  t.encode.assign(0x10000, kNoCode);
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    t.encode[cp] = encode_probe(encoder, cp);
  }
  std::sort(astral.begin(), astral.end());
  astral.erase(std::unique(astral.begin(), astral.end()), astral.end());
  for (char32_t cp : astral) {
    const std::uint16_t code = encode_probe(encoder, cp);
    if (code != kNoCode) t.encode_astral.emplace_back(cp, code);
  }
  return t;
}

const Tables& tables() {
  static const Tables t = build_tables();
  return t;
}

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
    if (b < lo || b > hi) return {0, k, false};
    lo = 0x80;
    hi = 0xBF;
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
  out.reserve(cp932.size() + cp932.size() / 2);
  for (std::size_t i = 0; i < cp932.size();) {
    const unsigned char b = static_cast<unsigned char>(cp932[i]);
    char32_t cp = kNoChar;
    if (!is_cp932_lead_byte(b)) {
      cp = t.single[b];
      i += 1;
    } else if (i + 1 < cp932.size() &&
               is_cp932_trail_byte(static_cast<unsigned char>(cp932[i + 1]))) {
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
  encode_utf8(utf8, out, &replacement);
  return out;
}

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
