// fuzz_run TARGET FILE...: runs files through a target's entry function, one after
// another, as the fuzzer and the replay test do; for reproducing a finding in any build
// (a debugger, the ASan build, a release build). Ends with the first fault.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/target_table.h"

int main(int argc, char** argv) {
  const kobu::fuzz::Target* target = argc > 2 ? kobu::fuzz::find_target(argv[1]) : nullptr;
  if (!target) {
    std::fputs("usage: fuzz_run TARGET FILE...\ntargets:", stderr);
    for (const kobu::fuzz::Target& t : kobu::fuzz::kTargets) std::fprintf(stderr, " %.*s", static_cast<int>(t.name.size()), t.name.data());
    std::fputs("\n", stderr);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fuzz_run: cannot read %s\n", argv[i]);
      return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::fprintf(stderr, "fuzz_run: %s (%zu bytes)\n", argv[i], bytes.size());
    target->entry(bytes.data(), bytes.size());
  }
  return 0;
}
