#pragma once
#include <string>

namespace kobu::testing {

// A fresh, empty folder for one test, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes a file (creating its folders) and returns its disk path.
  std::string write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

// The whole content of a file, or an empty string when it cannot be read.
std::string read_file(const std::string& disk_path);

}  // namespace kobu::testing
