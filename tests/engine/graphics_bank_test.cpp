/*
 * Drives the drawing commands by number the way a running script would and checks what they push,
 * draw, report and log. Fixture holds a headless platform, a runtime with the bank registered and
 * a script context; its call() pushes the arguments, dispatches the command and pops the result.
 * Pixels are mostly read back through command 532, so a drawing test also leans on the reading
 * command. Errors show up as message boxes, gathered by reports(), and as entries in the log file.
 * Each test, or each row of some tables, builds a Fixture of its own, so frame numbers start again
 * at 0.
 */
#include "engine/graphics_bank.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/runtime.h"
#include "gfx/frame_table.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/loader_fixture.h"
#include "tests/screen/stream_builder.h"
#include "tests/support/temp_dir.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"

namespace kobu::engine {
namespace {

using namespace gfx;

using platform::sjis;

// An argument as the bytecode pushes it.
using Arg = std::variant<std::int32_t, float, std::string>;

// What a command left on the stack.
struct Result {
  vm::ValueType type = vm::ValueType::NeverUsed;
  // Read from the value whatever its type is, so a test has to check the type before it relies on
  // this number.
  std::int32_t integer = 0;
  std::string bytes;  // a string's bytes without its final NUL
};

// Compared member by member, so a test can set a whole vector of reports against the expected one
// and so check their number and order as well as their words.
struct Report {
  std::string name, text;
  bool operator==(const Report&) const = default;
};

// The order of the members matters: the platform's options are built from dir, the runtime holds
// on to the platform, and ctx belongs to the runtime's machine. Destruction runs the other way, so
// the context goes while its machine still exists.
struct Fixture {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  std::unique_ptr<vm::ScriptContext> ctx;

  Fixture()
      : platform([&] {
          platform::PlatformOptions o;
          // The configuration goes into the temporary directory too, so a run neither reads nor
          // changes settings kept elsewhere.
          o.config_dir = dir / "config";
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    // Writing a placeholder brings the save folder into being; log() later reads the error log
    // from there.
    dir.write("game/save/.keep", "");
    runtime.settings.data_folder = platform.files().engine_path(dir / "game").value();
    platform.files().set_current_directory(runtime.settings.data_folder);
    EXPECT_TRUE(register_graphics_bank(runtime));
    ctx = vm::create_context(runtime.machine);
  }

  // Puts an image where the load commands look for it. Scripts name it without the extension:
  // picture("pic", ...) is loaded as "pic".
  void picture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    dir.write("game/" + name + ".bmp", std::string(bytes.begin(), bytes.end()));
  }

  // Runs a command with its arguments in script order; what it pushed, if anything.
  std::optional<Result> call(std::int32_t number, const std::vector<Arg>& args = {}) {
    // The C++ type of an argument decides the type the script value gets: 0 is pushed as an
    // integer and 0.0f as a real. Commands that take reals are therefore called with float
    // literals.
    for (const Arg& a : args) {
      if (const auto* i = std::get_if<std::int32_t>(&a)) vm::push_integer(*ctx, *i);
      else if (const auto* r = std::get_if<float>(&a)) vm::push_new(*ctx, vm::Value::of_real(*r));
      else vm::push_value(*ctx, vm::make_string(runtime.machine, std::get<std::string>(a)));
    }
    vm::dispatch_command(*ctx, number);
    // An empty stack means the command pushed nothing. An argument the command failed to take
    // would be popped here as if it were a result, so a test that expects nullopt also checks that
    // every argument was consumed.
    const auto top = vm::pop_raw(*ctx);
    if (!top) return std::nullopt;
    Result out;
    const vm::Value& v = runtime.machine.pool()[*top];
    out.type = v.type;
    out.integer = v.integer();
    if (v.type == vm::ValueType::String) {
      const vm::ScriptString& s = runtime.machine.pool().string(*top);
      // The stored length counts the final NUL, hence the minus one. Copying by length and not up
      // to the first NUL keeps zero bytes inside the string, which the pixel strings of command
      // 548 contain.
      out.bytes.assign(s.data.get(), static_cast<std::size_t>(s.length - 1));
    }
    // Released only after everything is copied out, since v refers to the pool's own slot and the
    // string's bytes belong to it.
    vm::value_release(runtime.machine, *top);
    return out;
  }
  std::int32_t integer(std::int32_t number, const std::vector<Arg>& args) {
    const std::optional<Result> r = call(number, args);
    EXPECT_TRUE(r && r->type == vm::ValueType::Integer) << number;
    // A missing result fails the test but does not stop it; -999 is a number no expectation here
    // uses, so the comparison that follows fails as well.
    return r ? r->integer : -999;
  }
  std::int32_t new_frame(std::int32_t w, std::int32_t h, std::int32_t bits) { return integer(512, {w, h, bits, 0}); }

