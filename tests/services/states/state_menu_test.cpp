// The menu of slots as the player drives it: its key opens it over a standing game, keys
// and the pointer choose a slot and say what to do, and what was chosen waits for the
// caller once the menu has closed.
#include "services/states/state_menu.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/virtual_keys.h"

namespace kobu::services::states {
namespace {

using platform::StateMenuHit;
using Kind = SlotName::Kind;

// Answers a pointer at x as the slot x, at y 1 as the save button, y 2 load, y 3 close.
class GridView final : public platform::StateMenuView {
 public:
  void show(platform::WindowHandle window, const platform::StateMenuPage& page) override {
    window_ = window;
    shown_ = page;
  }
  void hide() override { shown_.reset(); }
  StateMenuHit hit(platform::Point p) override {
    switch (p.y) {
      case 0: return {StateMenuHit::Kind::Slot, static_cast<std::size_t>(p.x)};
      case 1: return {StateMenuHit::Kind::Save, 0};
      case 2: return {StateMenuHit::Kind::Load, 0};
      case 3: return {StateMenuHit::Kind::Close, 0};
      default: return {};
    }
  }
  std::optional<platform::StateMenuPage> shown_;
  platform::WindowHandle window_ = platform::kNoWindow;
};

class StateMenuTest : public ::testing::Test {
 protected:
  StateMenuTest() : pacing_({}, platform_.clock(), platform_.trace(), 0x77) {
    // Slot 2 and the first automatic slot hold states; every slot as describe_slot makes it.
    for (const SlotName& name : menu_slot_names()) {
      platform::StateMenuSlot slot;
      slot.name_utf8 = slot_shown_name(name);
      slot.savable = name.kind != Kind::Auto;
      slot.filled = slot.usable = name == SlotName{Kind::Menu, 2} || name == SlotName{Kind::Auto, 1};
      slots_.push_back(slot);
    }
  }
  std::unique_ptr<StateMenu> make() {
    return std::make_unique<StateMenu>(StateMenuHost{view_, hold_, platform_.trace(),
                                                     [] { return platform::WindowHandle{7}; },
                                                     [this] {
                                                       ++reads_;
                                                       return slots_;
                                                     }},
                                       kDefaultStateMenuKey);
  }
  std::size_t selected() const { return view_.shown_ ? view_.shown_->selected : 999; }
  void press(StateMenu& menu, int key) { EXPECT_TRUE(menu.take_key(key, true, false)) << key; }

