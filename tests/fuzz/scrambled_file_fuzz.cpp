// Scrambled files as the file commands read them: a file that decodes gives contents of 1
// to 2^24 - 1 bytes, and those contents, scrambled again, decode to the same contents; a
// file that does not decode gives none.
//
// A short file may claim up to 2^24 - 1 bytes of contents, of which it names few; scrambling
// and decoding millions of bytes again took seconds under the sanitizers, so the round
// trip is made for contents up to a megabyte (any header is still decoded).
#include <vector>

#include "data/scrambled_encoding.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {
namespace {

constexpr std::size_t kRoundTripLimit = std::size_t{1} << 20;

}  // namespace

int fuzz_scrambled_file(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> contents{1, 2, 3};
  const data::DecodeResult result = data::decode_scrambled({data, size}, contents);
  if (result != data::DecodeResult::Decoded) {
    KOBU_FUZZ_EXPECT(contents.empty());
    return 0;
  }
  KOBU_FUZZ_EXPECT(!contents.empty() && static_cast<std::int64_t>(contents.size()) < data::kScrambledLimit);
  // The header gives the length.
  const std::size_t claimed = static_cast<std::size_t>(data[0] ^ data[3]) | static_cast<std::size_t>(data[1] ^ data[3]) << 8 |
                              static_cast<std::size_t>(data[2] ^ data[3]) << 16;
  KOBU_FUZZ_EXPECT(contents.size() == claimed);
  if (contents.size() > kRoundTripLimit) return 0;
  const std::vector<std::uint8_t> stored = data::encode_scrambled(contents);
  std::vector<std::uint8_t> again;
  KOBU_FUZZ_EXPECT(data::decode_scrambled(stored, again) == data::DecodeResult::Decoded);
  KOBU_FUZZ_EXPECT(again == contents);
  return 0;
}

}  // namespace kobu::fuzz