  // Script reports shown so far: the name before " in " in the caption, and the text.
  std::vector<Report> reports() {
    std::vector<Report> out;
    for (const auto& box : platform.dialogs().boxes()) {
      // The last " in " is the one that counts, because a command's own name may hold one: "frame
      // in bmpload in ..." must give "frame in bmpload". A caption without it is kept whole.
      const std::size_t at = box.caption.rfind(" in ");
      out.push_back({at == std::string::npos ? box.caption : box.caption.substr(0, at), box.text});
    }
    return out;
  }
  // Frame -2 asks command 524 about the table itself: selector 1 gives the number of live frames,
  // selector 0 the number of slots.
  std::int32_t live_frames() { return integer(524, {-2, 1}); }
  std::string log() const { return kobu::testing::read_file(dir / "game/save/kobu_error.log"); }
};

// A log entry's caption and text as they stand in the file, with text-mode line ends.
std::string logged(const std::string& caption, const std::string& text) {
  // The line ends around the caption and the text are part of what is searched for, so an entry
  // with further words on either line does not match.
  return "\r\n" + caption + "\r\n" + text + "\r\n\r\n";
}

TEST(GraphicsCommands, FrameFramesizeAndKillframe) {
  Fixture f;
  // Frames shown through 3D textures have texture mode 2.
  f.runtime.settings.use_directx = 1;
  f.runtime.settings.use_direct3d = 1;
  EXPECT_EQ(f.new_frame(640, 480, 32), 0);
  EXPECT_EQ(f.new_frame(8, 8, 8), 1);
  // Width, height, bits per pixel and texture mode for selectors 0 to 3; selector 4 is none the
  // command knows and gives -1.
  const std::int32_t expected[] = {640, 480, 32, 2, -1};
  for (std::int32_t what = 0; what < 5; ++what) EXPECT_EQ(f.integer(524, {0, what}), expected[what]) << what;
  EXPECT_EQ(f.integer(524, {1, 2}), 8);
  EXPECT_EQ(f.integer(524, {-2, 0}), 8192);
  EXPECT_EQ(f.live_frames(), 2);
  EXPECT_EQ(f.call(522, {0}), std::nullopt);
  EXPECT_EQ(f.live_frames(), 1);
  EXPECT_EQ(f.new_frame(1, 1, 32), 0);  // the lowest free slot again
  EXPECT_EQ(f.call(522, {9000}), std::nullopt);  // outside the table: ignored
  EXPECT_TRUE(f.reports().empty());
  // Slot 5 lies inside the table but holds no frame, and that is reported, where the number 9000
  // above passed in silence.
  f.call(522, {5});
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"killframe", sjis("無効なフレーム番号です")}}));
}

TEST(GraphicsCommands, CheckNamesAndMessages) {
  struct Case {
    std::int32_t number;
    std::vector<Arg> args;  // frame 0 is live, 1 destroyed, 9000 invalid
    const char* name;
    const char* text;
  };
  // The first text is for numbers outside 0 to 8191, the second for a slot in the table without a
  // live frame. A slot that never held a frame gets the second one too, as slot 3 does in the next
  // test.
  const char* invalid = "無効なフレームです";
  const char* destroyed = "破棄されたフレームです";
  // The names are matched letter by letter, with the mixture of "dist" and "dest" that the reports
  // carry. Where a row has two bad frames, it pins which one is named: 536 with second source 9000
  // and mask 1 reports only the source.
  const Case kCases[] = {
      {517, {0, 0, 0, 9000, 0, 0, 1, 1}, "copy(dist)", invalid},
      {517, {-1, 0, 0, 9000, 0, 0, 1, 1}, "copy(sour)", invalid},  // sources first
      {518, {0, 0, 0, 1, 0, 0, 1, 1}, "ccopy(dist)", destroyed},
      {538, {1, 0, 0, 0, 0, 0, 1, 1}, "ncopy(sour)", destroyed},
      {535, {0, 0, 0, -5, 0, 0, 1, 1, 0}, "gcopy(dist)", invalid},
      {526, {0, 0, 0, 9000, 0, 0, 1, 1, 0, 256}, "shucopy(dest)", invalid},
      {526, {1, 0, 0, 0, 0, 0, 1, 1, 0, 256}, "shucopy(sour)", destroyed},
      {530, {0, 0, 0, 9000, 0, 0, 1, 1, 128}, "blendcopy(dist)", invalid},
      {530, {1, 0, 0, 0, 0, 0, 1, 1, 128}, "blendcopy(sour)", destroyed},
      {527, {9000, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 128}, "acopy(sour1)", invalid},
      {527, {0, 0, 0, 1, 0, 0, 9000, 0, 0, 1, 1, 128}, "acopy(sour2)", destroyed},
      {527, {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 128}, "acopy(dest)", destroyed},
      {536, {0, 0, 0, 9000, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0}, "acmcopy(sour2)", invalid},
      // The mask is not checked: only the destination is reported.
      {536, {0, 0, 0, 0, 0, 0, 9000, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0}, "acmcopy(dest)", destroyed},
      {534, {0, 0, 0, 9000, 0, 0, 1, 1, 2, 0}, "mozcopy(dest)", invalid},
      {534, {1, 0, 0, 0, 0, 0, 1, 1, 2, 0}, "mozcopy(sour)", destroyed},
      {537, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 16}, "modcopy(sour2)", destroyed},
      {537, {0, 0, 0, 0, 0, 0, 9000, 0, 0, 1, 1, 16}, "modcopy(dest)", invalid},
      {540, {-1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 255}, "pscopydiv(sour1)", invalid},
      {540, {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 255}, "pscopydiv(dest)", destroyed},
      {514, {1, 0, 0, 0}, "pset", destroyed},
      {515, {8192, 0, 0, 1, 1, 0}, "line", invalid},
      {516, {1, 0, 0, 1, 1, 0}, "full", destroyed},
      {529, {1, 0, 0, 1, 1, 0}, "fulla", destroyed},
      {525, {1, 0, 0, 1, 1, 0, 0, 256}, "shufull", destroyed},
      {547, {1, 0}, "clip", destroyed},
      {524, {-1, 0}, "framesize", invalid},
      {513, {1, 0, 0, std::string("x"), 0, 0, 0}, "bmpload", destroyed},
      {550, {9000, 0, 0, std::string("x"), 0, 0, 0}, "bmpload", invalid},
      {519, {1, 0, 0, 16, 16, 0, 0, std::string("a")}, "print", destroyed},
      {541, {1, 0, 0, 16, 16, 0, 0, 0, 0, std::string("a")}, "print2", destroyed},
      {533, {0, 0, 0, 1, 1, 9000, 0, 0, 1, 1}, "zcopy(dest)", invalid},
      {546, {1, 0, 0, 1, 1, 0, 0, 0, 1, 1}, "hzcopy(sour)", destroyed},
      {539, {0, 0.5f, 0.0f, 9000, 0, 0, 1, 1, 1.0f}, "hqcopy(dist)", invalid},
      {542, {0, 0.0f, 0.0f, 1.0f, 1.0f, 1, 0, 0, 1, 1, 0.0f}, "copyrot(dest)", destroyed},
      {543, {9000, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, "copytrans(sour)",
       invalid},
      {544, {0, 0, 0, 1, 1, 1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, "copytrape(dest)", destroyed},
      {551, {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1}, "uvcopy(sour2)", destroyed},
      {551, {0, 0, 0, 0, 0, 0, 9000, 0, 0, 1, 1}, "uvcopy(dest)", invalid},
  };
  for (const Case& c : kCases) {
    // A new fixture for each row keeps the reports of earlier rows out of the comparison. Since
    // exactly one report is expected, a command that went on checking or drawing after its first
    // bad frame and reported again would fail.
    Fixture f;
    f.new_frame(4, 4, 32);
    f.new_frame(4, 4, 32);
    f.call(522, {1});
    f.call(c.number, c.args);
    EXPECT_EQ(f.reports(), (std::vector<Report>{{c.name, sjis(c.text)}})) << c.name;
  }
}

TEST(GraphicsCommands, PointResultsAfterAFailedCheck) {
  Fixture f;
  // A command that owes the script a value still pushes one after a failed check, so the script's
  // stack stays balanced: -1 for a point, 0 for a frame size.
  EXPECT_EQ(f.integer(532, {3, 0, 0}), -1);
  EXPECT_EQ(f.integer(524, {3, 0}), 0);
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"point", sjis("破棄されたフレームです")},
                                              {"framesize", sjis("破棄されたフレームです")}}));
}

