// The launcher, the font selection and the message boxes of the SDL platform, worked
// through its dialog driver: under Xvfb on X11, and in the dummy run on SDL's offscreen
// driver (the dummy driver itself answers from the preset, which the last tests check).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

using sdl::DialogFrame;
using sdl::DialogInput;
using sdl::DialogItem;
using sdl::DialogItemView;

// Sets an environment variable for one scope, putting it back after.
class ScopedEnv {
 public:
  // Keeps the pointer, not a copy, so the name must outlive the object; the tests pass string
  // literals.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has replaced the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // The optional tells a variable that was unset from one that was set but empty: the first is
    // removed again, the second gets its empty value back.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, possibly after another scope had changed
  // the variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An unset variable reads as an empty string, since building a std::string from a null pointer is
// undefined.
std::string video_driver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr ? driver : "";
}

// A user's actions, one step a frame. Every frame the dialog draws is kept.
class Script {
 public:
  using Step = std::function<DialogInput(const DialogFrame&)>;

  // Moves onto the control, presses and releases the button.
  Script& click(DialogItem kind, int id) {
    // One click is three steps and so takes three frames: the pointer arrives with the button up,
    // then the button goes down, then up again. Tests that pick a frame by number count on this,
    // so that after(3) is the first frame drawn with the result of an opening click.
    for (const bool down : {false, true, false}) {
      // Captured by value, as the step runs long after click() has returned. The control is looked
      // up in the frame being answered, so the pointer follows the layout as it is then drawn.
      steps_.push_back([=](const DialogFrame& frame) {
        const DialogItemView* item = frame.find(kind, id);
        // A missing control fails the test and asks the dialog to close, so that run_launcher()
        // and the other blocking calls can still return.
        if (item == nullptr) {
          ADD_FAILURE() << "no control " << id << " on frame " << frame.number;
          return give_up();
        }
        DialogInput in;
        // The centre of the control, in the same coordinates as the items of the frame: a control
        // at x 16 and 104 wide is hit at 68.
        in.x = item->x + item->width / 2;
        in.y = item->y + item->height / 2;
        in.button_down = down;
        return in;
      });
    }
    return *this;
  }
  Script& key(sdl::DialogKey key) {
    steps_.push_back([key](const DialogFrame&) {
      DialogInput in;
      in.key = key;
      return in;
    });
    return *this;
  }
  Script& close() {
    steps_.push_back([](const DialogFrame&) {
      DialogInput in;
      in.close = true;
      return in;
    });
    return *this;
  }
  // Anything else a user or the desktop does, before the next frame.
  Script& then(const std::function<void(const DialogFrame&)>& act) {
    // The callback is stored and runs later, inside the dialog call, so whatever it captures by
    // reference must still exist then. The empty input it answers with lets the dialog go on to
    // its next frame.
    steps_.push_back([act](const DialogFrame& frame) {
      act(frame);
      return DialogInput{};
    });
    return *this;
  }
  // The next frame's pixels are read back.
  Script& capture() {
    // The answer to frame n asks for the pixels of frame n + 1. With capture() as the first step
    // they are in frames().at(1), and frames().at(0) was drawn without the request.
    steps_.push_back([](const DialogFrame&) {
      DialogInput in;
      in.capture = true;
      return in;
    });
    return *this;
  }

  // The returned function holds a pointer to this script, so the script must stay in place for as
  // long as a dialog may call it. Steps can still be added after the driver has been installed,
  // because they are read from the queue on each call.
  sdl::DialogDriver driver() {
    return [this](const DialogFrame& frame) {
      // Stored before the step is taken, so frames_[n] is the picture that step n answered, and
      // also the result of the n steps before it.
      frames_.push_back(frame);
      if (steps_.empty()) {
        ADD_FAILURE() << "the dialog was still open after the last step";
        // Closing, then Enter: some boxes cannot be closed.
        DialogInput in = give_up();
        // The first call past the end only closes; from the second on Enter is added. A Yes/No box
        // ignores closing but takes Enter as Yes, so the call ends and the test fails instead of
        // hanging.
        if (gave_up_++ > 0) in.key = sdl::DialogKey::Enter;
        return in;
      }
      // The step is copied out because pop_front() destroys the element that a reference would
      // point to.
      const Step step = steps_.front();
      steps_.pop_front();
      return step(frame);
    };
  }

  const std::vector<DialogFrame>& frames() const { return frames_; }
  // Whether every step was taken: a dialog that ends early leaves some.
  bool done() const { return steps_.empty(); }
  // The first frame drawn after `steps` steps, or the last one.
  const DialogFrame& after(std::size_t steps) const { return frames_.at(std::min(steps, frames_.size() - 1)); }

 private:
  static DialogInput give_up() {
    DialogInput in;
    in.close = true;
    return in;
  }

  std::deque<Step> steps_;
  std::vector<DialogFrame> frames_;
  // Counts the calls that came after the last step, for the fallback in driver().
  int gave_up_ = 0;
};

