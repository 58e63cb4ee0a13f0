// What every tool says about itself: --version, and where the documents its help names are.
#include "tools/common/tool_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/arc/kobu_arc.h"
#include "tools/asm/command_line.h"
#include "tools/img/kobu_img.h"
#include "tools/save/kobu_save.h"

namespace kobu::tools {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Run = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

// The entry points share one signature, so the tests can run each tool in process and catch its
// output in string streams.
struct Tool {
  const char* name;
  Run run;
  std::vector<std::string> documents;  // the ones its help names
};

const Tool kTools[] = {
    {"kobu-asm", assembly::run_kobu_asm, {"assembly.md", "commands.md"}},
    {"kobu-dis", assembly::run_kobu_dis, {"assembly.md"}},
    {"kobu-img", run_kobu_img, {"kobu-img.md", "picture-formats.md"}},
    {"kobu-arc", run_kobu_arc, {"kobu-arc.md", "archive-format.md"}},
    {"kobu-save", run_kobu_save, {"save-files.md"}},
};

TEST(ToolInfo, EveryToolTellsItsVersion) {
  for (const Tool& tool : kTools) {
    std::ostringstream out, err;
    EXPECT_EQ(tool.run({"--version"}, out, err), 0) << tool.name;
    // KOBU_PROJECT_VERSION must be a string literal, since it is joined with its neighbours by
    // literal concatenation before the + applies.
    EXPECT_EQ(out.str(), std::string(tool.name) + " (Kobu Stage Shell) " KOBU_PROJECT_VERSION "\n");
    EXPECT_EQ(err.str(), "") << tool.name;
  }
}

// Run from the build tree, the tools' documents are the source tree's, named by their whole
// path (not "docs/...", which means nothing where the tool is run from).
TEST(ToolInfo, EveryToolsHelpNamesItsDocumentsWhereTheyAre) {
  const fs::path docs = fs::path(KOBU_SOURCE_DIR) / "docs";
  // An ASSERT, since the paths expected below are built on this folder.
  ASSERT_EQ(documentation_folder(), docs);
  for (const Tool& tool : kTools) {
    std::ostringstream out, err;
    EXPECT_EQ(tool.run({"--help"}, out, err), 0) << tool.name;
    for (const std::string& document : tool.documents) {
      EXPECT_TRUE(fs::is_regular_file(docs / document)) << document;
      // The colon before and the line break after pin the whole path to the end of its line, so a
      // shortened or longer path does not match.
      EXPECT_NE(out.str().find(": " + (docs / document).string() + "\n"), std::string::npos)
          << tool.name << " does not name " << document << ":\n"
          << out.str();
    }
    // The full path has a slash before docs/, so these two searches look for relative mentions,
    // after a space or an opening parenthesis.
    EXPECT_EQ(out.str().find(" docs/"), std::string::npos) << tool.name;
    EXPECT_EQ(out.str().find("(docs/"), std::string::npos) << tool.name;
  }
}

// The steps run from the last choice to the first: with neither folder made the configured path
// comes back, making source_docs moves the answer there, and the installed folder then wins
// although source_docs still exists.
TEST(ToolInfo, TheDocumentsAreTheInstalledOnesThenTheSourceTreesThenTheConfiguredFolder) {
  TempDir dir;
  const fs::path program = fs::path(dir.path()) / "stage/opt/kobu/bin/kobu-asm";
  const fs::path bin_to_docs = "../share/doc/KobuStageShell";
  const fs::path source_docs = fs::path(dir.path()) / "tree/docs";
  const fs::path configured = "/usr/local/share/doc/KobuStageShell";
  EXPECT_EQ(documentation_folder(program, bin_to_docs, source_docs, configured), configured);
  fs::create_directories(source_docs);
  EXPECT_EQ(documentation_folder(program, bin_to_docs, source_docs, configured), source_docs);
  EXPECT_EQ(documentation_folder("", bin_to_docs, source_docs, configured), source_docs);
  fs::create_directories(fs::path(dir.path()) / "stage/opt/kobu/share/doc/KobuStageShell");
  // bin_to_docs is taken from the program's folder: opt/kobu/bin with ../share/doc gives
  // opt/kobu/share/doc. Paths compare element by element as written, so the result must come back
  // without the "..".
  EXPECT_EQ(documentation_folder(program, bin_to_docs, source_docs, configured),
            fs::path(dir.path()) / "stage/opt/kobu/share/doc/KobuStageShell");
}

}  // namespace
}  // namespace kobu::tools
