// A file's contents read as the records of script variables, one after another as a
// script's loads read them:
//   u32       the value pool's size (the largest first dimension a record may give), at
//             most the largest pool
//   the rest  the contents
// Every read stays inside the contents and moves on; a record read whole writes back to
// exactly the bytes it was read from; a corrupt one keeps nothing.
#include <algorithm>

#include "data/file_record.h"
#include "data/variable_record.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/input_reader.h"
#include "vm/limits.h"

namespace kobu::fuzz {
namespace {

void check_written_back(const data::StoredVariable& variable, std::span<const std::uint8_t> read) {
  data::FileRecord copy;
  KOBU_FUZZ_EXPECT(data::write_variable_record(copy, variable));
  const std::span<const std::uint8_t> written = copy.contents();
  KOBU_FUZZ_EXPECT(std::equal(written.begin(), written.end(), read.begin(), read.end()));
}

}  // namespace

int fuzz_variable_record(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const auto pool_size = static_cast<std::int32_t>(std::min<std::uint32_t>(in.u32(), vm::kMaxPoolSize));
  data::FileRecord record;
  if (!data::assign_contents(record, in.rest())) return 0;
  const std::span<const std::uint8_t> contents = record.contents();
  while (record.position < record.length) {
    const std::int32_t from = record.position;
    const data::LoadedVariable loaded = data::read_variable_record(record, pool_size, vm::kMaxArrayElements);
    KOBU_FUZZ_EXPECT(record.position >= from && record.position <= record.length);
    const data::StoredVariable& v = loaded.variable;
    const std::int64_t count = data::element_count(v.dim1, v.dim2);
    switch (loaded.result) {
      case data::RecordRead::Complete:
        KOBU_FUZZ_EXPECT(v.dim1 <= pool_size && count >= 0 && count <= vm::kMaxArrayElements);
        KOBU_FUZZ_EXPECT(static_cast<std::int64_t>(v.elements.size()) == count);
        check_written_back(v, contents.subspan(static_cast<std::size_t>(from),
                                               static_cast<std::size_t>(record.position - from)));
        break;
      case data::RecordRead::Corrupt:
        KOBU_FUZZ_EXPECT(v == data::StoredVariable{});
        KOBU_FUZZ_EXPECT(record.position > from);
        break;
      case data::RecordRead::Truncated:
        KOBU_FUZZ_EXPECT(static_cast<std::int64_t>(v.elements.size()) <= count);
        return 0;
    }
  }
  return 0;
}

}  // namespace kobu::fuzz