// Gives every test a platform whose dialogs are answered by script_, and an owner window class
// that records its messages. The order of the fields matters: they are destroyed in reverse, so
// platform_ goes before script_, which its dialog driver points to, and before offscreen_, which
// then restores the environment.
class SdlDialogsTest : public ::testing::Test {
 protected:
  // The video driver has to be switched before the platform is made. When an assertion here fails,
  // gtest does not run the test body, so the tests can use platform_ without checking it.
  void SetUp() override {
    // SDL's dummy driver draws nothing: the dummy run draws the dialogs offscreen.
    if (video_driver() == "dummy") offscreen_ = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "offscreen");
    PlatformOptions options;
    // Both directories lie under the test's temporary directory, apart from the folders of the
    // user who runs the tests.
    options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
    options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
    platform_ = make_sdl_platform(options);
    ASSERT_NE(platform_, nullptr) << "no video driver; run through ctest, which provides one";
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script_.driver()));
    WindowClass window_class;
    window_class.name = kOwnerClass;
    // Each message is noted by number and then passed on to the default procedure, so the owner
    // behaves like an ordinary window while owner_got() can tell what reached it.
    window_class.procedure = [this](const Message& m) {
      owner_messages_.push_back(m.message);
      return platform_->windows().default_window_procedure(m);
    };
    ASSERT_TRUE(platform_->windows().register_class(window_class));
  }

  // A shown window for dialogs to belong to, its client area at x, y.
  WindowHandle make_owner(int x = 200, int y = 150, int width = 640, int height = 480) {
    // Works only after SetUp has registered the class.
    WindowParams params;
    params.class_name = kOwnerClass;
    params.title = "owner";
    params.style = WS_VISIBLE;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    const WindowHandle owner = platform_->windows().create_window(params);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_NE(owner, kNoWindow);
    return owner;
  }

  // The count runs from SetUp on and takes in every owner of the test. To count over a shorter
  // time, take it before and after and subtract.
  std::size_t owner_got(std::uint32_t message) const {
    return static_cast<std::size_t>(std::count(owner_messages_.begin(), owner_messages_.end(), message));
  }

  // The caption is always the same, and one test compares the frame title with it. Text goes in
  // through sjis(), while the frames give it back in UTF-8, equal to the plain literal.
  int box(std::string_view text, std::uint32_t type, WindowHandle owner = kNoWindow) {
    return platform_->dialogs().message_box(owner, sjis(text), sjis("確認"), type);
  }

  static LauncherModel launcher_model() {
    // The radios cover the three states the tests need: 1003 can be chosen but is not checked,
    // 1004 is checked at the start, and 1005 is disabled. The hidden check 1014 is not touched by
    // any script, so its state must come back in the result as it was set.
    LauncherModel m;
    m.dialog = 106;
    m.caption = sjis("ゲーム設定");
    m.picture.resource = 135;
    m.picture.width = 64;
    m.picture.height = 32;
    // Four flat quarters, so that a read-back pixel can be told apart.
    for (int y = 0; y < 32; ++y) {
      // Filled row by row from the top, 64 x 32 pixels. The left half changes colour at row 16 and
      // the right half keeps one colour, so three sample points are enough to catch a picture that
      // is flipped or shifted by a half.
      for (int x = 0; x < 64; ++x)
        m.picture.pixels.push_back(x < 32 ? (y < 16 ? 0xFFC02020u : 0xFF20C020u) : 0xFF2020C0u);
    }
    m.display_group = sjis("表示設定");
    m.radios = {{1003, sjis("DirectXを使用しない")},
                {1004, sjis("DirectDrawを使用する"), true, true},
                {1005, sjis("Direct3Dを使用する(推奨)"), false}};
    m.start_button = {1, sjis("ゲーム開始")};
    m.end_button = {2, sjis("終了する")};
    m.hidden_checks = {{1014, sjis("MMXを使用する"), true, true}};
    return m;
  }

  FontDialogModel font_model() {
    // The faces are addressed by their position in the list, 0 to 2, both in `selected` and as the
    // id of a ListEntry. The third face has no font file, which the label checks rely on. The
    // owner is left unset, and tests that need one fill it in.
    FontDialogModel m;
    m.dialog = 111;
    m.caption = sjis("フォント選択");
    m.list_id = 1009;
    m.faces = {sjis("ＭＳ ゴシック"), sjis("ＭＳ 明朝"), sjis("どこにもない書体")};
    m.selected = 0;
    m.label = {1011, sjis("下のフォントから選んでください")};
    m.label_font = {16, 8};
    m.ok_button = {1, sjis("これで決定")};
    m.cancel_button = {2, sjis("元に戻そう")};
    return m;
  }

  // Both faces must lead to a font file. Tests that measure or compare drawn text ask this first
  // and skip themselves if it is false, because their numbers hold for these fonts alone.
  bool has_ipa_fonts() {
    Fonts& fonts = platform_->fonts();
    return fonts.font_file_for_face(sjis("ＭＳ ゴシック")) && fonts.font_file_for_face(sjis("ＭＳ 明朝"));
  }

  static constexpr const char* kOwnerClass = "KobuDialogOwner";
  std::unique_ptr<ScopedEnv> offscreen_;
  Script script_;
  std::unique_ptr<Platform> platform_;
  std::vector<std::uint32_t> owner_messages_;
};

