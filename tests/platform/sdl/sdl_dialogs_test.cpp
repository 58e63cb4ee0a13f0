// The launcher and the font selection of the SDL platform, worked through its dialog
// driver: under Xvfb on X11, and in the dummy run on SDL's offscreen driver (the dummy
// driver itself answers from the preset, which the last tests check).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/text_encoding.h"

namespace kobu::platform {
namespace {

using sdl::DialogFrame;
using sdl::DialogInput;
using sdl::DialogItem;
using sdl::DialogItemView;

// Sets an environment variable for one scope, putting it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
    for (const bool down : {false, true, false}) {
      steps_.push_back([=](const DialogFrame& frame) {
        const DialogItemView* item = frame.find(kind, id);
        if (item == nullptr) {
          ADD_FAILURE() << "no control " << id << " on frame " << frame.number;
          return give_up();
        }
        DialogInput in;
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
  // The next frame's pixels are read back.
  Script& capture() {
    steps_.push_back([](const DialogFrame&) {
      DialogInput in;
      in.capture = true;
      return in;
    });
    return *this;
  }

  sdl::DialogDriver driver() {
    return [this](const DialogFrame& frame) {
      frames_.push_back(frame);
      if (steps_.empty()) {
        ADD_FAILURE() << "the dialog was still open after the last step";
        return give_up();
      }
      const Step step = steps_.front();
      steps_.pop_front();
      return step(frame);
    };
  }

  const std::vector<DialogFrame>& frames() const { return frames_; }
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
};

class SdlDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL's dummy driver draws nothing: the dummy run draws the dialogs offscreen.
    if (video_driver() == "dummy") offscreen_ = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "offscreen");
    PlatformOptions options;
    options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
    options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
    platform_ = make_sdl_platform(options);
    ASSERT_NE(platform_, nullptr) << "no video driver; run through ctest, which provides one";
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script_.driver()));
  }

  static LauncherModel launcher_model() {
    LauncherModel m;
    m.dialog = 106;
    m.caption = sjis("ゲーム設定");
    m.picture.resource = 135;
    m.picture.width = 64;
    m.picture.height = 32;
    // Four flat quarters, so that a read-back pixel can be told apart.
    for (int y = 0; y < 32; ++y) {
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

  bool has_ipa_fonts() {
    Fonts& fonts = platform_->fonts();
    return fonts.font_file_for_face(sjis("ＭＳ ゴシック")) && fonts.font_file_for_face(sjis("ＭＳ 明朝"));
  }

  std::unique_ptr<ScopedEnv> offscreen_;
  Script script_;
  std::unique_ptr<Platform> platform_;
};

TEST_F(SdlDialogsTest, LauncherShowsTheModel) {
  script_.click(DialogItem::Button, 1);
  const LauncherResult result = platform_->dialogs().run_launcher(launcher_model());
  EXPECT_EQ(result.button, 1);
  EXPECT_EQ(result.checked_radio, 1004);
  ASSERT_EQ(result.checks.size(), 1u);
  EXPECT_TRUE(result.checked(1014));

  const DialogFrame& frame = script_.frames().at(0);
  EXPECT_EQ(frame.title, "ゲーム設定");
  const DialogItemView* picture = frame.find(DialogItem::Picture, 135);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 64);
  EXPECT_EQ(picture->height, 32);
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
  const Case kCases[] = {
      {"end button", [](Script& s) { s.click(DialogItem::Button, 2); }, 2},
      {"close", [](Script& s) { s.close(); }, 2},
      {"escape", [](Script& s) { s.key(sdl::DialogKey::Escape); }, 2},
      {"enter", [](Script& s) { s.click(DialogItem::Radio, 1003).key(sdl::DialogKey::Enter); }, 1},
  };
  for (const Case& c : kCases) {
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
    c.act(script);
    const LauncherResult result = platform_->dialogs().run_launcher(launcher_model());
    EXPECT_EQ(result.button, c.button) << c.what;
  }
}

