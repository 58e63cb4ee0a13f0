/*
 * Checks how a parameter text is split into arguments, how an address is told from a file name,
 * and what request comes out when both are put together. The splitter and the address test run
 * over tables of texts and expected results. Opening runs on a headless platform that keeps a list
 * of its requests, so the test compares that list as a whole after the calls.
 */
#include "data/shell_launch.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::data {
namespace {

using platform::sjis;
using Args = std::vector<std::string>;

TEST(ShellParameters, SplitTheWayAProgramOfTheGamesSystemDoes) {
  struct Case {
    std::string text;
    Args arguments;
  };
  const Case kCases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a b", {"a", "b"}},
      {"  a   b  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"\"\"", {""}},
      {"a\\\"b", {"a\"b"}},            // 2n + 1 backslashes: a literal quote
      {"\"a\\\\\" b", {"a\\", "b"}},   // 2n backslashes: n of them, and the quote acts
      {"a\\\\b", {"a\\\\b"}},          // no quote after them: kept as they are
      {"C:\\Games\\x.txt", {"C:\\Games\\x.txt"}},
      {"; rm -rf / $(touch x) `y` | z", {";", "rm", "-rf", "/", "$(touch", "x)", "`y`", "|", "z"}},
      // ソ ends in 0x5C: that byte is no backslash, so the quote after it opens quoting.
      {sjis("ソ\"x y\""), {sjis("ソx y")}},
  };
  for (const Case& c : kCases) EXPECT_EQ(split_parameters(c.text), c.arguments) << platform::cp932_to_utf8(c.text);
}

TEST(ShellOpen, GameFilesGoByTheirDiskPathAddressesAsTheyAre) {
  testing::TempDir dir;
  // Stored in mixed case but asked for as manual\index.html: the request must carry the name as
  // the disk spells it.
  dir.write("game/Manual/Index.HTML", "<html>");
  platform::HeadlessPlatform p;
  const std::string game = p.files().engine_path(dir / "game").value();
  EXPECT_TRUE(shell_open(p, game, "manual\\index.html", ""));
  EXPECT_TRUE(shell_open(p, game, "https://example.org/?a=1&b=$(x)", sjis("\"表 示\" -v")));
  // A file that is not there gives false and leaves no request, hence two expected entries for
  // three calls.
  EXPECT_FALSE(shell_open(p, game, "manual\\missing.html", ""));
  using Request = platform::HeadlessSystemServices::ShellRequest;
  const std::vector<Request> expected = {
      {dir / "game/Manual/Index.HTML", {}},
      {"https://example.org/?a=1&b=$(x)", {"表 示", "-v"}},
  };
  EXPECT_EQ(p.system().shell_requests(), expected);
}

TEST(ShellOpen, AddressesHaveASchemeOfTwoOrMoreCharacters) {
  struct Case {
    const char* file;
    bool address;
  };
  // The length rule keeps drive letters out: c:x has a one-letter scheme, while x-y.z:rest passes.
  // A leading digit or a space inside the scheme also rules an address out.
  const Case kCases[] = {
      {"https://example.org/", true}, {"mailto:a@example.org", true}, {"svn+ssh://host/x", true},
      {"x-y.z:rest", true},           {"C:\\Games\\x.txt", false},   {"c:x", false},
      {"manual\\index.html", false},  {"1http://x", false},          {"ht tp://x", false},
      {":x", false},                  {"", false},                   {"readme:txt", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(is_address(c.file), c.address) << c.file;
}

}  // namespace
}  // namespace kobu::data