TEST_F(SdlDialogsTest, LauncherShowsTheModel) {
  // Three steps, all on the start button, so nothing but the model itself decides which radio
  // comes back.
  script_.click(DialogItem::Button, 1);
  const LauncherResult result = platform_->dialogs().run_launcher(launcher_model());
  EXPECT_EQ(result.button, 1);
  EXPECT_EQ(result.checked_radio, 1004);
  ASSERT_EQ(result.checks.size(), 1u);
  EXPECT_TRUE(result.checked(1014));

  // The first frame is drawn before any input and so shows the model unchanged.
  const DialogFrame& frame = script_.frames().at(0);
  EXPECT_EQ(frame.title, "ゲーム設定");
  const DialogItemView* picture = frame.find(DialogItem::Picture, 135);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 64);
  EXPECT_EQ(picture->height, 32);
  // The model gives the group a text but no id; the frame lists it under 0.
  const DialogItemView* group = frame.find(DialogItem::Group, 0);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text, "表示設定");
  struct Expected {
    int id;
    const char* text;
    bool enabled, checked;
  };
  for (const Expected& e : {Expected{1003, "DirectXを使用しない", true, false},
                            Expected{1004, "DirectDrawを使用する", true, true},
                            Expected{1005, "Direct3Dを使用する(推奨)", false, false}}) {
    const DialogItemView* radio = frame.find(DialogItem::Radio, e.id);
    ASSERT_NE(radio, nullptr) << e.id;
    EXPECT_EQ(radio->text, e.text);
    EXPECT_EQ(radio->enabled, e.enabled) << e.id;
    EXPECT_EQ(radio->checked, e.checked) << e.id;
  }
  ASSERT_NE(frame.find(DialogItem::Button, 1), nullptr);
  EXPECT_EQ(frame.find(DialogItem::Button, 1)->text, "ゲーム開始");
  ASSERT_NE(frame.find(DialogItem::Button, 2), nullptr);
  EXPECT_EQ(frame.find(DialogItem::Button, 2)->text, "終了する");
  // Everything lies inside the window.
  for (const DialogItemView& item : frame.items) {
    EXPECT_GE(item.x, 0) << item.text;
    EXPECT_GE(item.y, 0) << item.text;
    EXPECT_LE(item.x + item.width, frame.width) << item.text;
    EXPECT_LE(item.y + item.height, frame.height) << item.text;
  }
}

TEST_F(SdlDialogsTest, LauncherRadioButtonsAnswerTheirClicksExceptTheDisabledOne) {
  // The click on 1005 comes after the one on 1003, so a disabled radio that took the check would
  // show up in the result. As it must not, 1003 stays checked.
  script_.click(DialogItem::Radio, 1003).click(DialogItem::Radio, 1005).click(DialogItem::Button, 1);
  const LauncherResult result = platform_->dialogs().run_launcher(launcher_model());
  EXPECT_EQ(result.button, 1);
  EXPECT_EQ(result.checked_radio, 1003);
  EXPECT_TRUE(script_.after(3).find(DialogItem::Radio, 1003)->checked);
  EXPECT_FALSE(script_.after(3).find(DialogItem::Radio, 1004)->checked);
}

TEST_F(SdlDialogsTest, LauncherEndsWithTheEndButtonClosingAndEscapeAndStartsWithEnter) {
  struct Case {
    const char* what;
    std::function<void(Script&)> act;
    int button;
  };
  // In the last case a radio is clicked before Enter, which shows that Enter still starts the game
  // when the last control used was not the start button.
  const Case kCases[] = {
      {"end button", [](Script& s) { s.click(DialogItem::Button, 2); }, 2},
      {"close", [](Script& s) { s.close(); }, 2},
      {"escape", [](Script& s) { s.key(sdl::DialogKey::Escape); }, 2},
      {"enter", [](Script& s) { s.click(DialogItem::Radio, 1003).key(sdl::DialogKey::Enter); }, 1},
  };
  for (const Case& c : kCases) {
    // A new script for each case keeps the steps and frames apart. It has to be installed before
    // the dialog runs, as the driver of the pass before refers to a script that is gone.
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
    c.act(script);
    const LauncherResult result = platform_->dialogs().run_launcher(launcher_model());
    EXPECT_EQ(result.button, c.button) << c.what;
  }
}

// The arrow keys move the check through the group as in a Windows dialog: Down and Right to
// the next button, Up and Left to the one before, round from the last to the first, past
// the disabled one (1005).
TEST_F(SdlDialogsTest, LauncherCheckFollowsTheArrowKeys) {
  using sdl::DialogKey;
  struct Step {
    DialogKey key;
    int checked;
  };
  // The model starts on 1004. The first Down would reach 1005, which is disabled, so it goes on
  // round to 1003. The second Up leaves 1003 backwards, passes 1005 again and lands on 1004. Right
  // and Left then repeat both moves with the other pair of keys.
  const Step kSteps[] = {{DialogKey::Down, 1003}, {DialogKey::Down, 1004}, {DialogKey::Up, 1003},
                         {DialogKey::Up, 1004},   {DialogKey::Right, 1003}, {DialogKey::Left, 1004},
                         {DialogKey::Left, 1003}};
  for (const Step& step : kSteps) script_.key(step.key);
  script_.key(DialogKey::Enter);
  const LauncherResult result = platform_->dialogs().run_launcher(launcher_model());
  EXPECT_EQ(result.button, 1);
  EXPECT_EQ(result.checked_radio, 1003);
  // Frame 0 was drawn before any key, so the effect of key i is on frame i + 1. The last one
  // checked is the frame that Enter answers, which is why Enter needs no row of its own.
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    for (const int radio : {1003, 1004, 1005}) {
      const DialogItemView* item = script_.after(i + 1).find(DialogItem::Radio, radio);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->checked, radio == kSteps[i].checked) << "after key " << i << ", radio " << radio;
    }
  }
}

