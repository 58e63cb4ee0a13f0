/*
 * Makes a uniquely named folder, fills it on request and deletes the whole tree on destruction.
 */
#include "tests/fuzz/support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace kobu::fuzz {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& name) {
  const char* root = std::getenv("KOBU_TEST_TMP");
  if (!root || !*root) root = std::getenv("TMPDIR");
  if (!root || !*root) root = "/tmp";
  fs::create_directories(root);
  std::string pattern = std::string(root) + "/kobu-fuzz-" + name + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a scratch folder under " + std::string(root));
  path_ = buffer.data();
}

ScratchFolder::~ScratchFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& relative, const std::string& bytes) const {
  // An absolute path here would replace the scratch folder instead of extending it.
  const fs::path p = fs::path(path_) / fs::path(relative);
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, before the caller gets the path.
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

void ScratchFolder::make_folder(const std::string& relative) const {
  fs::create_directories(fs::path(path_) / fs::path(relative));
}

}  // namespace kobu::fuzz
