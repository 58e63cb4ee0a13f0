#pragma once
// Screenshots against the pictures checked in under tests/golden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace kobu::testing {

// A screenshot against its picture under tests/golden; with KOBU_UPDATE_GOLDEN=1 in the
// environment it becomes that picture instead (look at it before checking it in).
inline void expect_golden(const std::string& shot, const std::string& golden) {
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/" + golden;
  if (std::getenv("KOBU_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden_path, std::ios::binary) << shot;
    return;
  }
  EXPECT_TRUE(shot == read_file(golden_path)) << "differs from " << golden_path;
}

}  // namespace kobu::testing
