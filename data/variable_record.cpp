/*
 * Turns script variables into bytes of an open file record and back. Both directions go word by
 * word through put_word and get_word, and both take the number of element records from
 * element_count, so the dimensions at the front decide how much follows. Reading distrusts those
 * dimensions and checks them before it loops; contents that end early still give the elements read
 * so far.
 */
#include "data/variable_record.h"

#include <array>
#include <new>
#include <optional>

namespace kobu::data {
namespace {

bool put_word(FileRecord& record, std::uint32_t v) {
  const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return write_bytes(record, bytes);
}

std::optional<std::uint32_t> get_word(FileRecord& record) {
  // Nothing is consumed when fewer than four bytes are left.
  if (static_cast<std::int64_t>(record.length) - record.position < 4) return std::nullopt;
  const std::span<const std::uint8_t> b = read_bytes(record, 4);
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Type codes and dimensions are stored as unsigned words: 0xFFFFFFFF comes back as -1, the mark of
// an element without a value.
std::int32_t as_signed(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

std::int64_t element_count(std::int32_t dim1, std::int32_t dim2) {
  if (dim1 == 0) return 1;
  if (dim1 > 0) return dim1;
  // Widened before negating, since the lowest 32-bit value has no positive counterpart. Width 3
  // and height 4 are stored as -3 and 4 and give 12; even the extreme dimensions give 2^62, which
  // fits.
  return -static_cast<std::int64_t>(dim1) * dim2;
}

bool has_word_payload(std::int32_t type) { return type == 1 || type == 2 || type == 4 || type == 6 || type == 8; }

bool write_variable_record(FileRecord& record, const StoredVariable& variable) {
  if (!put_word(record, static_cast<std::uint32_t>(variable.dim1))) return false;
  if (variable.dim1 < 0 && !put_word(record, static_cast<std::uint32_t>(variable.dim2))) return false;
  const std::int64_t count = element_count(variable.dim1, variable.dim2);
  // Stands in for elements the variable lacks. Its type is -1, so only the type word is written
  // and the record still has as many entries as its dimensions promise.
  const StoredElement empty;
  for (std::int64_t i = 0; i < count; ++i) {
    const StoredElement& e =
        i < static_cast<std::int64_t>(variable.elements.size()) ? variable.elements[static_cast<std::size_t>(i)] : empty;
    if (!put_word(record, static_cast<std::uint32_t>(e.type))) return false;
    if (has_word_payload(e.type)) {
      if (!put_word(record, e.payload)) return false;
    } else if (e.type == kStringType) {
      if (!put_word(record, static_cast<std::uint32_t>(e.bytes.size()))) return false;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(e.bytes.data());
      if (!write_bytes(record, {bytes, e.bytes.size()})) return false;
    }
  }
  return true;
}

namespace {

LoadedVariable read_record(FileRecord& record, std::int32_t pool_size, std::int64_t max_elements) {
  LoadedVariable loaded;
  StoredVariable& v = loaded.variable;
  const auto truncated = [&loaded] {
    loaded.result = RecordRead::Truncated;
    return loaded;
  };
  const auto corrupt = [&loaded] {
    loaded.result = RecordRead::Corrupt;
    loaded.variable = {};
    return loaded;
  };

  const std::optional<std::uint32_t> d1 = get_word(record);
  if (!d1) return truncated();
  const std::int32_t dim1 = as_signed(*d1);
  // This bounds one-dimensional arrays only; a negative D1 passes here and is judged by the
  // element count below.
  if (dim1 > pool_size) return corrupt();
  std::int32_t dim2 = 0;
  if (dim1 < 0) {
    const std::optional<std::uint32_t> d2 = get_word(record);
    if (!d2) return truncated();
    dim2 = as_signed(*d2);
  }
  const std::int64_t count = element_count(dim1, dim2);
  // Checked before the loop, so that damaged dimensions cannot drive it through billions of
  // rounds. A height of 0 passes and gives a variable with no elements.
  if (count < 0 || count > max_elements) return corrupt();
  // Set only after the checks: contents that end within the dimensions leave both at 0, a scalar
  // without elements.
  v.dim1 = dim1;
  v.dim2 = dim2;

  for (std::int64_t i = 0; i < count; ++i) {
    const std::optional<std::uint32_t> type = get_word(record);
    if (!type) return truncated();
    StoredElement e;
    e.type = as_signed(*type);
    if (has_word_payload(e.type)) {
      const std::optional<std::uint32_t> payload = get_word(record);
      // The element is not added yet, so one whose payload is cut off is dropped whole.
      if (!payload) return truncated();
      e.payload = *payload;
    } else if (e.type == kStringType) {
      const std::optional<std::uint32_t> size = get_word(record);
      if (!size || as_signed(*size) < 0) return truncated();
      const std::span<const std::uint8_t> bytes = read_bytes(record, as_signed(*size));
      e.bytes.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      // Added before the length check, unlike the other types: with a byte count of 10 and 6 bytes
      // left, the string keeps those 6 and the result is Truncated.
      v.elements.push_back(std::move(e));
      if (bytes.size() < *size) return truncated();
      continue;
    }
    v.elements.push_back(std::move(e));
  }
  return loaded;
}

}  // namespace

LoadedVariable read_variable_record(FileRecord& record, std::int32_t pool_size, std::int64_t max_elements) {
  try {
    return read_record(record, pool_size, max_elements);
  } catch (const std::bad_alloc&) {
    // Strings as long as the file cannot all be held: nothing is kept.
    return {RecordRead::Truncated, {}};
  }
}

}  // namespace kobu::data
