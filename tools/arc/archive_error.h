#pragma once
#include <stdexcept>

namespace kobu::tools {

// A missing, unreadable or corrupt input of the archive tool, with a message for the user.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kobu::tools
