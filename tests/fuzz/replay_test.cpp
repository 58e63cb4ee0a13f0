// Every input kept under tests/fuzz/regressions/<target>/ (each one a fault the fuzzers
// found and that is fixed) and every seed under tests/fuzz/seeds/<target>/, run through
// its target's entry function as the fuzzer ran it. A fault comes back as a crash, a
// sanitizer report or a broken promise of the entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/target_table.h"

namespace kobu::fuzz {
namespace {

namespace fs = std::filesystem;

struct Kept {
  std::string target;
  fs::path file;
};

std::vector<Kept> kept_inputs(const fs::path& root) {
  std::vector<Kept> kept;
  if (!fs::is_directory(root)) return kept;
  for (const fs::directory_entry& folder : fs::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path()))
      if (file.is_regular_file()) kept.push_back({folder.path().filename().string(), file.path()});
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.file < b.file; });
  return kept;
}

std::vector<std::uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string test_name(const testing::TestParamInfo<Kept>& info) {
  std::string name = info.param.target + "_" + info.param.file.filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class Regression : public testing::TestWithParam<Kept> {};
class Seed : public testing::TestWithParam<Kept> {};

void replay(const Kept& kept) {
  const Target* target = find_target(kept.target);
  ASSERT_NE(target, nullptr) << "no fuzz target named " << kept.target;
  const std::vector<std::uint8_t> bytes = read_bytes(kept.file);
  EXPECT_EQ(target->entry(bytes.data(), bytes.size()), 0) << kept.file;
}

TEST_P(Regression, RunsWithoutFault) { replay(GetParam()); }
TEST_P(Seed, RunsWithoutFault) { replay(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Kept, Regression, testing::ValuesIn(kept_inputs(KOBU_FUZZ_REGRESSIONS)), test_name);
INSTANTIATE_TEST_SUITE_P(Kept, Seed, testing::ValuesIn(kept_inputs(KOBU_FUZZ_SEEDS)), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regression);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Seed);

TEST(FuzzInputs, EveryFolderNamesATarget) {
  for (const char* root : {KOBU_FUZZ_REGRESSIONS, KOBU_FUZZ_SEEDS}) {
    if (!fs::is_directory(root)) continue;
    for (const fs::directory_entry& folder : fs::directory_iterator(root))
      EXPECT_NE(find_target(folder.path().filename().string()), nullptr) << folder.path();
  }
}

}  // namespace
}  // namespace kobu::fuzz