  platform::HeadlessPlatform platform_;
  pacing::Pacing pacing_;
  pacing::GameHold hold_{pacing_, platform_.windows()};
  GridView view_;
  std::vector<platform::StateMenuSlot> slots_;
  int reads_ = 0;
};

TEST(StateMenuKey, TheStoreNamesItOrF7Stays) {
  using platform::SettingValue;
  EXPECT_EQ(state_menu_key(std::nullopt), 0x76);
  EXPECT_EQ(state_menu_key(std::vector<SettingValue>{{"StateMenu", "0x75"}}), 0x75);
  EXPECT_EQ(state_menu_key(std::vector<SettingValue>{{"Backlog", "0x75"}}), 0x76);
}

// Open, the game's clock stands, all input is the menu's and the slots are read afresh;
// Escape or the key closes it, and both come back.
TEST_F(StateMenuTest, ItsKeyOpensItOverAStandingGameAndEscapeOrTheKeyClosesIt) {
  std::unique_ptr<StateMenu> menu = make();
  EXPECT_FALSE(menu->take_key(platform::VK_ESCAPE, true, false));
  EXPECT_FALSE(menu->take_key(kDefaultStateMenuKey, true, true));  // a repeat is no press
  press(*menu, kDefaultStateMenuKey);
  ASSERT_TRUE(view_.shown_);
  EXPECT_EQ(view_.shown_->slots, slots_);
  EXPECT_EQ(view_.window_, platform::WindowHandle{7});
  EXPECT_EQ(platform_.clock().rate(), 0u);
  EXPECT_TRUE(platform_.windows().input_kept());
  EXPECT_FALSE(menu->take_key(kDefaultStateMenuKey, false, false));  // releases are never taken
  press(*menu, 'A');
  EXPECT_TRUE(menu->is_open());
  press(*menu, platform::VK_ESCAPE);
  EXPECT_FALSE(menu->is_open());
  EXPECT_FALSE(view_.shown_);
  EXPECT_EQ(platform_.clock().rate(), 1u);
  EXPECT_FALSE(platform_.windows().input_kept());
  press(*menu, kDefaultStateMenuKey);
  press(*menu, kDefaultStateMenuKey);
  EXPECT_FALSE(menu->is_open());
  EXPECT_EQ(reads_, 2);
  EXPECT_EQ(menu->take_request(), std::nullopt);
}

// Up and Down go through the list, Left and Right a column of seven, the number keys to
// the ten; nothing goes past the ends.
TEST_F(StateMenuTest, TheKeysChooseASlot) {
  std::unique_ptr<StateMenu> menu = make();
  press(*menu, kDefaultStateMenuKey);
  struct Step {
    int key;
    std::size_t selected;
  };
  const Step steps[] = {{platform::VK_UP, 0},    {platform::VK_DOWN, 1},  {platform::VK_RIGHT, 8},
                        {platform::VK_RIGHT, 8}, {platform::VK_END, 13},  {platform::VK_DOWN, 13},
                        {platform::VK_LEFT, 6},  {platform::VK_HOME, 0},  {platform::VK_LEFT, 0},
                        {'5', 4},                {'0', 9},                {'1', 0}};
  for (const Step& s : steps) {
    press(*menu, s.key);
    EXPECT_EQ(selected(), s.selected) << s.key;
  }
}

// Enter loads a state that can be loaded and S saves where the player may save; the menu
// closes with the choice, which is handed over once.
TEST_F(StateMenuTest, EnterLoadsAndSSavesWhereThatCanBeDone) {
  std::unique_ptr<StateMenu> menu = make();
  press(*menu, kDefaultStateMenuKey);
  press(*menu, platform::VK_RETURN);  // slot 1 is empty
  EXPECT_TRUE(menu->is_open());
  press(*menu, '2');
  press(*menu, platform::VK_RETURN);
  EXPECT_FALSE(menu->is_open());
  EXPECT_EQ(menu->take_request(), (StateRequest{false, {Kind::Menu, 2}}));
  EXPECT_EQ(menu->take_request(), std::nullopt);

  press(*menu, kDefaultStateMenuKey);
  EXPECT_EQ(selected(), 1u);  // where it was
  press(*menu, platform::VK_END);
  press(*menu, 'S');  // the automatic slots are the runtime's
  EXPECT_TRUE(menu->is_open());
  press(*menu, platform::VK_LEFT);  // slot 7
  press(*menu, 'S');  // an empty slot takes a save
  EXPECT_FALSE(menu->is_open());
  EXPECT_EQ(menu->take_request(), (StateRequest{true, {Kind::Menu, 7}}));
}

// A click on a slot chooses it; the buttons save, load and close.
TEST_F(StateMenuTest, ThePointerChoosesASlotAndPressesTheButtons) {
  std::unique_ptr<StateMenu> menu = make();
  menu->click({5, 0});  // closed: nothing
  EXPECT_FALSE(view_.shown_);
  press(*menu, kDefaultStateMenuKey);
  menu->click({11, 0});
  EXPECT_EQ(selected(), 11u);
  menu->click({0, 1});  // no saving in an automatic slot
  EXPECT_TRUE(menu->is_open());
  menu->click({0, 9});  // nothing there
  EXPECT_TRUE(menu->is_open());
  menu->click({0, 2});
  EXPECT_EQ(menu->take_request(), (StateRequest{false, {Kind::Auto, 1}}));
  press(*menu, kDefaultStateMenuKey);
  menu->click({10, 0});
  menu->click({0, 1});
  EXPECT_EQ(menu->take_request(), (StateRequest{true, {Kind::Quick, 1}}));
  press(*menu, kDefaultStateMenuKey);
  menu->click({0, 3});
  EXPECT_FALSE(menu->is_open());
  EXPECT_EQ(menu->take_request(), std::nullopt);
}

}  // namespace
}  // namespace kobu::services::states
