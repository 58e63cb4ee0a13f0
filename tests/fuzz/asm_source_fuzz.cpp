// Assembly sources through kobu-asm's reader, as the file main.s of a folder that also holds
// two files to include; what assembles must survive a disassembly round trip.
#include "tests/fuzz/support/round_trip.h"
#include "tests/fuzz/support/scratch_folder.h"

namespace kobu::fuzz {
namespace {

struct SourceFolder {
  ScratchFolder folder{"asm_source"};
  SourceFolder() {
    folder.write("names.s", ".var score 12\n.var lives\n.include \"counter.s\"\n");
    folder.write("counter.s", ".var counter 40\n");
    folder.write("self.s", ".include \"self.s\"\n");
  }
};

}  // namespace

int fuzz_asm_source(const std::uint8_t* data, std::size_t size) {
  static const SourceFolder sources;
  const std::string_view text = as_text(data, size);
  // An include may name any file; device and process files would read forever or differ
  // from run to run, and tell nothing about the reader.
  for (const std::string_view special : {"/dev", "/proc", "/sys"})
    if (text.find(special) != std::string_view::npos) return 0;
  const tools::assembly::AssemblyResult result = tools::assembly::assemble_source(text, sources.folder / "main.s");
  KOBU_FUZZ_EXPECT(result.ok() || result.image.empty());
  if (result.ok()) check_round_trip(result.image);
  return 0;
}

}  // namespace kobu::fuzz
