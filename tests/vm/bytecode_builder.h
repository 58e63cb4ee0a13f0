#pragma once
// Object-file images written by hand in tests: instructions in their shortest forms,
// labels patched once bound, string constant records placed where the test asks.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kobu::vm::testing {

class Bytecode {
 public:
  struct Label {
    int id;
  };

  Label label() {
    bound_.push_back(-1);
    return {static_cast<int>(bound_.size()) - 1};
  }
  // The label stands for the current offset.
  Bytecode& bind(Label l) {
    bound_[static_cast<std::size_t>(l.id)] = static_cast<std::int32_t>(code_.size());
    return *this;
  }
  std::int32_t offset() const { return static_cast<std::int32_t>(code_.size()); }

  // 0xD0-0xD4 for 0-4, else 0x20 (one byte), 0x10 (two bytes) or 0x00 (four bytes).
  Bytecode& push_int(std::int32_t n) {
    if (n >= 0 && n <= 4) return byte(0xD0 + n);
    if (n >= 0 && n <= 0xFF) return byte(0x20).byte(n);
    if (n >= 0 && n <= 0xFFFF) return byte(0x10).u16(static_cast<std::uint16_t>(n));
    return byte(0x00).u32(static_cast<std::uint32_t>(n));
  }
  Bytecode& push_real(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return byte(0x01).u32(bits);
  }
  Bytecode& push_void() { return byte(0x08); }
  // 0x27, 0x17 or 0x07 by the id's size.
  Bytecode& push_var(std::int32_t id) {
    if (id >= 0 && id <= 0xFF) return byte(0x27).byte(id);
    if (id >= 0 && id <= 0xFFFF) return byte(0x17).u16(static_cast<std::uint16_t>(id));
    return byte(0x07).u32(static_cast<std::uint32_t>(id));
  }
  // Labels always use the four-byte forms so that they can be patched.
  Bytecode& push_label(Label l) { return byte(0x03).patch(l); }
  Bytecode& push_label_offset(std::int32_t offset) { return byte(0x03).u32(static_cast<std::uint32_t>(offset)); }
  Bytecode& call_sub(Label l) { return byte(0x06).patch(l); }
  Bytecode& call_sub_offset(std::int32_t offset) { return byte(0x06).u32(static_cast<std::uint32_t>(offset)); }
  // 0x25, 0x15 or 0x05 by the number's size.
  Bytecode& call_command(std::int32_t n) {
    if (n >= 0 && n <= 0xFF) return byte(0x25).byte(n);
    if (n >= 0 && n <= 0xFFFF) return byte(0x15).u16(static_cast<std::uint16_t>(n));
    return byte(0x05).u32(static_cast<std::uint32_t>(n));
  }
  // Operator by opcode (0x80-0xBF).
  Bytecode& op(int opcode) { return byte(opcode); }
  Bytecode& end_statement() { return byte(0x95); }
  Bytecode& assign() { return byte(0x97); }

  // A string-constant push (0x02, four-byte offset) of a record placed by `record`.
  Bytecode& push_string(Label record) { return byte(0x02).patch(record); }
  // A string-constant push of `text`, whose record place_texts() writes later.
  Bytecode& push_text(std::string text) {
    const Label rec = label();
    texts_.emplace_back(rec, std::move(text));
    return push_string(rec);
  }
  // Writes here the records of every push_text so far.
  Bytecode& place_texts() {
    for (const auto& [rec, text] : texts_) bind(rec).record(text);
    texts_.clear();
    return *this;
  }
  // A string constant record: 16-bit length, then the bytes.
  Bytecode& record(std::string_view text) {
    u16(static_cast<std::uint16_t>(text.size()));
    for (const char c : text) byte(static_cast<unsigned char>(c));
    return *this;
  }
  // `x = n;` for a scalar variable.
  Bytecode& set(std::int32_t id, std::int32_t n) { return push_var(id).push_int(n).assign(); }

  Bytecode& byte(int b) {
    code_.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  Bytecode& u16(std::uint16_t v) { return byte(v & 0xFF).byte(v >> 8); }
  Bytecode& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }

  // The image with every label reference filled in.
  std::vector<std::uint8_t> image() const {
    std::vector<std::uint8_t> out = code_;
    for (const auto& [at, id] : patches_) {
      const auto v = static_cast<std::uint32_t>(bound_[static_cast<std::size_t>(id)]);
      for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return out;
  }

 private:
  Bytecode& patch(Label l) {
    patches_.push_back({static_cast<std::int32_t>(code_.size()), l.id});
    return u32(0);
  }

  std::vector<std::uint8_t> code_;
  std::vector<std::int32_t> bound_;
  std::vector<std::pair<std::int32_t, int>> patches_;
  std::vector<std::pair<Label, std::string>> texts_;
};

}  // namespace kobu::vm::testing