TEST_F(SdlDialogsTest, LauncherDrawsThePicture) {
  script_.capture().click(DialogItem::Button, 2);
  platform_->dialogs().run_launcher(launcher_model());
  const DialogFrame& frame = script_.frames().at(1);
  // One value a pixel and no padding between rows, which is what makes y * width + x the right
  // index below.
  ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  const DialogItemView* picture = frame.find(DialogItem::Picture, 135);
  ASSERT_NE(picture, nullptr);
  const auto at = [&](float dx, float dy) {
    // The offsets are counted from the picture's own corner, so the test does not depend on where
    // the launcher places it. The mask drops the top byte and leaves the colour.
    const int x = static_cast<int>(picture->x + dx), y = static_cast<int>(picture->y + dy);
    return frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFFu;
  };
  // The middle of the upper left, of the lower left and of the right half, well away from the
  // edges, where scaling or rounding could mix colours.
  EXPECT_EQ(at(16, 8), 0xC02020u);
  EXPECT_EQ(at(16, 24), 0x20C020u);
  EXPECT_EQ(at(48, 16), 0x2020C0u);
}

TEST_F(SdlDialogsTest, FontDialogDrawsTheLabelInTheHighlightedFace) {
  if (!has_ipa_fonts()) GTEST_SKIP() << "the IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho) are not installed";
  const WindowHandle owner = make_owner();

  FontDialogModel model = font_model();
  model.owner = owner;
  // The frame numbers used below follow from these steps. The capture is step 0, so frame 1 has
  // pixels in the first face. The click is steps 1 to 3 and the second capture step 4, so frame 5
  // has pixels in the second face. The next click is steps 5 to 7, so frame 8 shows the third.
  // Adding or moving a step shifts all of them.
  script_.capture()
      .click(DialogItem::ListEntry, 1)
      .capture()
      .click(DialogItem::ListEntry, 2)
      .click(DialogItem::ListEntry, 1)
      .click(DialogItem::Button, 1);
  const FontDialogResult result = platform_->dialogs().font_dialog(model);
  EXPECT_EQ(result.button, 1);
  EXPECT_EQ(result.selected, 1);

  const DialogFrame& first = script_.frames().at(0);
  EXPECT_EQ(first.title, "フォント選択");
  ASSERT_NE(first.find(DialogItem::List, 1009), nullptr);
  for (int i = 0; i < 3; ++i) {
    const DialogItemView* entry = first.find(DialogItem::ListEntry, i);
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->text, cp932_to_utf8(model.faces[static_cast<std::size_t>(i)]));
    EXPECT_EQ(entry->checked, i == 0) << i;
  }
  EXPECT_EQ(first.find(DialogItem::Button, 1)->text, "これで決定");
  EXPECT_EQ(first.find(DialogItem::Button, 2)->text, "元に戻そう");

  // The label in the gothic face, then in the mincho face, then (a face without a file) in
  // the dialog's own font.
  const DialogFrame& gothic = script_.frames().at(1);
  const DialogFrame& mincho = script_.frames().at(5);
  const DialogFrame& unknown = script_.frames().at(8);
  for (const auto& [frame, font] : {std::pair{&gothic, "ＭＳ ゴシック"}, {&mincho, "ＭＳ 明朝"}, {&unknown, ""}}) {
    const DialogItemView* label = frame->find(DialogItem::Label, 1011);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "下のフォントから選んでください");
    EXPECT_EQ(label->font, font) << frame->number;
    // One pixel more than the label font's 16, so a fallback font that is taller than the chosen
    // face is caught.
    EXPECT_LE(label->height, 17.0f);
  }
  EXPECT_TRUE(mincho.find(DialogItem::ListEntry, 1)->checked);
  EXPECT_FALSE(mincho.find(DialogItem::ListEntry, 0)->checked);

  // The two faces really draw the label differently.
  ASSERT_FALSE(gothic.pixels.empty());
  ASSERT_FALSE(mincho.pixels.empty());
  // The rectangle and the row length come from the first frame and are used for both, which holds
  // as long as the dialog keeps its size and the label its place when the face changes.
  const DialogItemView* label = gothic.find(DialogItem::Label, 1011);
  std::size_t inked_gothic = 0, differing = 0;
  for (int y = static_cast<int>(label->y); y < static_cast<int>(label->y + label->height); ++y) {
    for (int x = static_cast<int>(label->x); x < static_cast<int>(label->x + label->width); ++x) {
      const auto i = static_cast<std::size_t>(y * gothic.width + x);
      // A low byte under half counts as ink: the label is dark on a light ground.
      if ((gothic.pixels[i] & 0xFF) < 0x80) ++inked_gothic;
      if (gothic.pixels[i] != mincho.pixels[i]) ++differing;
    }
  }
  // The first count shows that a label was drawn at all, the second that changing the face changed
  // it. The limits are far below a full match, so small differences in font rendering do not
  // matter.
  EXPECT_GT(inked_gothic, 100u);
  EXPECT_GT(differing, 50u);
  platform_->windows().destroy_window(owner);
}

TEST_F(SdlDialogsTest, FontDialogOtherButtonAndClosing) {
  for (const bool close : {false, true}) {
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
    // The highlight is moved off its starting entry 0 first. The dialog returns 2 as the selection
    // even when it is cancelled, so a caller has to look at `button` before using `selected`.
    script.click(DialogItem::ListEntry, 2);
    if (close) {
      script.close();
    } else {
      script.click(DialogItem::Button, 2);
    }
    const FontDialogResult result = platform_->dialogs().font_dialog(font_model());
    EXPECT_EQ(result.button, 2) << close;
    EXPECT_EQ(result.selected, 2) << close;
  }
}

