// The engine's folders are layers that point one way:
//   platform < base < vm, data < gfx < screen < audio < engine < host
#include "tests/layers/include_layers.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

TEST(IncludeLayers, NoFolderOfTheTreeIncludesFromAHigherLayer) {
  const std::vector<UpwardInclude> found = upward_includes(KOBU_SOURCE_DIR);
  for (const UpwardInclude& include : found) ADD_FAILURE() << describe(include);
  EXPECT_TRUE(folders_without_a_layer(KOBU_SOURCE_DIR).empty())
      << "a top-level folder of sources is neither a layer nor outside them: "
      << folders_without_a_layer(KOBU_SOURCE_DIR).front();
}

TEST(IncludeLayers, TheOrderOfTheLayers) {
  const char* kLowToHigh[] = {"platform", "base", "vm", "gfx", "screen", "audio", "engine", "host"};
  for (std::size_t i = 1; i < std::size(kLowToHigh); ++i)
    EXPECT_LT(*layer_of(kLowToHigh[i - 1]), *layer_of(kLowToHigh[i])) << kLowToHigh[i];
  EXPECT_EQ(layer_of("vm"), layer_of("data"));
  EXPECT_FALSE(layer_of("tests"));
}

// A small tree with one upward include among includes that are all allowed: the same
// folder, a lower layer, the other folder of the same layer, a folder outside the layers,
// system headers, and an include in a subfolder of a layer.
TEST(IncludeLayers, AnUpwardIncludeIsNamedWithFileLineAndBothFolders) {
  TempDir tree;
  tree.write("gfx/frame.cpp",
             "#include \"gfx/frame.h\"\n"
             "#include <vector>\n"
             "#include \"base/settings.h\"\n"
             "// #include \"host/program.h\" is only a comment\n"
             "  #  include \"engine/runtime.h\"\n"
             "#include \"tests/support/temp_dir.h\"\n");
  tree.write("vm/machine.h", "#include \"data/resources.h\"\n");
  tree.write("data/resources.h", "#include \"vm/machine.h\"\n");
  tree.write("platform/sdl/window.cpp", "#include \"platform/platform.h\"\n#include \"screen/scene.h\"\n");
  tree.write("host/main.cpp", "#include \"engine/runtime.h\"\n#include \"platform/platform.h\"\n");

  const std::vector<UpwardInclude> found = upward_includes(tree.path());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(describe(found[0]), "gfx/frame.cpp:5: \"engine/runtime.h\" points up, from gfx/ to engine/");
  EXPECT_EQ(describe(found[1]), "platform/sdl/window.cpp:2: \"screen/scene.h\" points up, from platform/ to screen/");
}

TEST(IncludeLayers, AFolderOfSourcesOutsideTheLayersIsNamed) {
  TempDir tree;
  tree.write("gfx/frame.cpp", "\n");
  tree.write("tools/asm/main.cpp", "\n");
  tree.write("docs/notes.md", "\n");
  tree.write("sound/mixer.cpp", "\n");
  EXPECT_EQ(folders_without_a_layer(tree.path()), std::vector<std::string>{"sound"});
}

}  // namespace
}  // namespace kobu::testing
