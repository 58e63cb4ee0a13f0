// Scrambled files as the file commands read them: a file that decodes gives contents of 1
// to 2^24 - 1 bytes, and those contents, scrambled again, decode to the same contents; a
// file that does not decode gives none.
#include <vector>

#include "data/scrambled_encoding.h"
#include "tests/fuzz/fuzz_entry.h"

namespace kobu::fuzz {

int fuzz_scrambled_file(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> contents{1, 2, 3};
  const data::DecodeResult result = data::decode_scrambled({data, size}, contents);
  if (result != data::DecodeResult::Decoded) {
    KOBU_FUZZ_EXPECT(contents.empty());
    return 0;
  }
  KOBU_FUZZ_EXPECT(!contents.empty() && static_cast<std::int64_t>(contents.size()) < data::kScrambledLimit);
  const std::vector<std::uint8_t> stored = data::encode_scrambled(contents);
  std::vector<std::uint8_t> again;
  KOBU_FUZZ_EXPECT(data::decode_scrambled(stored, again) == data::DecodeResult::Decoded);
  KOBU_FUZZ_EXPECT(again == contents);
  return 0;
}

}  // namespace kobu::fuzz