TEST_F(SdlDialogsTest, FontDialogHighlightFollowsTheArrowKeys) {
  using sdl::DialogKey;
  FontDialogModel model = font_model();
  model.owner = make_owner();
  // Each key, and the entry highlighted on the frame after it.
  struct Step {
    DialogKey key;
    int highlighted;
  };
  // Unlike the radios, the list does not wrap. From 0, Down goes to 1 and 2, and a third Down
  // stays on 2; after Home, Up stays on 0. End jumps to 2, and the last Up leaves 1, which Enter
  // then returns.
  const Step kSteps[] = {{DialogKey::Down, 1}, {DialogKey::Down, 2}, {DialogKey::Down, 2}, {DialogKey::Up, 1},
                         {DialogKey::Home, 0}, {DialogKey::Up, 0},   {DialogKey::End, 2},  {DialogKey::Up, 1}};
  for (const Step& step : kSteps) script_.key(step.key);
  script_.key(DialogKey::Enter);
  const FontDialogResult result = platform_->dialogs().font_dialog(model);
  EXPECT_EQ(result.button, 1);
  EXPECT_EQ(result.selected, 1);

  // Without the fonts the highlight is still checked, and just the comparison of the label's face
  // is left out.
  const bool fonts = has_ipa_fonts();
  for (std::size_t i = 0; i < std::size(kSteps); ++i) {
    const DialogFrame& frame = script_.after(i + 1);
    for (int entry = 0; entry < 3; ++entry) {
      ASSERT_NE(frame.find(DialogItem::ListEntry, entry), nullptr);
      EXPECT_EQ(frame.find(DialogItem::ListEntry, entry)->checked, entry == kSteps[i].highlighted)
          << "after key " << i << ", entry " << entry;
    }
    // The label is drawn in the highlighted face, as after a click (the third face has no file).
    if (fonts) {
      const int h = kSteps[i].highlighted;
      EXPECT_EQ(frame.find(DialogItem::Label, 1011)->font, h == 2 ? "" : cp932_to_utf8(model.faces[h])) << i;
    }
  }
}

TEST_F(SdlDialogsTest, MessageBoxKeysAndButtonsAnswerAsOnWindows) {
  using sdl::DialogKey;
  // Builds an action that presses the keys in turn, one a frame. The list is captured by value
  // because the action runs later, from the table.
  const auto keys = [](std::vector<DialogKey> list) {
    return [list](Script& s) {
      for (const DialogKey key : list) s.key(key);
    };
  };
  const auto click = [](int button) { return [button](Script& s) { s.click(DialogItem::Button, button); }; };
  struct Case {
    const char* what;
    std::uint32_t type;
    std::function<void(Script&)> act;
    int answer;
  };
  // Enter gives the first button of each type. Escape and closing give Cancel where there is one
  // and OK in a plain OK box, and do nothing in a Yes/No box. The keys that must do nothing are
  // followed by one that answers, so the box can end and the test can see that it stayed open
  // until then.
  const Case kCases[] = {
      {"OK, Enter", MB_OK, keys({DialogKey::Enter}), IDOK},
      {"OK, Escape", MB_OK, keys({DialogKey::Escape}), IDOK},
      {"OK, close", MB_OK, [](Script& s) { s.close(); }, IDOK},
      {"OK, its button", MB_OK | MB_ICONINFORMATION, click(IDOK), IDOK},
      {"OK/Cancel, Enter", MB_OKCANCEL, keys({DialogKey::Enter}), IDOK},
      {"OK/Cancel, Escape", MB_OKCANCEL, keys({DialogKey::Escape}), IDCANCEL},
      {"OK/Cancel, close", MB_OKCANCEL, [](Script& s) { s.close(); }, IDCANCEL},
      {"OK/Cancel, Y and N are no keys of it", MB_OKCANCEL, keys({DialogKey::Y, DialogKey::N, DialogKey::Escape}),
       IDCANCEL},
      {"OK/Cancel, Cancel", MB_OKCANCEL | MB_ICONQUESTION, click(IDCANCEL), IDCANCEL},
      {"Yes/No, Enter", MB_YESNO, keys({DialogKey::Enter}), IDYES},
      {"Yes/No, Y", MB_YESNO, keys({DialogKey::Y}), IDYES},
      {"Yes/No, N", MB_YESNO, keys({DialogKey::N}), IDNO},
      {"Yes/No, Escape does nothing", MB_YESNO, keys({DialogKey::Escape, DialogKey::Y}), IDYES},
      {"Yes/No, closing does nothing", MB_YESNO, [](Script& s) { s.close().key(DialogKey::Y); }, IDYES},
      {"Yes/No, No", MB_YESNO | MB_ICONWARNING, click(IDNO), IDNO},
      {"Yes/No/Cancel, Enter", MB_YESNOCANCEL, keys({DialogKey::Enter}), IDYES},
      {"Yes/No/Cancel, Escape", MB_YESNOCANCEL, keys({DialogKey::Escape}), IDCANCEL},
      {"Yes/No/Cancel, close", MB_YESNOCANCEL, [](Script& s) { s.close(); }, IDCANCEL},
      {"Yes/No/Cancel, Y", MB_YESNOCANCEL, keys({DialogKey::Y}), IDYES},
      {"Yes/No/Cancel, N", MB_YESNOCANCEL, keys({DialogKey::N}), IDNO},
      {"Yes/No/Cancel, No", MB_YESNOCANCEL | MB_ICONERROR, click(IDNO), IDNO},
      {"Yes/No/Cancel, Cancel", MB_YESNOCANCEL, click(IDCANCEL), IDCANCEL},
  };
  for (const Case& c : kCases) {
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
    c.act(script);
    EXPECT_EQ(box("よろしいですか", c.type), c.answer) << c.what;
    // Catches what the answer alone would miss: if Escape wrongly ended a Yes/No box with Yes, the
    // answer would still match, but the Y step would be left over. A box that stays open too long
    // is reported by the driver instead.
    EXPECT_TRUE(script.done()) << c.what << ": the box ended before the last step";
  }
}

