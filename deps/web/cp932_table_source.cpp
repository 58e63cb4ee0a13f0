// Writes the code page 932 tables of this machine's converter (glibc's iconv) as C++ source,
// which the web build compiles in: its C library has no CP932 converter, and the tables must
// be the desktop's, byte for byte. Usage: cp932_table_source OUTPUT
#include <cstdio>
#include <exception>

#include "platform/text/cp932_tables.h"

namespace {

template <class T>
void write_array(std::FILE* out, const char* declaration, const T* values, std::size_t count) {
  std::fprintf(out, "%s = {", declaration);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out, "%s0x%X,", i % 16 == 0 ? "\n" : "", static_cast<unsigned>(values[i]));
  }
  std::fprintf(out, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp932_table_source OUTPUT\n");
    return 2;
  }
  kobu::platform::cp932::Tables t;
  try {
    t = kobu::platform::cp932::tables_from_iconv();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cp932_table_source: %s\n", e.what());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by deps/web/cp932_table_source from glibc's CP932 converter.\n");
  write_array(out, "const char32_t kSingle[256]", t.single.data(), t.single.size());
  write_array(out, "const char32_t kPair[kLeadCount * 256]", t.pair.data(), t.pair.size());
  write_array(out, "const std::uint16_t kEncode[0x10000]", t.encode.data(), t.encode.size());
  std::fprintf(out, "const std::pair<char32_t, std::uint16_t> kEncodeAstral[] = {\n");
  for (const auto& [cp, code] : t.encode_astral) std::fprintf(out, "{0x%X, 0x%X},\n", static_cast<unsigned>(cp), code);
  std::fprintf(out, "{kNoChar, kNoCode}};  // the end\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