TEST(GraphicsCommands, PsetPointRoundTrip) {
  Fixture f;
  const std::int32_t wide = f.new_frame(4, 3, 32);
  const std::int32_t indexed = f.new_frame(4, 3, 8);
  f.call(514, {wide, 2, 1, 0x00123456});  // alpha 0: stored as it is
  f.call(514, {wide, 0, 0, static_cast<std::int32_t>(0xFF123456u)});  // opaque: the pixel's alpha stays
  f.call(514, {indexed, 3, 2, 0x77});
  EXPECT_EQ(f.integer(532, {wide, 2, 1}), 0x00123456);
  EXPECT_EQ(f.integer(532, {wide, 0, 0}), 0x00123456);
  // A pixel nobody drew reads 0: a new frame starts zeroed, and many expectations further down
  // rest on that.
  EXPECT_EQ(f.integer(532, {wide, 1, 1}), 0);
  EXPECT_EQ(f.integer(532, {wide, 4, 1}), -1);  // outside the frame
  EXPECT_EQ(f.integer(532, {indexed, 3, 2}), 0x77);
  // Reading outside the frame gave -1 without a report; only a bad frame number is worth one.
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, FillsLinesAndClip) {
  Fixture f;
  const std::int32_t n = f.new_frame(100, 50, 32);
  // The box of an untouched frame is inside out: left and top stand at the width and height, right
  // and bottom at -1. The last entry belongs to selector 5, which is unknown and gives -1.
  // Selector 4 is left out here because it fills a variable instead of pushing a number.
  const std::int32_t empty_box[] = {100, 50, -1, -1, -1};
  const std::int32_t whats[] = {0, 1, 2, 3, 5};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(f.integer(547, {n, whats[i]}), empty_box[i]) << whats[i];
  f.call(516, {n, 10, 5, 3, 2, 0x00ABCDEF});
  f.call(515, {n, 40, 30, 42, 30, static_cast<std::int32_t>(0xFF010203u)});
  // The box covers everything drawn so far and its edges are inclusive. The fill takes x 10 to 12
  // and y 5 to 6, the line x 40 to 42 at y 30, so together they give 10, 5, 42, 30.
  const std::int32_t box[] = {10, 5, 42, 30};
  for (std::int32_t what = 0; what < 4; ++what) EXPECT_EQ(f.integer(547, {n, what}), box[what]) << what;
  EXPECT_EQ(f.integer(532, {n, 12, 6}), 0x00ABCDEF);
  EXPECT_EQ(f.integer(532, {n, 41, 30}), 0x00010203);
}

