/*
 * Gives each object a folder of its own, writes test files below it and deletes the whole tree at
 * the end; the read helper takes a path from anywhere on the disk.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kobu::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("KOBU_TEST_TMP");
  fs::path root = base ? fs::path(base) : fs::temp_directory_path();
  fs::create_directories(root);
  // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
  std::string pattern = (root / "kobu-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed under " + root.string());
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, remove_all reports a failure instead of throwing from the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(path_) / fs::path(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

std::string read_file(const std::string& disk_path) {
  std::ifstream in(fs::path(disk_path), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kobu::testing
