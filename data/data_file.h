#pragma once
// An open file of the platform layer, closed when the handle goes.
#include <cstdio>
#include <memory>

namespace kobu::data {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// Empty (false) when nothing could be opened.
using DataFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace kobu::data
