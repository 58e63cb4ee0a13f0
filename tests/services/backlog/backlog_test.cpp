#include "services/backlog/backlog.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/virtual_keys.h"

namespace kobu::services::backlog {
namespace {

using platform::BacklogPage;

TEST(BacklogKey, TheStoreNamesItOrF11Stays) {
  using platform::SettingValue;
  EXPECT_EQ(backlog_key(std::nullopt), 0x7A);
  EXPECT_EQ(backlog_key(std::vector<SettingValue>{{"Backlog", "0x76"}}), 0x76);
  EXPECT_EQ(backlog_key(std::vector<SettingValue>{{"FastForward", "0x76"}}), 0x7A);
  EXPECT_EQ(backlog_key(std::vector<SettingValue>{{"backlog", "7"}}), 0x7A);  // below the keys
}

// A page of three lines, so that scrolling shows.
class SmallView final : public platform::BacklogView {
 public:
  std::size_t page_lines() override { return 3; }
  void show(platform::WindowHandle window, const BacklogPage& page) override {
    window_ = window;
    shown_ = page;
  }
  void hide() override { shown_.reset(); }
  std::optional<BacklogPage> shown_;
  platform::WindowHandle window_ = platform::kNoWindow;
};

class BacklogTest : public ::testing::Test {
 protected:
  BacklogTest() : pacing_({}, platform_.clock(), platform_.trace(), 0x77) {}

  std::unique_ptr<Backlog> make(platform::BacklogView& view) {
    return std::make_unique<Backlog>(BacklogHost{view, hold_, platform_.trace(),
                                                 [] { return platform::WindowHandle{7}; }, [] { return 1234; }},
                                     kDefaultBacklogKey);
  }
  static text::TextLine line(const std::string& text) { return {0, 0, text, text}; }
  static BacklogPage page(std::vector<std::string> lines, std::size_t first, std::size_t total) {
    return {std::move(lines), first, total};
  }

  platform::HeadlessPlatform platform_;
  pacing::Pacing pacing_;
  pacing::GameHold hold_{pacing_, platform_.windows()};
};

// Open, the game's clock stands and all input is kept; closed, both come back. Only its
// own key opens it, and it takes no release.
TEST_F(BacklogTest, ItsKeyOpensItAndEscapeOrTheKeyClosesIt) {
  SmallView view;
  std::unique_ptr<Backlog> backlog = make(view);
  backlog->line_read(line("one"));
  EXPECT_FALSE(backlog->take_key(platform::VK_ESCAPE, true, false));
  EXPECT_FALSE(backlog->take_key(kDefaultBacklogKey, true, true));  // a repeat is no press
  EXPECT_FALSE(view.shown_);
  EXPECT_TRUE(backlog->take_key(kDefaultBacklogKey, true, false));
  EXPECT_EQ(view.shown_, page({"one"}, 0, 1));
  EXPECT_EQ(view.window_, platform::WindowHandle{7});
  EXPECT_EQ(platform_.clock().rate(), 0u);
  EXPECT_TRUE(platform_.windows().input_kept());
  EXPECT_FALSE(backlog->take_key(kDefaultBacklogKey, false, false));
  EXPECT_TRUE(backlog->take_key('A', true, false));  // taken, and nothing else
  EXPECT_TRUE(backlog->is_open());
  EXPECT_TRUE(backlog->take_key(platform::VK_ESCAPE, true, false));
  EXPECT_FALSE(backlog->is_open());
  EXPECT_FALSE(view.shown_);
  EXPECT_EQ(platform_.clock().rate(), 1u);
  EXPECT_FALSE(platform_.windows().input_kept());
  backlog->take_key(kDefaultBacklogKey, true, false);
  backlog->take_key(kDefaultBacklogKey, true, false);
  EXPECT_FALSE(backlog->is_open());
  EXPECT_EQ(platform_.trace().lines(),
            (std::vector<std::string>{"[backlog] open at 1234 ms of the game's time",
                                      "[backlog] closed at 1234 ms of the game's time",
                                      "[backlog] open at 1234 ms of the game's time",
                                      "[backlog] closed at 1234 ms of the game's time"}));
}

// Newest at the bottom; each key and the wheel move the page within what is kept.
TEST_F(BacklogTest, KeysAndTheWheelScrollWithinTheLinesKept) {
  SmallView view;
  std::unique_ptr<Backlog> backlog = make(view);
  for (const char* text : {"a", "b", "c", "d", "e", "f", "g", "h"}) backlog->line_read(line(text));
  backlog->take_key(kDefaultBacklogKey, true, false);
  struct Step {
    int key;  // 0: a wheel notch towards older lines, -1: one towards newer
    BacklogPage page;
  };
  const Step kSteps[] = {
      {0, page({"c", "d", "e"}, 2, 8)},          // a notch is three lines
      {platform::VK_UP, page({"b", "c", "d"}, 1, 8)},
      {platform::VK_UP, page({"a", "b", "c"}, 0, 8)},
      {platform::VK_UP, page({"a", "b", "c"}, 0, 8)},  // the first page is as far as it goes
      {platform::VK_DOWN, page({"b", "c", "d"}, 1, 8)},
      {platform::VK_NEXT, page({"e", "f", "g"}, 4, 8)},
      {platform::VK_NEXT, page({"f", "g", "h"}, 5, 8)},
      {platform::VK_PRIOR, page({"c", "d", "e"}, 2, 8)},
      {platform::VK_END, page({"f", "g", "h"}, 5, 8)},
      {-1, page({"f", "g", "h"}, 5, 8)},
      {platform::VK_HOME, page({"a", "b", "c"}, 0, 8)},
  };
  for (const Step& s : kSteps) {
    if (s.key == 0) backlog->wheel(120);
    else if (s.key == -1) backlog->wheel(-120);
    else EXPECT_TRUE(backlog->take_key(s.key, true, false));
    EXPECT_EQ(view.shown_, s.page) << s.key;
  }
  // Held, a key repeats.
  backlog->take_key(platform::VK_DOWN, true, true);
  EXPECT_EQ(view.shown_, page({"b", "c", "d"}, 1, 8));
  // A line read meanwhile keeps a page scrolled back where it is.
  backlog->line_read(line("i"));
  EXPECT_EQ(view.shown_, page({"b", "c", "d"}, 1, 9));
}

// The last 500 lines are kept; the headless view keeps the page of its 20 and traces it.
TEST_F(BacklogTest, TheLast500LinesAreKept) {
  platform::HeadlessBacklogView& view = *platform_.backlog_view();
  std::unique_ptr<Backlog> backlog = make(view);
  for (int i = 0; i < 502; ++i) backlog->line_read(line(std::to_string(i)));
  backlog->take_key(kDefaultBacklogKey, true, false);
  ASSERT_TRUE(view.shown());
  EXPECT_EQ(view.shown()->total, 500u);
  EXPECT_EQ(view.shown()->first, 480u);
  EXPECT_EQ(view.shown()->lines_utf8.front(), "482");
  EXPECT_EQ(view.shown()->lines_utf8.back(), "501");
  backlog->take_key(platform::VK_HOME, true, false);
  EXPECT_EQ(view.shown()->lines_utf8.front(), "2");
  EXPECT_EQ(platform_.trace().lines().back(), "[backlog]   21");
  // Gone while open, it gives the clock back.
  backlog.reset();
  EXPECT_FALSE(view.shown());
  EXPECT_EQ(platform_.clock().rate(), 1u);
}

}  // namespace
}  // namespace kobu::services::backlog
