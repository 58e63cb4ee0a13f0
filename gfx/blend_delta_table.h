#pragma once
// (a × (k − 256)) / 255 for every alpha a and channel difference k − 256: the opaque blend
// looks its steps up here instead of dividing.
#include <cstdint>
#include <memory>

namespace kobu::gfx {

class BlendDeltaTable {
 public:
  static constexpr int kRows = 256;
  static constexpr int kColumns = 512;

  // The row of alpha `a`, indexed by v_c − p_c + 256. Fills the table on first use.
  const std::int32_t* row(std::uint32_t a);
  // Whether the table has been filled: its last entry is then 255.
  bool filled() const { return entries_ && entries_[kRows * kColumns - 1] == 255; }

 private:
  void fill();

  std::unique_ptr<std::int32_t[]> entries_;
};

}  // namespace kobu::gfx
