// Engine paths (CP932, either separator) resolved against a small folder tree on disk whose
// names differ in letter case and script, and the file calls made with them.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_file_system.h"
#include "platform/text/text_encoding.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/scratch_folder.h"

namespace kobu::fuzz {
namespace {

struct FolderTree {
  ScratchFolder folder{"engine_path"};
  std::string base = folder / "game";
  FolderTree() {
    for (const char* name : {"game/OBJ/Tarnwick.o", "game/obj/other.o", "game/Save/a.txt", "game/save/B.TXT",
                             "game/日本語/ファイル.BMP", "game/ｶﾀｶﾅ/ｱ.txt", "game/ＦＵＬＬ/ｆｕｌｌ.txt",
                             "game/café/menu.txt", "game/bgm.at2", "game/BGM.nme"})
      folder.write(name, "x");
    // A link to its own folder: names through it go round without end on disk.
    ::symlink(".", (base + "/loop").c_str());
  }
};

// Refuses what leaves the tree: absolute paths, paths with a drive and more ".." than the
// components before them (the same split as the resolver's: a 0x5C trail byte belongs to
// its character).
bool stays_inside(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  int depth = 0;
  std::string part;
  auto end_part = [&] {
    if (part == "..") --depth;
    else if (!part.empty() && part != ".") ++depth;
    part.clear();
    return depth >= 0;
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (platform::is_cp932_lead_byte(b) && i + 1 < path.size()) {
      part += path[i];
      part += path[++i];
    } else if (b == '\\' || b == '/') {
      if (!end_part()) return false;
    } else {
      part += path[i];
    }
  }
  return end_part();
}

}  // namespace

int fuzz_engine_path(const std::uint8_t* data, std::size_t size) {
  static const FolderTree tree;
  const std::string_view path = as_text(data, size);
  // The reverse direction takes any bytes: a disk name that is not UTF-8 has no engine path.
  static platform::PosixFileSystem files(tree.folder / "appdata");
  (void)files.engine_path(tree.base + "/" + std::string(path));
  if (!stays_inside(path)) return 0;

  const std::string resolved = platform::resolve_engine_path(path, tree.base);
  KOBU_FUZZ_EXPECT(resolved.compare(0, tree.base.size(), tree.base) == 0);
  files.set_current_directory(files.engine_path(tree.base).value());
  const std::uint32_t attributes = files.file_attributes(path);
  if (std::FILE* f = files.open_file(path, "rb")) {
    KOBU_FUZZ_EXPECT(attributes != platform::INVALID_FILE_ATTRIBUTES);
    std::fclose(f);
  }
  files.list_directory(path);
  files.native_path(path);
  return 0;
}

}  // namespace kobu::fuzz