TEST(GraphicsCommands, ClipFourFillsAVariable) {
  Fixture f;
  const std::int32_t n = f.new_frame(20, 10, 8);
  f.call(516, {n, 3, 4, 5, 2, 9});
  // The reference to the variable goes on the stack before the frame and the selector, so it lies
  // beneath them. Arg has no form for a reference, which is why it is pushed by hand.
  vm::push_new(*f.ctx, vm::Value::of(vm::ValueType::VarRef, 7));
  EXPECT_EQ(f.call(547, {n, 4}), std::nullopt);
  vm::Machine& m = f.runtime.machine;
  // The context's locals turn the script's number 7 into the machine's index of the variable, and
  // the variable table is searched by that index.
  const vm::Variable* v = m.variables().find(f.ctx->locals.lookup(7));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->dim1, 4);
  std::vector<std::int32_t> box;
  for (vm::ValueHandle h : v->slots) box.push_back(m.pool()[h].integer());
  // Inclusive edges again: a fill 5 wide from x 3 ends at 3 + 5 - 1 = 7, and one 2 high from y 4
  // ends at 4 + 2 - 1 = 5.
  EXPECT_EQ(box, (std::vector<std::int32_t>{3, 4, 7, 5}));
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, CopiesBetweenFrames) {
  Fixture f;
  const std::int32_t a = f.new_frame(4, 4, 32);
  const std::int32_t b = f.new_frame(4, 4, 32);
  f.call(514, {a, 1, 1, static_cast<std::int32_t>(0xFF102030u)});
  f.call(517, {a, 1, 1, b, 2, 3, 1, 1});
  EXPECT_EQ(f.integer(532, {b, 2, 3}), 0x00102030);
  f.call(538, {a, 1, 1, b, 0, 0, 1, 1});
  // All four bytes are inverted, alpha included. The source pixel was stored with alpha 0, so
  // 0x00102030 becomes 0xFFEFDFCF.
  EXPECT_EQ(f.integer(532, {b, 0, 0}), static_cast<std::int32_t>(0xFFEFDFCFu));
  f.call(526, {a, 1, 1, b, 3, 0, 1, 1, 0, 256});
  EXPECT_EQ(f.integer(532, {b, 3, 0}), 0x00102030);
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, BlendingCopiesFollowTheMmxSetting) {
  Fixture f;
  const std::int32_t p = f.new_frame(1, 1, 32);
  const std::int32_t q = f.new_frame(1, 1, 32);
  const std::int32_t out = f.new_frame(1, 1, 32);
  const std::int32_t mask = f.new_frame(1, 1, 8);
  const auto pixel = [&](std::int32_t n) { return gfx::testing::at(*f.runtime.frames.at(n), 0, 0); };
  // Written straight into the frame, because pset would blend an opaque colour and keep the alpha
  // already there, and the exact alpha bytes matter in this test.
  gfx::testing::set(*f.runtime.frames.at(p), 0, 0, 0x80102030);
  gfx::testing::set(*f.runtime.frames.at(q), 0, 0, 0x40000000);

  f.runtime.settings.use_mmx = 1;
  f.call(527, {p, 0, 0, q, 0, 0, out, 0, 0, 1, 1, 64});
  // The ratio 64 is the second source's share of 256. Alpha: (0x80 × 192 + 0x40 × 64) >> 8 = 0x70;
  // the lowest byte: (0x30 × 192 + 0) >> 8 = 0x24.
  EXPECT_EQ(pixel(out), 0x700C1824u);  // every byte mixed
  f.runtime.settings.use_mmx = 0;
  f.call(527, {p, 0, 0, q, 0, 0, out, 0, 0, 1, 1, 64});
  EXPECT_EQ(pixel(out), 0x000C1824u);  // alpha 0

  f.runtime.settings.use_mmx = 1;
  f.call(536, {p, 0, 0, q, 0, 0, mask, 0, 0, out, 0, 0, 1, 1, 5, 5, 0});
  // The mask is a new frame and so reads 0. Alpha 0x40 gives 64 × 255 = 16320, and shifted right
  // by 8 that is 63, or 0x3F: the second source loses one step even where the first has no share.
  EXPECT_EQ(pixel(out), 0x3F000000u);  // gain 0: (source2 × 255) >> 8
  // A mask that is not there mixes nothing.
  f.call(536, {q, 0, 0, p, 0, 0, 9000, 0, 0, out, 0, 0, 1, 1, 5, 5, 0});
  // The two sources are swapped against the call before, so a blend that did run with gain 0 would
  // show as 0x7F0F1F2F instead of leaving the old pixel.
  EXPECT_EQ(pixel(out), 0x3F000000u);

  // blendcopy: (A × 192 + S × 64) >> 8 with the ratio clamped.
  gfx::testing::set(*f.runtime.frames.at(out), 0, 0, 0x7F102030);
  gfx::testing::set(*f.runtime.frames.at(p), 0, 0, 0x00806040);
  f.call(530, {p, 0, 0, out, 0, 0, 1, 1, 64});
  // Red is (0x10 × 192 + 0x80 × 64) >> 8 = 0x2C. The alpha comes out as 0 although the destination
  // had 0x7F.
  EXPECT_EQ(pixel(out), 0x002C3034u);
  f.call(530, {p, 0, 0, out, 0, 0, 1, 1, 999});
  // The clamp is at 256, which gives the source alone. A limit of 255 would leave red at 0x7F.
  EXPECT_EQ(pixel(out), 0x00806040u);
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, BmploadWithNegativeFrameMakesAFrameToFit) {
  Fixture f;
  // A picture that can't be found is an ordinary answer for the script: -1, with no report and no
  // frame left behind.
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("missing"), 1, 1, 0}), -1);
  EXPECT_EQ(f.integer(550, {-1, 0, 0, std::string("missing"), 1, 1, 2}), -1);
  EXPECT_EQ(f.integer(513, {-1, 0, 0, 5, 1, 1, 0}), -1);  // a name that is not a string
  EXPECT_EQ(f.live_frames(), 0);

  f.picture("pic", screen::testing::bitmap_file(3, 2, 24, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}));
  f.picture("ind", screen::testing::bitmap_file(2, 1, 8, {1, 0}, {0x00FF0000, 0x0000FF00}));
  f.new_frame(1, 1, 32);
  f.new_frame(1, 1, 32);
  f.call(522, {0});
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("pic"), 1, 1, 0}), 0);  // the lowest free slot
  EXPECT_EQ(f.integer(524, {0, 0}), 3);
  EXPECT_EQ(f.integer(524, {0, 1}), 2);
  EXPECT_EQ(f.integer(524, {0, 2}), 32);  // the screen image's depth
  // The builder's pixels run row by row from the top, so (2, 1) is entry 1 × 3 + 2 = 5. A loaded
  // picture is opaque, hence the alpha 0xFF.
  EXPECT_EQ(f.integer(532, {0, 2, 1}), static_cast<std::int32_t>(0xFF101112u));
  // Slots 0 and 1 are taken by now, so the lowest free one is 2.
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("ind"), 1, 1, 2}), 2);
  EXPECT_EQ(f.integer(524, {2, 2}), 8);  // mode 2: the picture's own depth
  // The frame holds the palette index and not the colour behind it.
  EXPECT_EQ(f.integer(532, {2, 0, 0}), 1);
  // Into an existing frame: no result.
  EXPECT_EQ(f.call(513, {1, 0, 0, std::string("pic"), 1, 1, 0}), std::nullopt);
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, BackgroundLoadThenDraw) {
  Fixture f;
  f.picture("pic", screen::testing::bitmap_file(2, 1, 24, {0x112233, 0x445566}));
  const std::int32_t n = f.new_frame(2, 1, 32);
  EXPECT_EQ(f.call(550, {n, 0, 0, std::string("pic"), 1, 1, 0}), std::nullopt);
  // The drawing waits for the load, so it lands on top of the picture.
  f.call(514, {n, 0, 0, static_cast<std::int32_t>(0xFFABCDEFu)});
  // The alpha tells the order of events: pset keeps the alpha it finds, 0xFF from the picture.
  // Drawn on the empty frame it would have been 0.
  EXPECT_EQ(f.integer(532, {n, 0, 0}), static_cast<std::int32_t>(0xFFABCDEFu));
  EXPECT_EQ(f.integer(532, {n, 1, 0}), static_cast<std::int32_t>(0xFF445566u));
  EXPECT_EQ(f.integer(550, {-1, 0, 0, std::string("pic"), 1, 1, 0}), 1);
  EXPECT_EQ(f.integer(532, {1, 0, 0}), static_cast<std::int32_t>(0xFF112233u));
  // The loader threads are waited for before the fixture goes, so that none of them is still at
  // work on its runtime.
  f.runtime.images.join_loader_threads();
}