TEST_F(SdlDialogsTest, MessageBoxShowsItsTextInLinesAndTabColumnsBesideTheIcon) {
  if (!has_ipa_fonts()) GTEST_SKIP() << "the IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho) are not installed";
  script_.capture().key(sdl::DialogKey::Escape);
  // Four lines: one plain, one with a tab between two words, one empty, and one that begins with a
  // tab.
  EXPECT_EQ(box("一行目です\n名前\t値\n\n\t最後", MB_YESNOCANCEL | MB_ICONWARNING), IDCANCEL);
  const DialogFrame& frame = script_.frames().at(1);
  EXPECT_EQ(frame.title, "確認");

  // Gothic at 16 pixels: 16 a Japanese character, tab stops every 64, a line every 18.
  struct Run {
    int line;
    std::string text;
    float x, y;
  };
  std::vector<Run> runs;
  for (const DialogItemView& item : frame.items) {
    // A line is cut at its tabs into separate items that share the line number as id, so find()
    // would not do here and the items are collected in order.
    if (item.kind != DialogItem::Text) continue;
    runs.push_back({item.id, item.text, item.x, item.y});
    EXPECT_EQ(item.height, 16) << item.text;
  }
  const std::vector<std::tuple<int, std::string, float, float>> expected = {
      {0, "一行目です", 60, 16}, {1, "名前", 60, 34}, {1, "値", 124, 34}, {3, "最後", 124, 70}};
  ASSERT_EQ(runs.size(), expected.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(std::tie(runs[i].line, runs[i].text, runs[i].x, runs[i].y), expected[i]) << i;
  }

  // The widest line is the last (64 + 32): the three buttons set the width. The text's four
  // lines (70 pixels) set the height above the button strip.
  EXPECT_EQ(frame.width, 16 + 3 * 104 + 2 * 8 + 16);
  // That is 148, with the strip beginning at 102. The buttons, 26 high, stand at 112 and so have
  // 10 pixels above and below them in the strip of 46.
  EXPECT_EQ(frame.height, 16 + 70 + 16 + 46);
  const DialogItemView* icon = frame.find(DialogItem::Icon, MB_ICONWARNING);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(std::tie(icon->x, icon->y, icon->width, icon->height), std::make_tuple(16.f, 16.f, 32.f, 32.f));
  // Each button starts 104 + 8 after the one before: 16, 128, 240. The last ends at 344, which
  // leaves the margin of 16 in a box 360 wide.
  const std::vector<std::tuple<int, std::string, float>> buttons = {
      {IDYES, "はい(Y)", 16}, {IDNO, "いいえ(N)", 128}, {IDCANCEL, "キャンセル", 240}};
  for (const auto& [id, text, x] : buttons) {
    const DialogItemView* button = frame.find(DialogItem::Button, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->text, text);
    EXPECT_EQ(std::tie(button->x, button->y, button->width, button->height), std::make_tuple(x, 112.f, 104.f, 26.f));
  }

  // White panel, grey strip, a yellow triangle holding a black mark.
  ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(frame.width * frame.height));
  const auto pixel = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFF; };
  EXPECT_EQ(pixel(4, 4), 0xFFFFFFu);
  EXPECT_EQ(pixel(4, frame.height - 4), 0xF0F0F0u);
  // Points inside the icon, whose corner is at 16, 16. They are the same two that the next test
  // uses for the warning icon.
  EXPECT_EQ(pixel(16 + 8, 16 + 26), 0xFAC814u);
  EXPECT_EQ(pixel(16 + 16, 16 + 15), 0x000000u);
}

