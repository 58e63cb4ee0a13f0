#include "vm/value.h"

#include <array>

#include "platform/text/text_encoding.h"

namespace kobu::vm {

std::string type_name(ValueType type) {
  // Indexed by code + 1: code -1 has the entry just before code 0.
  static constexpr std::array<std::string_view, 11> kNames = {
      "未使用変数", "型なし（無意味数）", "整数",       "小数",       "文字列", "変数",
      "参照",       "ラベルオフセット",   "定数化文字列", "ラベル差分", "参照",
  };
  const std::int32_t index = static_cast<std::int32_t>(type) + 1;
  if (index < 0 || index >= static_cast<std::int32_t>(kNames.size())) return {};
  return platform::sjis(kNames[static_cast<std::size_t>(index)]);
}

}  // namespace kobu::vm