TEST_F(SdlDialogsTest, LauncherDrawsThePicture) {
  script_.capture().click(DialogItem::Button, 2);
  platform_->dialogs().run_launcher(launcher_model());
  const DialogFrame& frame = script_.frames().at(1);
  ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
  const DialogItemView* picture = frame.find(DialogItem::Picture, 135);
  ASSERT_NE(picture, nullptr);
  const auto at = [&](float dx, float dy) {
    const int x = static_cast<int>(picture->x + dx), y = static_cast<int>(picture->y + dy);
    return frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFFu;
  };
  EXPECT_EQ(at(16, 8), 0xC02020u);
  EXPECT_EQ(at(16, 24), 0x20C020u);
  EXPECT_EQ(at(48, 16), 0x2020C0u);
}

TEST_F(SdlDialogsTest, FontDialogDrawsTheLabelInTheHighlightedFace) {
  if (!has_ipa_fonts()) GTEST_SKIP() << "the IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho) are not installed";
  WindowClass window_class;
  window_class.name = "KobuDialogOwner";
  window_class.procedure = [this](const Message& m) { return platform_->windows().default_window_procedure(m); };
  ASSERT_TRUE(platform_->windows().register_class(window_class));
  WindowParams params;
  params.class_name = "KobuDialogOwner";
  const WindowHandle owner = platform_->windows().create_window(params);
  ASSERT_NE(owner, kNoWindow);

  FontDialogModel model = font_model();
  model.owner = owner;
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
    EXPECT_LE(label->height, 17.0f);
  }
  EXPECT_TRUE(mincho.find(DialogItem::ListEntry, 1)->checked);
  EXPECT_FALSE(mincho.find(DialogItem::ListEntry, 0)->checked);

  // The two faces really draw the label differently.
  ASSERT_FALSE(gothic.pixels.empty());
  ASSERT_FALSE(mincho.pixels.empty());
  const DialogItemView* label = gothic.find(DialogItem::Label, 1011);
  std::size_t inked_gothic = 0, differing = 0;
  for (int y = static_cast<int>(label->y); y < static_cast<int>(label->y + label->height); ++y) {
    for (int x = static_cast<int>(label->x); x < static_cast<int>(label->x + label->width); ++x) {
      const auto i = static_cast<std::size_t>(y * gothic.width + x);
      if ((gothic.pixels[i] & 0xFF) < 0x80) ++inked_gothic;
      if (gothic.pixels[i] != mincho.pixels[i]) ++differing;
    }
  }
  EXPECT_GT(inked_gothic, 100u);
  EXPECT_GT(differing, 50u);
  platform_->windows().destroy_window(owner);
}

TEST_F(SdlDialogsTest, FontDialogOtherButtonAndClosing) {
  for (const bool close : {false, true}) {
    Script script;
    ASSERT_TRUE(set_sdl_dialog_driver(*platform_, script.driver()));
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

// Without a desktop and without a driver nobody could answer: the preset does, and the
// dialog is told on stderr as on the headless platform.
class SdlPresetDialogsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SdlPresetDialogsTest, AnswerFromThePreset) {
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
    const LauncherResult started = platform->dialogs().run_launcher(launcher);
    const FontDialogResult chosen = platform->dialogs().font_dialog(font);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (answer == BoxAnswer::Ok) {
      EXPECT_EQ(started.button, 1);
      EXPECT_EQ(started.checked_radio, 1004);
      EXPECT_EQ(chosen.button, 1);
      EXPECT_EQ(said, "[ゲーム設定] ゲーム開始: DirectDrawを使用する\n[フォント選択] これで決定: IPA明朝\n");
    } else {
      EXPECT_EQ(started.button, 2);
      EXPECT_EQ(chosen.button, 2);
      EXPECT_EQ(said, "[ゲーム設定] 終了する\n[フォント選択] 元に戻そう\n");
    }
    EXPECT_EQ(chosen.selected, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(WithoutDesktop, SdlPresetDialogsTest, ::testing::Values("dummy", "offscreen"));

}  // namespace
}  // namespace kobu::platform
