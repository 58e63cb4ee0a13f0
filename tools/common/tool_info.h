#pragma once
// What every tool says about itself: its version, and the folder its documents are in.
#include <filesystem>
#include <string>
#include <string_view>

namespace kobu::tools {

// "kobu-asm (Kobu Stage Shell) 0.1\n"
std::string tool_version_text(std::string_view tool);

// The documents' folder for the program at `program`: the installed documentation folder
// when `bin_to_docs`, seen from the program's folder, is one (an installed program, under
// any prefix or staging folder); else `source_docs`, the documents of the source tree a
// program run from its build tree was built from, when that folder is there; else
// `configured_docs`, where the build's configuration would install them.
std::filesystem::path documentation_folder(const std::filesystem::path& program,
                                           const std::filesystem::path& bin_to_docs,
                                           const std::filesystem::path& source_docs,
                                           const std::filesystem::path& configured_docs);

// The same for the running program, with this build's layout.
std::filesystem::path documentation_folder();

// The path of the document NAME ("assembly.md") in documentation_folder().
std::string document_path(std::string_view name);

}  // namespace kobu::tools