TEST(GraphicsCommands, TableFullInFrameAndBmpload) {
  Fixture f;
  f.picture("pic", screen::testing::bitmap_file(1, 1, 24, {0}));
  // The slots are filled through the frame table and not by 8192 commands, with the smallest
  // frames so that a full table costs little memory.
  for (std::int32_t i = 0; i < FrameTable::kSlotCount; ++i) f.runtime.frames.install(i, f.runtime.frames.create(1, 1, 8, 0));
  // With no slot left the command answers 0, which is also a valid frame number, so only the
  // report tells the script of the failure.
  EXPECT_EQ(f.integer(512, {1, 1, 32, 0}), 0);
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("missing"), 1, 1, 0}), -1);  // no file: no error
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("pic"), 1, 1, 0}), -1);
  // The two texts differ in the final full stop, and each must stay with its own command.
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"frame", sjis("フレーム枚数が最大数を越えました。")},
                                              {"frame in bmpload", sjis("フレーム枚数が最大数を越えました")}}));
}

TEST(GraphicsCommands, AFrameOfASizeNoFrameCanHaveSaysSo) {
  Fixture f;
  // An impossible size gives -1 and not the 0 of a full table, though the message box is the same.
  // Only the log names the real reason.
  EXPECT_EQ(f.integer(512, {-5, 10, 32, 0}), -1);
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"frame", sjis("フレーム枚数が最大数を越えました。")}}));
  EXPECT_NE(f.log().find(logged(sjis("フレームの作成"),
                                sjis("フレーム（-5×10、32ビット）は作れません：幅と高さは0以上、画素は2147483583バイトまでです"))),
            std::string::npos)
      << f.log();
  EXPECT_EQ(f.live_frames(), 0);
}

TEST(GraphicsCommands, FramesPastTheMemoryBudgetAreRefusedWithTheFullTablesError) {
  Fixture f;
  // Three 640 × 480 frames of 1228832 bytes fit in 4 MiB, a fourth does not.
  f.runtime.memory.set_limit(4 * base::kMiB);
  // Depth 0 takes the display's, which is 32 bits here. A frame costs 640 × 480 × 4 = 1228800
  // bytes of pixels and 32 more.
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(f.integer(512, {640, 480, 0, 0}), i);
  EXPECT_TRUE(f.reports().empty());
  f.integer(512, {640, 480, 0, 0});
  EXPECT_EQ(f.reports(), (std::vector<Report>{{"frame", sjis("フレーム枚数が最大数を越えました。")}}));
  EXPECT_NE(f.log().find(logged(sjis("メモリの上限"),
                                sjis("フレーム（640×480、32ビット）に1228832バイトが要りますが、メモリの上限4MiBのうち"
                                     "3686496バイトが使われています（上限は --memory-limit で変えられます）"))),
            std::string::npos)
      << f.log();
  EXPECT_EQ(f.live_frames(), 3);
  // A frame that goes gives its share back.
  f.call(522, {1});
  EXPECT_EQ(f.integer(512, {640, 480, 0, 0}), 1);
  EXPECT_EQ(f.reports().size(), 1u);

  // bmpload making a frame to fit: its own name for the same error.
  f.picture("pic", screen::testing::bitmap_file(640, 480, 24, std::vector<std::uint32_t>(640 * 480)));
  // Three frames are live again, which leaves 4194304 - 3686496 = 507808 bytes, too few for the
  // 1228832 this picture's frame would take.
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("pic"), 1, 1, 0}), -1);
  EXPECT_EQ(f.reports().back(), (Report{"frame in bmpload", sjis("フレーム枚数が最大数を越えました")}));
  EXPECT_EQ(f.live_frames(), 3);
}

