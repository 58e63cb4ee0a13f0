// The engine's folders are layers that point one way:
//   platform < base < vm, data < gfx < screen < audio < engine < services < host
// and platform/ holds its interfaces at its root, the shared implementations in rooms below
// it and the two platforms, headless/ and sdl/, that assemble them.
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
  const char* kLowToHigh[] = {"platform", "base", "vm", "gfx", "screen", "audio", "engine", "services", "host"};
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

TEST(PlatformRooms, NoIncludeOfTheTreeCrossesTheRoomsOfPlatform) {
  for (const std::string& breach : platform_room_breaches(KOBU_SOURCE_DIR)) ADD_FAILURE() << breach;
}

// One include breaking each rule, among includes that are all allowed: an interface
// including an interface, a room including the interfaces and another room, a platform
// including rooms, the layers above including rooms, and the platform choice including
// both platforms.
TEST(PlatformRooms, EachBreachIsNamedWithFileLineAndRule) {
  TempDir tree;
  tree.write("platform/sound.h", "#include \"platform/mix_source.h\"\n#include \"platform/sound/mixer.h\"\n");
  tree.write("platform/sound/mixer.cpp",
             "#include \"platform/sound.h\"\n#include \"platform/text/encoding.h\"\n"
             "#include \"platform/headless/clock.h\"\n");
  tree.write("platform/headless/sound.cpp",
             "#include \"platform/sound/mixer.h\"\n#include \"platform/headless/clock.h\"\n"
             "#include \"platform/sdl/sdl_sound.h\"\n");
  tree.write("platform/sdl/sdl_sound.cpp", "#include \"platform/sound/mixer.h\"\n");
  tree.write("audio/channel.cpp", "#include \"platform/sound/mixer.h\"\n#include \"platform/sdl/sdl_sound.h\"\n");
  tree.write("host/main.cpp", "#include \"platform/headless/platform.h\"\n#include \"platform/sdl/platform.h\"\n");
  tree.write("host/program.cpp", "#include \"platform/platform.h\"\n#include \"platform/headless/platform.h\"\n");
  tree.write("tests/platform/sound_test.cpp", "#include \"platform/headless/platform.h\"\n");

  EXPECT_EQ(
      platform_room_breaches(tree.path()),
      (std::vector<std::string>{
          "audio/channel.cpp:2: \"platform/sdl/sdl_sound.h\" is the sdl platform's own, included by audio/ (only "
          "host/main.cpp chooses the platform)",
          "host/program.cpp:2: \"platform/headless/platform.h\" is the headless platform's own, included by host/ "
          "(only host/main.cpp chooses the platform)",
          "platform/headless/sound.cpp:3: \"platform/sdl/sdl_sound.h\" is the sdl platform's own, included by the "
          "headless platform",
          "platform/sound.h:2: \"platform/sound/mixer.h\" is from the room sound/, included by an interface at "
          "platform/'s root",
          "platform/sound/mixer.cpp:3: \"platform/headless/clock.h\" is the headless platform's own, included by the "
          "shared room sound/",
      }));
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