TEST_F(SdlDialogsTest, MessageBoxIconsAreDrawn) {
  // A point of each icon's ground and one of its mark.
  struct Case {
    std::uint32_t icon;
    int ground_x, ground_y;
    std::uint32_t ground;
    int mark_x, mark_y;
    std::uint32_t mark;
  };
  const Case kCases[] = {
      {MB_ICONERROR, 6, 16, 0xD22828, 16, 16, 0xFFFFFF},
      {MB_ICONQUESTION, 6, 16, 0x1E69D2, 16, 24, 0xFFFFFF},
      {MB_ICONWARNING, 8, 26, 0xFAC814, 16, 15, 0x000000},
      {MB_ICONINFORMATION, 6, 16, 0x1E69D2, 16, 20, 0xFFFFFF},
  };
  for (const Case& c : kCases) {
    // Each pass reads frame 1 of its own script. That script ends with the pass, so the fixture's
    // has to be installed again before the box after the loop.
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
    script.capture().key(sdl::DialogKey::Enter);
    box("記号", MB_OK | c.icon);
    const DialogFrame& frame = script.frames().at(1);
    ASSERT_NE(frame.find(DialogItem::Icon, static_cast<int>(c.icon)), nullptr) << c.icon;
    ASSERT_FALSE(frame.pixels.empty());
    const auto pixel = [&](int x, int y) {
      // The table's points count from the icon's corner, which lies 16 pixels into the box both
      // ways: the question mark's 16, 24 is read at 32, 40.
      return frame.pixels[static_cast<std::size_t>((16 + y) * frame.width + 16 + x)] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(c.ground_x, c.ground_y), c.ground) << c.icon;
    EXPECT_EQ(pixel(c.mark_x, c.mark_y), c.mark) << c.icon;
  }
  // Without an icon the text starts at the margin.
  ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script_.driver()));
  script_.key(sdl::DialogKey::Enter);
  box("記号", MB_OK);
  EXPECT_EQ(script_.frames().at(0).find(DialogItem::Icon, 0), nullptr);
  EXPECT_EQ(script_.frames().at(0).find(DialogItem::Text, 0)->x, 16);
}

TEST_F(SdlDialogsTest, MessageBoxWrapsALineTooLongForIt) {
  if (!has_ipa_fonts()) GTEST_SKIP() << "the IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho) are not installed";
  // Fifty characters, 800 pixels: 37 of them (592) fit in the 600 a line may have.
  std::string text;
  // Ten characters five times over. A 38th character would bring the first line to 608 pixels, so
  // the break comes after the 37th and leaves 13 for the second.
  for (int i = 0; i < 5; ++i) text += "あいうえおかきくけこ";
  script_.key(sdl::DialogKey::Enter);
  EXPECT_EQ(platform_->dialogs().message_box(kNoWindow, sjis(text), sjis("長文"), MB_OK | MB_ICONINFORMATION), IDOK);
  const DialogFrame& frame = script_.frames().at(0);
  const DialogItemView* first = frame.find(DialogItem::Text, 0);
  const DialogItemView* second = frame.find(DialogItem::Text, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(frame.find(DialogItem::Text, 2), nullptr);
  // Japanese characters are three bytes each in UTF-8.
  EXPECT_EQ(first->text, text.substr(0, 37 * 3));
  EXPECT_EQ(second->text, text.substr(37 * 3));
  // The second line starts below the first and not below the icon.
  EXPECT_EQ(second->x, first->x);
  EXPECT_EQ(second->y - first->y, 18);
  // The box is as wide as the wrapped line needs, 668 pixels, and not as wide as the longest line
  // allowed.
  EXPECT_EQ(frame.width, 60 + 37 * 16 + 16);
}

TEST_F(SdlDialogsTest, MessageBoxStandsCentredOnItsOwnerAndOnTheDesktop) {
  SDL_Rect desktop;
  // The usable bounds leave out space that the desktop keeps for itself, such as a task bar, and
  // may not begin at 0, so the expected places are worked out from desktop.x and desktop.y. The
  // query needs SDL's video running, which SetUp has seen to.
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0) << SDL_GetError();
  struct Case {
    const char* what;
    bool owned;
    int x, y;  // the owner's client area, 640 x 480
    // Where the box's centre goes, given its size.
    std::function<std::pair<int, int>(int width, int height)> expected;
  };
  // The functions return the box's top left corner, which is compared with frame.x and frame.y. A
  // box of 200 x 100 on the first owner would stand at 200 + 220 = 420 and 150 + 190 = 340. The
  // second owner's middle lies 280 pixels left of the desktop, so centring would put the box
  // outside; x is then held at the desktop's edge while y stays centred.
  const Case kCases[] = {
      {"owned", true, 200, 150, [](int w, int h) { return std::pair{200 + (640 - w) / 2, 150 + (480 - h) / 2}; }},
      {"owner far left: kept on the desktop", true, desktop.x - 600, 150,
       [&](int, int h) { return std::pair{desktop.x, 150 + (480 - h) / 2}; }},
      {"no owner: the desktop's middle", false, 0, 0,
       [&](int w, int h) { return std::pair{desktop.x + (desktop.w - w) / 2, desktop.y + (desktop.h - h) / 2}; }},
  };
  for (const Case& c : kCases) {
    const WindowHandle owner = c.owned ? make_owner(c.x, c.y) : kNoWindow;
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
    script.key(sdl::DialogKey::Enter);
    EXPECT_EQ(box("真ん中に", MB_OK, owner), IDOK) << c.what;
    const DialogFrame& frame = script.frames().at(0);
    EXPECT_EQ(std::pair(frame.x, frame.y), c.expected(frame.width, frame.height)) << c.what;
    // Destroyed after the box has closed, so each case has just its own owner on the desktop.
    if (owner != kNoWindow) platform_->windows().destroy_window(owner);
  }
}

