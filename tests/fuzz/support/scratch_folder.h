#pragma once
// A folder on disk for the targets that need real files (the headless runtime, the path
// look-up): made once per process under $KOBU_TEST_TMP or $TMPDIR (else /tmp), removed
// with everything in it when the process ends normally.
#include <string>

namespace kobu::fuzz {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes a file, making its folders; the disk path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  void make_folder(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace kobu::fuzz
