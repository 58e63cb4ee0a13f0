/*
 * Fills the decode and encode tables by putting single bytes, byte pairs and code points one at a
 * time through two iconv descriptors, one for each direction. A probe that fails is no error: it
 * leaves kNoChar or kNoCode in its slot, and only a converter that cannot be opened throws here.
 * Decoding has to run first, because the pairs that decode above 0xFFFF are the list of characters
 * the encoding pass then asks about beyond the BMP.
 */
#include "platform/text/cp932_tables.h"

#include <iconv.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/text/text_encoding.h"

namespace kobu::platform::cp932 {
namespace {

class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // iconv_open reports failure as -1, not null. Throwing from the constructor means the
    // destructor never runs, so iconv_close is not handed that value.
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
    // An error returns -1 and a substitution a positive count, so one test for nonzero catches
    // both.
    if (result != 0 || in_left != 0) return 0;
    return out_size - out_left;
  }

 private:
  iconv_t cd_;
};

char32_t decode_probe(IconvHandle& cd, const unsigned char* bytes, std::size_t size) {
  unsigned char out[8];
  // Exactly one UTF-32 unit is accepted. Naming the byte order (UTF-32LE) keeps iconv from writing
  // a byte order mark, which would add four bytes.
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
  // A lone lead byte is refused, since a reader would join it to the byte after it.
  if (n == 1 && !is_cp932_lead_byte(out[0])) return out[0];
  if (n == 2 && is_cp932_lead_byte(out[0]) && is_cp932_trail_byte(out[1])) {
    return static_cast<std::uint16_t>(out[0] << 8 | out[1]);
  }
  return kNoCode;
}

}  // namespace

Tables tables_from_iconv() {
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
    // Must come before lead_index, which has no row for 0xA0-0xDF: 0xA0 would wrap to an index far
    // outside the table.
    if (!is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (!is_cp932_trail_byte(static_cast<unsigned char>(trail))) continue;
      const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                      static_cast<unsigned char>(trail)};
      const char32_t cp = decode_probe(decoder, bytes, 2);
      // For 0x82 0xA0 the row is 1 and the slot 1 * 256 + 160 = 416, which receives U+3042.
      t.pair[lead_index(bytes[0]) * 256 + trail] = cp;
      if (cp != kNoChar && cp > 0xFFFF) astral.push_back(cp);
    }
  }

  // Encoding asks iconv for every BMP code point rather than inverting the decode table:
  // where several codes decode to one character (NEC and IBM duplicates) this picks the
  // code the converter prefers, and it keeps the converter's one-way spellings.
  t.encode.assign(0x10000, kNoCode);
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    // Surrogates are not characters, so their slots stay kNoCode.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    t.encode[cp] = encode_probe(encoder, cp);
  }
  std::sort(astral.begin(), astral.end());
  // unique drops only neighbouring duplicates, so it relies on the sort, which also gives
  // encode_astral its order.
  astral.erase(std::unique(astral.begin(), astral.end()), astral.end());
  for (char32_t cp : astral) {
    const std::uint16_t code = encode_probe(encoder, cp);
    if (code != kNoCode) t.encode_astral.emplace_back(cp, code);
  }
  return t;
}

}  // namespace kobu::platform::cp932
