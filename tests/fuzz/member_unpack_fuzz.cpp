// The packed stream of an archive member, unpacked on its own.
//   u16 n    the unpacked size the entry claims (a small one, so that short streams end
//            both short and over)
//   the rest the stored bytes
#include <memory>

#include "data/archive_format.h"
#include "data/packed_stream.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/input_reader.h"

namespace kobu::fuzz {

int fuzz_member_unpack(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const std::size_t claimed = in.u16();
  const std::span<const std::uint8_t> packed = in.rest();
  // The exact sizes, so that the sanitizers see a byte read or written past either end.
  const auto stream = std::make_unique<std::uint8_t[]>(packed.size());
  std::copy(packed.begin(), packed.end(), stream.get());
  const auto output = std::make_unique<std::uint8_t[]>(claimed);
  const data::UnpackResult result = data::unpack_member(stream.get(), packed.size(), output.get(), claimed);
  KOBU_FUZZ_EXPECT(result.produced <= claimed);
  KOBU_FUZZ_EXPECT(result.error != data::UnpackError::None || result.produced == claimed);
  KOBU_FUZZ_EXPECT(result.produced <= data::max_unpacked_size(packed.size()));
  return 0;
}

}  // namespace kobu::fuzz