TEST(GraphicsCommands, AHeaderThatClaimsMoreThanItsFileHoldsMakesNoFrame) {
  Fixture f;
  // 21 bytes of FE that claim 16384 × 16384 pixels: a 1 GiB frame from nothing.
  f.picture("crafted", screen::testing::picture_file('E', 24, 16384, 16384,
                                                     screen::testing::Bits().bits(0, 8).bits(0, 8).bits(0, 8).bits(0, 8).bits(0, 8)));
  // 60 bytes of bitmap that claim 30000 × 30000 pixels of 24 bits.
  std::vector<std::uint8_t> bitmap = screen::testing::bitmap_file(1, 1, 24, {0});
  bitmap.resize(60);
  // Offsets 0x12 and 0x16 hold the width and height in a bitmap's header. A row would take 30000 ×
  // 3 = 90000 bytes, already a multiple of 4, so the file would need 90000 × 30000 + 54 =
  // 2700000054 bytes, the number the log gives.
  screen::testing::put32(bitmap, 0x12, 30000);
  screen::testing::put32(bitmap, 0x16, 30000);
  f.picture("tall", bitmap);
  EXPECT_EQ(f.integer(513, {-1, 0, 0, std::string("crafted"), 1, 1, 0}), -1);
  EXPECT_EQ(f.integer(550, {-1, 0, 0, std::string("tall"), 1, 1, 2}), -1);
  EXPECT_EQ(f.live_frames(), 0);
  // To the script this looks the same as a missing picture; only the log says why.
  EXPECT_TRUE(f.reports().empty());
  EXPECT_NE(f.log().find(logged(sjis("画像の読み込み"),
                                sjis("画像「crafted.bmp」のヘッダーは16384×16384画素を示しますが、21バイトのファイルには"
                                     "入りきりません（少なくとも122バイト要ります）"))),
            std::string::npos)
      << f.log();
  EXPECT_NE(f.log().find(sjis("画像「tall.bmp」のヘッダーは30000×30000画素を示しますが、60バイトのファイルには入りきりません"
                              "（少なくとも2700000054バイト要ります）")),
            std::string::npos);
  // Into an existing frame nothing is decoded either: the frame stays as it was.
  const std::int32_t n = f.new_frame(2, 2, 32);
  f.call(513, {n, 0, 0, std::string("crafted"), 1, 1, 0});
  EXPECT_EQ(f.integer(532, {n, 0, 0}), 0);
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, ByteStringsReadAndDrawRectangles) {
  Fixture f;
  const std::int32_t a = f.new_frame(2, 2, 32);
  f.call(514, {a, 0, 0, static_cast<std::int32_t>(0xFF010203u)});
  f.call(514, {a, 1, 1, static_cast<std::int32_t>(0xFF0A0B0Cu)});
  const std::optional<Result> r = f.call(548, {a, 0, 0, 2, 2, 2, 2});
  ASSERT_TRUE(r && r->type == vm::ValueType::String);
  // A word is stored low byte first, so 0xFF010203 reads 03 02 01 FF. The alpha is 0xFF even where
  // the frame has 0. The length is given because the zero bytes would otherwise end the string
  // early.
  const std::string expected("\x03\x02\x01\xFF" "\x00\x00\x00\xFF" "\x00\x00\x00\xFF" "\x0C\x0B\x0A\xFF", 16);
  EXPECT_EQ(r->bytes, expected);
  // Outside the frame, and a frame that is not there, read as 0xFFFFFFFF.
  EXPECT_EQ(f.call(548, {a, 1, 1, 2, 1, 2, 1})->bytes, std::string("\x0C\x0B\x0A\xFF\xFF\xFF\xFF\xFF", 8));
  EXPECT_EQ(f.call(548, {77, 0, 0, 1, 1, 1, 1})->bytes, std::string(4, '\xFF'));
  // A 0 in the last pair leaves no pixels to return, and the result is still a string, only an
  // empty one.
  EXPECT_EQ(f.call(548, {a, 0, 0, 1, 1, 0, 1})->bytes, "");

  const std::int32_t b = f.new_frame(2, 2, 32);
  EXPECT_EQ(f.call(549, {expected, 2, 2, b, 0, 0, 2, 2}), std::nullopt);
  // pset blends the opaque words onto the empty pixels, keeping their alpha 0.
  EXPECT_EQ(f.integer(532, {b, 0, 0}), 0x00010203);
  EXPECT_EQ(f.integer(532, {b, 1, 1}), 0x000A0B0C);
  // A string shorter than the rectangle draws only the words it holds.
  const std::int32_t c = f.new_frame(2, 2, 32);
  // Four bytes make one word, 0xFF030201, and that goes to the first pixel of the rectangle.
  f.call(549, {std::string("\x01\x02\x03\xFF", 4), 2, 2, c, 0, 0, 2, 2});
  EXPECT_EQ(f.integer(532, {c, 0, 0}), 0x00030201);
  EXPECT_EQ(f.integer(532, {c, 1, 1}), 0);
  // Data that is not a string, and a frame that is not there, draw nothing.
  f.call(549, {7, 1, 1, c, 1, 1, 1, 1});
  f.call(549, {expected, 2, 2, 9000, 0, 0, 2, 2});
  EXPECT_EQ(f.integer(532, {c, 1, 1}), 0);
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, PrintToTitleMessageBoxAndWarning) {
  struct Case {
    std::int32_t number, frame;
    Arg text;
    std::string shown;
  };
  // Frame -2 sends the text to the window's title, and -1 to a message box, where the two commands
  // differ in how the box is made. Numbers are turned into text first, a real with six decimals.
  const Case kCases[] = {
      {519, -2, std::string("abc"), "abc"},
      {541, -2, 42, "42"},
      {519, -1, 1.5f, "1.500000"},
      {541, -1, std::string("w"), "w"},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.platform.windows().register_class({"KobuStageShell", [&f](const platform::Message& m) {
                                           return f.platform.windows().default_window_procedure(m);
                                         }, 0});
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    f.runtime.state.main_window = f.platform.windows().create_window(params);
    std::vector<Arg> args{c.frame, 0, 0, 16, 16, 0, 0};
    // Command 541 takes two more integers between the mode and the text.
    if (c.number == 541) args.insert(args.end(), {0, 0});
    args.push_back(c.text);
    EXPECT_EQ(f.call(c.number, args), std::nullopt);
    const auto& boxes = f.platform.dialogs().boxes();
    if (c.frame == -2) {
      EXPECT_EQ(f.runtime.state.window_title, c.shown);
      EXPECT_EQ(f.platform.windows().title(f.runtime.state.main_window), c.shown);
      EXPECT_TRUE(boxes.empty());
    } else if (c.number == 519) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, sjis("情報"));
      EXPECT_EQ(boxes[0].text, c.shown);
      EXPECT_EQ(boxes[0].owner, f.runtime.state.main_window);
    } else {
      EXPECT_EQ(f.reports(), (std::vector<Report>{{sjis("情報"), c.shown}}));
    }
  }
}

