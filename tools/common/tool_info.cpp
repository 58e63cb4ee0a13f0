/*
 * Gives the tools their version line and finds their documentation: beside the installed program
 * first, then in the source tree, then at the configured path.
 */
#include "tools/common/tool_info.h"

#include <system_error>

namespace kobu::tools {
namespace fs = std::filesystem;

std::string tool_version_text(std::string_view tool) {
  return std::string(tool) + " (Kobu Stage Shell) " + KOBU_VERSION + "\n";
}

fs::path documentation_folder(const fs::path& program, const fs::path& bin_to_docs, const fs::path& source_docs,
                              const fs::path& configured_docs) {
  std::error_code ec;
  if (!program.empty()) {
    // Resolved as text: /opt/bin/tool with ../docs gives /opt/docs.
    const fs::path installed = (program.parent_path() / bin_to_docs).lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
  }
  if (fs::is_directory(source_docs, ec)) return source_docs;
  // Returned without a check, so the folder may not exist.
  return configured_docs;
}

fs::path documentation_folder() {
  std::error_code ec;
  // The program's own file, whatever name or link it was started by.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, an empty path skips the installed place.
  return documentation_folder(ec ? fs::path() : program, KOBU_BIN_TO_DOCS, KOBU_SOURCE_DOCS, KOBU_CONFIGURED_DOCS);
}

std::string document_path(std::string_view name) { return (documentation_folder() / name).string(); }

}  // namespace kobu::tools
