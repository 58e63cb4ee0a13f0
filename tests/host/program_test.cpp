#include "host/program.h"

#include <gtest/gtest.h>

#include "platform/text/text_encoding.h"

namespace kobu::host {
namespace {

using platform::sjis;

TEST(ScriptFailureLine, NamesTheScriptThePositionTheCommandAndTheMessage) {
  struct Case {
    base::ScriptFailure failure;
    std::string line;
  };
  const Case kCases[] = {
      {{"goto", sjis("ラベルがありません"), 12, 345, "tarnwick"},
       "the script tarnwick stopped with an error at code position 345 (line 12) in goto: ラベルがありません"},
      // No line number was set; the box's two lines become one.
      {{"fload", sjis("壊れたデータを読み込もうとしました\n読み込みを中断します"), -1, 8, sjis("セーブ")},
       "the script セーブ stopped with an error at code position 8 in fload: "
       "壊れたデータを読み込もうとしました 読み込みを中断します"},
  };
  for (const Case& c : kCases) EXPECT_EQ(script_failure_line(c.failure), c.line);
}

}  // namespace
}  // namespace kobu::host