// Real glyphs from the headless platform's IPA Gothic.
TEST(GraphicsCommands, PrintIntoAFrameWithTheModesRenderer) {
  Fixture f;
  f.runtime.settings.font_face = sjis("ＭＳ ゴシック");
  struct Case {
    std::uint32_t mode;
    std::uint32_t fill;
    // Whether a pixel the text changed is what the mode allows.
    bool (*allowed)(std::uint32_t pixel);
  };
  const Case kCases[] = {
      // One bit: only the exact colour, alpha included.
      {0x00FF00, 0x11223344, [](std::uint32_t p) { return p == 0xFF00FF00; }},
      // Anti-aliased over black, even over other content: alpha 0 and a grey of white on black.
      {0xFF0000, 0xFF808080,
       [](std::uint32_t p) { return (p >> 24) == 0 && (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF); }},
  };
  for (const Case& c : kCases) {
    const std::int32_t n = f.new_frame(64, 32, 32);
    gfx::Frame& frame = *f.runtime.frames.at(n);
    gfx::testing::fill(frame, c.fill);
    const std::uint32_t colour = c.mode == 0x00FF00 ? 0xFF00FF00 : 0xFFFFFFFF;
    f.call(519, {n, 4, 4, 24, 24, static_cast<std::int32_t>(colour), static_cast<std::int32_t>(c.mode), sjis("漢A")});
    std::set<std::uint32_t> levels;
    for (std::int32_t y = 0; y < 32; ++y)
      for (std::int32_t x = 0; x < 64; ++x) {
        const std::uint32_t p = gfx::testing::at(frame, x, y);
        // A pixel equal to the background counts as untouched. Nothing drawn is missed by this,
        // since both fills have an alpha that the mode's own pixels can't have.
        if (p == c.fill) continue;
        EXPECT_TRUE(c.allowed(p)) << std::hex << p << " at " << std::dec << x << "," << y;
        // The wide character takes 24 pixels and the narrow one 12, so the text may reach x 4 to
        // 39 and y 4 to 27.
        EXPECT_TRUE(x >= 4 && x < 4 + 24 + 12 && y >= 4 && y < 4 + 24) << x << "," << y;  // inside the two cells
        levels.insert(p);
      }
    // Without this, a command that drew nothing would pass every check in the loop above.
    EXPECT_FALSE(levels.empty()) << std::hex << c.mode;
    if (c.mode == 0xFF0000) {
      EXPECT_GT(levels.size(), 8u);  // the edges are mixed
      EXPECT_TRUE(levels.count(0x00FFFFFF));  // fully covered pixels are the text colour
    }
    f.call(522, {n});
  }
}

TEST(GraphicsCommands, IgnoredQueryAndNumbersWithoutCommand) {
  Fixture f;
  EXPECT_EQ(f.integer(523, {12345}), 0);
  EXPECT_EQ(f.integer(523, {-1}), 0);
  // Numbers that have no command leave the stack empty and do not stop the script.
  for (std::int32_t number : {520, 521, 528, 531, 552, 767}) EXPECT_EQ(f.call(number), std::nullopt) << number;
  // The fixture has already registered the bank, and a second registration is refused.
  EXPECT_FALSE(register_graphics_bank(f.runtime));
}

// Makes local variable 7 a one-dimensional array of `size` integers (through `clip` 4).
void make_array(Fixture& f, std::int32_t size, const std::vector<std::pair<std::size_t, std::int32_t>>& values) {
  // The frame is needed only as an argument: clip 4 is the way to make variable 7 an array, with
  // four elements at first, which is then resized.
  const std::int32_t n = f.new_frame(1, 1, 8);
  vm::push_new(*f.ctx, vm::Value::of(vm::ValueType::VarRef, 7));
  f.call(547, {n, 4});
  const std::int32_t index = f.ctx->locals.lookup(7);
  ASSERT_TRUE(vm::resize_variable(*f.ctx, index, size, 0));
  vm::Machine& m = f.runtime.machine;
  vm::Variable* v = m.variables().find(index);
  ASSERT_NE(v, nullptr);
  for (const auto& [i, value] : values) {
    // A slot holds a handle into the pool and not the number itself. The old handle is released
    // before it is overwritten, or its value would stay in use for good.
    vm::value_release(m, v->slots[i]);
    v->slots[i] = vm::alloc_value(m);
    m.pool()[v->slots[i]] = vm::Value::of_integer(value);
  }
  f.call(522, {n});
}

// Here the reference goes last and ends up on top of the stack, so the caller then runs the
// command with no further arguments.
void push_cnvcopy_args(Fixture& f, const std::vector<std::int32_t>& ints) {
  for (std::int32_t i : ints) vm::push_integer(*f.ctx, i);
  vm::push_new(*f.ctx, vm::Value::of(vm::ValueType::VarRef, 7));
}