TEST_F(SdlDialogsTest, MessageBoxIsModalAndTheOwnerStaysPainted) {
  const WindowHandle owner = make_owner();
  // SDL events name their window by this id, so it is needed to aim the made-up events at the
  // owner; 0 stands for no window.
  const std::uint32_t owner_id = sdl_window_id(*platform_, owner);
  ASSERT_NE(owner_id, 0u);
  // Paints counted from the first frame on: the desktop may expose the new owner by itself.
  std::size_t paints_before = 0, paints_while_open = 0;
  // The events are pushed while frame 0 is answered and the paints are read while frame 1 is, so
  // the dialog's own loop has to handle the queue in between. Enter comes last, once the count has
  // been taken.
  script_
      .then([&](const DialogFrame&) {
        // Must be read before the event is pushed, or the paint it causes could fall into the
        // starting count.
        paints_before = owner_got(WM_PAINT);
        // The desktop uncovers part of the owner; the user clicks it.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = owner_id;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.windowID = owner_id;
        click.button.button = SDL_BUTTON_LEFT;
        click.button.state = SDL_PRESSED;
        SDL_PushEvent(&click);
        // Copied from the press, so that window and button agree and just the type and state
        // differ.
        SDL_Event release = click;
        release.type = SDL_MOUSEBUTTONUP;
        release.button.state = SDL_RELEASED;
        SDL_PushEvent(&release);
      })
      .then([&](const DialogFrame&) { paints_while_open = owner_got(WM_PAINT) - paints_before; })
      .key(sdl::DialogKey::Enter);
  EXPECT_EQ(box("描き直し", MB_OKCANCEL, owner), IDOK);
  EXPECT_EQ(paints_while_open, 1u);
  EXPECT_EQ(owner_got(WM_LBUTTONDOWN), 0u);

  // The press never reaches the owner; the release does, once the box is gone.
  Message m;
  while (platform_->windows().peek_message(m)) platform_->windows().dispatch_message(m);
  // The count still includes the time the box was open, so this also rules out a press that was
  // held back and delivered late.
  EXPECT_EQ(owner_got(WM_LBUTTONDOWN), 0u);
  EXPECT_EQ(owner_got(WM_LBUTTONUP), 1u);
}

// Without a desktop and without a driver nobody could answer: the preset does, and the
// dialog is told on stderr as on the headless platform.
class SdlPresetDialogsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SdlPresetDialogsTest, AnswerFromThePreset) {
  // Set before the platform is made, and outlives each platform made in the loop. No dialog driver
  // is installed in this test, so the offscreen run has to fall back on the preset as well.
  const ScopedEnv driver("SDL_VIDEODRIVER", GetParam());
  for (const BoxAnswer answer : {BoxAnswer::Ok, BoxAnswer::Cancel}) {
    PlatformOptions options;
    options.answer = answer;
    std::unique_ptr<Platform> platform = make_sdl_platform(options);
    ASSERT_NE(platform, nullptr);
    LauncherModel launcher;
    launcher.caption = sjis("ゲーム設定");
    launcher.radios = {{1004, sjis("DirectDrawを使用する"), true, true}};
    launcher.start_button = {1, sjis("ゲーム開始")};
    launcher.end_button = {2, sjis("終了する")};
    FontDialogModel font;
    font.caption = sjis("フォント選択");
    font.faces = {sjis("IPA明朝")};
    font.selected = 0;
    font.ok_button = {1, sjis("これで決定")};
    font.cancel_button = {2, sjis("元に戻そう")};

    ::testing::internal::CaptureStderr();
    // The order of the four calls matters, because their output is compared as one string.
    const LauncherResult started = platform->dialogs().run_launcher(launcher);
    const FontDialogResult chosen = platform->dialogs().font_dialog(font);
    const int ok_cancel = platform->dialogs().message_box(kNoWindow, sjis("終了します"), "tarnwick", MB_OKCANCEL);
    const int yes_no = platform->dialogs().message_box(kNoWindow, sjis("無効にしますか？"), sjis("設定"), MB_YESNO);
    // Ends the capture before anything is checked. gtest allows one capture of stderr at a time,
    // so each pass must finish its own before the next begins.
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The message boxes print caption and text but not the answer, so these lines are the same
    // under both presets.
    const std::string boxes = "[tarnwick] 終了します\n[設定] 無効にしますか？\n";
    // "ok" is no answer to a Yes/No question.
    EXPECT_EQ(yes_no, IDNO);
    if (answer == BoxAnswer::Ok) {
      EXPECT_EQ(started.button, 1);
      EXPECT_EQ(started.checked_radio, 1004);
      EXPECT_EQ(chosen.button, 1);
      EXPECT_EQ(ok_cancel, IDOK);
      EXPECT_EQ(said,
                "[ゲーム設定] ゲーム開始: DirectDrawを使用する\n"
                "kobu: the launcher was answered by the --answer preset (ok): the game starts\n"
                "[フォント選択] これで決定: IPA明朝\n"
                "kobu: the font selection was answered by the --answer preset (ok): the highlighted face is taken\n" +
                    boxes);
    } else {
      EXPECT_EQ(started.button, 2);
      EXPECT_EQ(chosen.button, 2);
      EXPECT_EQ(ok_cancel, IDCANCEL);
      EXPECT_EQ(said,
                "[ゲーム設定] 終了する\n"
                "kobu: the launcher was answered by the --answer preset (cancel): the program ends\n"
                "[フォント選択] 元に戻そう\n"
                "kobu: the font selection was answered by the --answer preset (cancel): the face stays as it was\n" +
                    boxes);
    }
    // Nobody moves the highlight here, so the starting entry comes back under either preset.
    EXPECT_EQ(chosen.selected, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(WithoutDesktop, SdlPresetDialogsTest, ::testing::Values("dummy", "offscreen"));

}  // namespace
}  // namespace kobu::platform
