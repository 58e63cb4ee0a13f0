#pragma once
// File contents as readable text: each variable record with its dimensions and every
// element's type and value, strings in UTF-8 beside their bytes.
#include <cstdint>
#include <ostream>
#include <span>

namespace kobu::tools {

// Writes the records of `contents` one after another from its start. Bytes that are no
// record (raw bytes a script wrote, or a record cut short) are shown as they are.
void dump_records(std::span<const std::uint8_t> contents, std::ostream& out);

}  // namespace kobu::tools