TEST(GraphicsCommands, CnvcopyConvertsThroughAScriptTable) {
  Fixture f;
  const std::int32_t src = f.new_frame(2, 1, 8);
  const std::int32_t dst = f.new_frame(2, 1, 32);
  const std::int32_t named = f.new_frame(2, 1, 32);
  f.call(514, {src, 1, 0, 9});
  f.call(514, {named, 1, 0, 0x00123456});
  // An element can be a colour or the number of a frame. Index 0 gives the colour 0x01000000 as it
  // is; index 9 holds the number of the third frame, so pixel (1, 0) comes from that frame's own
  // (1, 0), 0x00123456.
  make_array(f, 256, {{0, 0x01000000}, {9, named}});
  push_cnvcopy_args(f, {src, 0, 0, dst, 0, 0, 2, 1});
  EXPECT_EQ(f.call(545), std::nullopt);
  EXPECT_EQ(f.integer(532, {dst, 0, 0}), 0x01000000);
  EXPECT_EQ(f.integer(532, {dst, 1, 0}), 0x00123456);
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, CnvcopyRefusesATableThatIsNot256Elements) {
  Fixture f;
  const std::int32_t src = f.new_frame(1, 1, 8);
  const std::int32_t dst = f.new_frame(1, 1, 32);
  f.call(516, {dst, 0, 0, 1, 1, 0x77});
  make_array(f, 255, {{0, 5}});
  push_cnvcopy_args(f, {src, 0, 0, dst, 0, 0, 1, 1});
  f.call(545);
  const std::vector<Report> reports = f.reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "cnvcopy");
  // The mark drawn beforehand is still there, so the refused copy touched nothing.
  EXPECT_EQ(f.integer(532, {dst, 0, 0}), 0x77);
}

TEST(GraphicsCommands, EffectCopiesThroughTheBank) {
  Fixture f;
  const std::int32_t a = f.new_frame(4, 1, 32);
  const std::int32_t b = f.new_frame(4, 1, 32);
  for (std::int32_t x = 0; x < 4; ++x) f.call(516, {a, x, 0, 1, 1, 0x10 + x});
  f.call(534, {a, 0, 0, b, 0, 0, 4, 1, 2, 1});  // centred blocks 0..1 and 2..3
  // Each block of two takes the colour of its second pixel: x 1 for the first block and x 3 for
  // the second.
  const std::int32_t mosaic[] = {0x11, 0x11, 0x13, 0x13};
  for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(f.integer(532, {b, x, 0}), mosaic[x]) << x;
  const std::int32_t map = f.new_frame(1, 1, 8);
  f.call(516, {map, 0, 0, 1, 1, 0x89});
  f.call(537, {a, 1, 0, map, 0, 0, b, 0, 0, 1, 1, 16});
  // Reading starts at x 1 of the source, whose pixel is 0x11, and the map's byte moves it one to
  // the right, to 0x12.
  EXPECT_EQ(f.integer(532, {b, 0, 0}), 0x12);
  const std::int32_t layer = f.integer(512, {1, 1, 32, 2});
  f.call(540, {a, 3, 0, layer, 0, 0, b, 3, 0, 1, 1, 255});  // layer alpha 0: the source, opaque
  EXPECT_EQ(f.integer(532, {b, 3, 0}), static_cast<std::int32_t>(0xFF000013u));
  EXPECT_TRUE(f.reports().empty());
}

TEST(GraphicsCommands, TransformsTakeTheirArgumentsInScriptOrder) {
  Fixture f;
  const std::int32_t a = f.new_frame(4, 1, 32);
  const std::int32_t b = f.new_frame(8, 4, 32);
  // The fill stores a colour whole, so pixel 1 keeps its alpha 0xFF. That shows which of the
  // copies below keep the alpha and which clear it.
  const std::int32_t colours[] = {0, static_cast<std::int32_t>(0xFF646464u), 0x00102030, 0x00405060};
  for (std::int32_t x = 0; x < 4; ++x) f.call(516, {a, x, 0, 1, 1, colours[x]});
  const auto at = [&](std::int32_t x, std::int32_t y) { return f.integer(532, {b, x, y}); };

  f.call(542, {a, 0.0f, 0.0f, 4.0f, 1.0f, b, 0, 0, 4, 1, 0.0f});  // copyrot at angle 0: alpha 0
  EXPECT_EQ(at(1, 0), 0x00646464);
  EXPECT_EQ(at(3, 0), 0x00405060);
  f.call(546, {a, 3, 0, 1, 1, b, 7, 0, 1, 1});  // hzcopy of one pixel
  EXPECT_EQ(at(7, 0), 0x00405060);
  f.call(533, {a, 0, 0, 2, 1, b, 0, 1, 4, 1});  // zcopy doubling
  EXPECT_EQ(at(1, 1), 0);
  // Two pixels are stretched over four, so x 0 and 1 show source pixel 0, and x 2 and 3 show pixel
  // 1.
  EXPECT_EQ(at(2, 1), colours[1]);
  f.call(539, {a, 0.5f, 0.0f, b, 4, 1, 1, 1, 1.0f});  // hqcopy halfway: trunc(0 / 2) + trunc(100 / 2)
  EXPECT_EQ(at(4, 1), 0x00323232);
  f.call(544, {a, 0, 0, 3, 0, b, 4.0f, 2.0f, 7.0f, 2.0f, 4.0f, 2.0f, 7.0f, 2.0f});  // copytrape, one row
  // Source x 0 to 3 is laid over x 4 to 7, so x 5 shows pixel 1 and x 7 pixel 3.
  EXPECT_EQ(at(5, 2), colours[1]);
  EXPECT_EQ(at(7, 2), colours[3]);
  f.call(543, {a, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 0.5f, b, 0.0f, 3.0f, 0.0f, 3.0f, 5.5f, 3.0f});  // one texel
  // The last source corner, 2.5 and 0.5, lies in pixel 2, and the last destination corner, 5.5 and
  // 3, in pixel 5.
  EXPECT_EQ(at(5, 3), colours[2]);
  const std::int32_t map = f.new_frame(1, 1, 32);
  f.call(516, {map, 0, 0, 1, 1, static_cast<std::int32_t>(0xFF000001u)});
  f.call(551, {a, 99, 98, map, 0, 0, b, 0, 3, 1, 1});  // uvcopy of texel (1, 0)
  // The position comes from the map's low byte, 1. The 99 and 98 in the call lie far outside the 4
  // × 1 source, and pixel (1, 0) is drawn all the same.
  EXPECT_EQ(at(0, 3), colours[1]);
  EXPECT_TRUE(f.reports().empty());
}

}  // namespace
}  // namespace kobu::engine
