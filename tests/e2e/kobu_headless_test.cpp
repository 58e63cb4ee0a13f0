// The kobu program as a player or a CI job runs it, without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/text_encoding.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::platform::sjis;
using kobu::testing::read_file;
using kobu::testing::run_command;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;
using Result = kobu::testing::KobuResult;

// A game folder holding the sample game's main script.
void write_game(const TempDir& dir) {
  // The empty file makes sure the save folder is there; the tests read the log from it.
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_SAMPLE_GAME) + "/obj/tarnwick.o"));
}

// Naming a back end keeps the launcher away, so an empty output is the right expectation here;
// without --backend the launcher adds a line of its own.
TEST(KobuHeadless, RunsForTheGivenGameTimeLogsAndWritesTheScreenshot) {
  TempDir dir;
  write_game(dir);
  const Result r = run_kobu("--headless --backend d3d --run-for 60000 --config-dir " + dir / "config" + " --appdata " + dir / "appdata" +
                            " --screenshot " + dir / "shot.png " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");  // no message box was needed
  // The log is in Shift-JIS with CR LF line ends, so expected Japanese text goes through sjis();
  // text printed to the terminal is compared as it stands.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  const std::string info = sjis("情報");
  EXPECT_NE(log.find("\r\n" + info + "\r\n" + sjis("ゲームを開始します") + "\r\n\r\n"), std::string::npos) << log;
  // The processor measurement's second, then a minute of game time on the virtual clock.
  EXPECT_NE(log.find("2000/01/01 12:01:01\r\n" + info + "\r\n" + sjis("ゲームを終了しました") + "\r\n\r\n"),
            std::string::npos)
      << log;
  const std::string png = read_file(dir / "shot.png");
  // A PNG starts with an 8-byte signature and a 4-byte chunk length, which puts the first chunk's
  // type at offset 12. The size check is an ASSERT because substr throws when its start lies
  // beyond the end.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(12, 4), "IHDR");
}

TEST(KobuHeadless, TimedInputClosesTheWindowAfterTheQuitQuestion) {
  TempDir dir;
  write_game(dir);
  // Event times count from the start of the clock, so the processor measurement's second is
  // included: 2000 gives 12:00:02 in the log. --run-for counts after that second, so 60000 ends at
  // 12:01:01.
  dir.write("input.txt", "# the player closes the window after two seconds\n2000 close\n");
  // The / binds tighter than the +, so each path is built first. The blank inside "input.txt "
  // ends up after the path and separates it from the next argument for the shell.
  const std::string common = " --headless --backend d3d --run-for 60000 --config-dir " + dir / "config" + " --input " + dir / "input.txt ";
  Result r = run_kobu(common + "--answer ok " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "[tarnwick] tarnwickを終了します\n");
  // The run ended at the close, two seconds after the clock started, long before the minute
  // was over.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_NE(log.find("2000/01/01 12:00:02\r\n" + sjis("情報") + "\r\n" + sjis("ゲームを終了しました")), std::string::npos) << log;

  // Cancel keeps the game running until its time is over; the question came once.
  r = run_kobu(common + "--answer cancel " + dir / "Game");
  EXPECT_EQ(r.output, "[tarnwick] tarnwickを終了します\n");
  // Both runs use the same folder, but the first ended at 12:00:02, so this time can only come
  // from the second.
  EXPECT_NE(read_file(dir / "Game/save/kobu_error.log").find("2000/01/01 12:01:01\r\n"), std::string::npos);

  dir.write("bad.txt", "100 key down A\n200 jump\n");
  r = run_kobu("--headless --input " + dir / "bad.txt " + dir / "Game");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.output, "kobu: " + dir / "bad.txt" + ":2: unknown event 'jump'\n");
}

TEST(KobuHeadless, AMissingMainScriptEndsWithTheStartUpError) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  const Result r = run_kobu("--headless --backend gdi --config-dir " + dir / "config" + " " + dir / "Game");
  EXPECT_EQ(r.exit_code, 1);
  // The message box's text comes first, then the reason on a line that starts with the program's
  // name.
  EXPECT_EQ(r.output,
            "[起動時のエラー] 起動時に必要なファイルが読めません\nインストールしたフォルダに異常がないか\n"
            "またはＣＤがちゃんと挿入されているか\n確認し直してみてください\n"
            "kobu: cannot start the game in " + dir / "Game" +
                ": the folder has no scripts (no obj folder, and no archive holds obj\\tarnwick.o)\n");
  // A failed start still writes the closing entry, but not the one that says the game began.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_EQ(log.find(sjis("ゲームを開始します")), std::string::npos);
  EXPECT_NE(log.find(sjis("ゲームを終了しました")), std::string::npos);
}

TEST(KobuHeadless, TheLauncherStartsTheGameOrEndsTheProgram) {
  TempDir dir;
  write_game(dir);
  const std::string common = " --headless --run-for 1000 --config-dir " + dir / "config" + " ";
  Result r = run_kobu(common + dir / "Game");
  EXPECT_EQ(r.exit_code, 0);
  // The box in the game's words, then in English what answered it.
  EXPECT_EQ(r.output,
            "[ゲーム設定] ゲーム開始: Direct3Dを使用する(推奨)\n"
            "kobu: the launcher was answered by the --answer preset (ok): the game starts\n");
  EXPECT_NE(read_file(dir / "Game/save/kobu_error.log").find(sjis("ゲームを終了しました")), std::string::npos);

  TempDir other;
  write_game(other);
  r = run_kobu(common + "--answer cancel " + other / "Game");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output,
            "[ゲーム設定] 終了する\n"
            "kobu: the launcher was answered by the --answer preset (cancel): the program ends\n");
  // Cancelling ends the process at once: no final log entry.
  EXPECT_EQ(read_file(other / "Game/save/kobu_error.log").find(sjis("ゲームを終了しました")), std::string::npos);
}

TEST(KobuHeadless, NormalExitWritesTheConfigurationAKilledRunLeavesTheMarker) {
  TempDir dir;
  write_game(dir);
  dir.write("appdata/Pellorin/KOBU/.keep", "");
  const std::string common =
      " --headless --backend d3d --config-dir " + dir / "config" + " --appdata " + dir / "appdata" + " ";
  Result r = run_kobu(common + "--run-for 1000 " + dir / "Game");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const std::string config = dir / "appdata/Pellorin/KOBU/tarnwick.cfg";
  // The first character tells the states apart: '#' after a normal end, '!' while running. The
  // finished file has CR LF line ends and none after its last line.
  EXPECT_EQ(read_file(config),
            sjis("# 残念ですが、正常終了しました\r\n004...環境ファイルバージョン\r\n2...DirectX 使用フラグ\r\n"
                 "1...ジョイスティック\r\n1...MIDIスイッチ\r\n0...PCM音源スイッチ\r\n1...DirectSoundスイッチ\r\n"
                 "0...ウィンドウモード\r\n0...ＶＳＹＮＣに同期\r\nＭＳ 明朝"));

  // A run that never ends on its own, killed once the running marker is there.
  auto kill_mid_run = [&] {
    // 2000000000 ms is about 23 days of game time, and still below the option's limit of
    // 2147483647.
    const std::string command = std::string(KOBU_BINARY) + common + "--run-for 2000000000 " + dir / "Game";
    const pid_t pid = fork();
    if (pid == 0) {
      // The exec makes the shell become kobu, so pid is the program itself; otherwise the kill
      // would hit only the shell and could leave kobu running. If execl fails, _exit leaves the
      // child without running the test program's exit handlers or flushing its copied buffers.
      execl("/bin/sh", "sh", "-c", ("exec " + command + " 2>/dev/null").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    bool marked = false;
    // Up to 500 tries 10 ms apart, so about five seconds at least. rfind with position 0 matches
    // only at the very start of the file. A failed fork skips the loop.
    for (int i = 0; i < 500 && !marked && pid > 0; ++i) {
      marked = read_file(config).rfind("!", 0) == 0;
      if (!marked) usleep(10000);
    }
    // After a failed fork pid is -1, and kill(-1) would signal every process the user may signal.
    if (pid > 0) {
      // SIGKILL cannot be caught, so the program gets no chance to write its normal ending.
      // Waiting for it makes sure it is gone before the file is read or another run starts.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    return marked;
  };
  // The file began with '#' after the first run, so a '!' seen here was written by the run just
  // killed.
  ASSERT_TRUE(kill_mid_run());
  EXPECT_EQ(read_file(config), sjis("! 実行中です（実行中で無いなら、異常終了です）\n"));

  // With -w there is no warning; that run ends normally and writes the settings back.
  r = run_kobu(common + "-w --run-for 100 " + dir / "Game");
  EXPECT_EQ(r.output, "");
  // Silence without -w shows that the run before it replaced the marker, rather than merely hiding
  // the warning.
  r = run_kobu(common + "--run-for 100 " + dir / "Game");
  EXPECT_EQ(r.output, "");

  // The marker was cleared by the two runs above, so a second killed run is needed to see the
  // warning.
  ASSERT_TRUE(kill_mid_run());
  r = run_kobu(common + "--run-for 100 " + dir / "Game");
  const std::string warning = "[起動時の情報] 前回正常終了しませんでした\n";
  EXPECT_EQ(r.output.substr(0, warning.size()), warning) << r.output;
}

TEST(KobuHeadless, AScriptReadsTimedInputAndEnds) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/wait_for_enter.o"));
  // The ten minutes of --run-for are only an upper limit: a script that missed the key would end
  // at 12:10:01, not 12:00:03.
  dir.write("input.txt", "3000 key down RETURN\n");
  const Result r = run_kobu("--headless --backend gdi --run-for 600000 --config-dir " + dir / "config" + " --input " +
                            dir / "input.txt " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "");
  // The script ended when Enter came, three seconds after the clock started, long before
  // the ten minutes were over.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_NE(log.find("2000/01/01 12:00:03\r\n" + sjis("情報") + "\r\n" + sjis("ゲームを終了しました")), std::string::npos)
      << log;
}

// Scripts that never wait: the headless clock moves as they read it, as a real one does.
// Such a run could hang for good, so each is stopped after five minutes of real time
// (`timeout` gives exit code 124) rather than holding up the suite.
Result run_script_never_waiting(const TempDir& dir, const std::string& script, const std::string& options) {
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/" + script + ".o"));
  return kobu::testing::run_command("timeout 300 " + std::string(KOBU_BINARY) + " --headless --backend gdi " + options +
                                    " --config-dir " + dir / "config " + dir / "Game 2>&1");
}

// The log entry of the game's end, at its time of day.
std::string end_entry(const std::string& time) { return "2000/01/01 " + time + "\r\n" + sjis("情報") + "\r\n" + sjis("ゲームを終了しました"); }

TEST(KobuHeadless, AScriptWaitingByReadingTheClockSeesItsTimePass) {
  TempDir dir;
  const Result r = run_script_never_waiting(dir, "busy_wait", "--run-for 600000");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "");
  // Started after the first second (the processor's measurement), ended two seconds on.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_NE(log.find(end_entry("12:00:03")), std::string::npos) << log;
}

TEST(KobuHeadless, RunForEndsAScriptThatReadsTheClockForEver) {
  TempDir dir;
  dir.write("appdata/Pellorin/KOBU/.keep", "");
  const Result r = run_script_never_waiting(dir, "read_clock_for_ever", "--run-for 3000 --appdata " + dir / "appdata");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "");
  // Three seconds after the main loop began, and the normal end: the settings written back.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_NE(log.find(end_entry("12:00:04")), std::string::npos) << log;
  const std::string normal_end = sjis("# 残念ですが、正常終了しました");
  EXPECT_EQ(read_file(dir / "appdata/Pellorin/KOBU/tarnwick.cfg").substr(0, normal_end.size()), normal_end);
}

// What the terminal is told when the first script cannot be read, beside the system's box.
TEST(KobuHeadless, StartUpFailuresNameTheFileAndTheReason) {
  struct Case {
    const char* what;
    std::string file, bytes;
    std::string reason;
  };
  // The first case needs some other file in obj: with no obj folder at all the reason would be
  // that the folder has no scripts, as in the missing main script test.
  const Case kCases[] = {
      {"no script", "obj/other.o", "x", "obj\\tarnwick.o is missing"},
      {"an empty file", "obj/tarnwick.o", "", "obj\\tarnwick.o (0 bytes) is not a script object file"},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    dir.write("Game/save/.keep", "");
    dir.write("Game/" + c.file, c.bytes);
    const Result r = run_kobu("--headless --backend gdi --config-dir " + dir / "config" + " " + dir / "Game");
    EXPECT_EQ(r.exit_code, 1) << c.what;
    const std::string line = "kobu: cannot start the game in " + dir / "Game" + ": " + c.reason + "\n";
    // Searched for rather than compared whole, since the box's text is in the output too.
    EXPECT_NE(r.output.find(line), std::string::npos) << c.what << "\n" << r.output;
  }
}

// An archive the game cannot read is named with the file at fault: the game itself would
// only find its members missing. Without an obj folder, the scripts' archive is the reason.
TEST(KobuHeadless, ArchivesThatCannotBeReadAreNamed) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    int exit_code;
    std::vector<std::string> lines;
  };
  const std::string script = read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/wait_for_enter.o");
  const Case kCases[] = {
      {"pictures without data",
       {{"obj/tarnwick.o", script}, {"BMP.at2", std::string(24, '\0')}, {"BMP.nme", "abcd"}},
       0,
       {"kobu: the archive BMP cannot be read: BMP.det is missing\n"}},
      {"a short name table",
       {{"obj/tarnwick.o", script}, {"se.at2", std::string(24, '\0')}, {"se.nme", "ab"}, {"se.det", ""}},
       0,
       {"kobu: the archive se cannot be read: se.nme is too short to be an archive table (2 bytes)\n"}},
      {"the scripts' archive",
       {{"obj.at2", std::string(24, '\0')}, {"obj.det", ""}},
       1,
       {"kobu: the archive obj cannot be read: obj.nme is missing\n",
        ": the folder has no obj folder, and its archive obj cannot be read: obj.nme is missing\n"}},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    dir.write("Game/save/.keep", "");
    for (const auto& [name, bytes] : c.files) dir.write("Game/" + name, bytes);
    const Result r =
        run_kobu("--headless --backend gdi --run-for 1500 --config-dir " + dir / "config" + " " + dir / "Game");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.what << "\n" << r.output;
    for (const std::string& line : c.lines) EXPECT_NE(r.output.find(line), std::string::npos) << c.what << "\n" << r.output;
  }
}

// The start-up's processor measurement takes the first second, before the window exists.
TEST(KobuHeadless, AKeyTappedDuringStartUpReachesTheGame) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/wait_for_enter.o"));
  // Both events fall before the first second is over, so the key is already up again when the
  // window appears. The script must still see it held once.
  dir.write("input.txt", "500 key down RETURN\n600 key up RETURN\n");
  const Result r = run_kobu("--headless --backend gdi --run-for 600000 --config-dir " + dir / "config" + " --input " +
                            dir / "input.txt " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0);
  // Seen held at the first frame: the game ended in its second second, not after ten minutes.
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_NE(log.find("2000/01/01 12:00:01\r\n" + sjis("情報") + "\r\n" + sjis("ゲームを終了しました")), std::string::npos)
      << log;
}

// The desktop's window scaling does not reach a headless run: its picture stays the game
// screen's own, pixel for pixel, and the program says the options were not used.
TEST(KobuHeadless, WindowScalingLeavesTheHeadlessPictureAsItIs) {
  TempDir dir;
  write_game(dir);
  const std::string common = "--headless --backend gdi --run-for 2000 --config-dir " + dir / "config" + " --appdata " +
                             dir / "appdata" + " " + dir / "Game" + " --screenshot ";
  const Result plain = run_kobu(common + dir / "plain.png");
  const Result scaled = run_kobu("--scale 2 --smooth " + common + dir / "scaled.png");
  EXPECT_EQ(plain.exit_code, 0) << plain.output;
  EXPECT_EQ(scaled.exit_code, 0) << scaled.output;
  EXPECT_EQ(scaled.output, "kobu: --scale and --smooth are for the desktop; ignored\n");
  const std::string picture = read_file(dir / "plain.png");
  ASSERT_FALSE(picture.empty());
  EXPECT_TRUE(read_file(dir / "scaled.png") == picture);
}

// The box is the player's; standard error and the exit code tell whoever started the
// program that the game did not end well.
TEST(KobuHeadless, AScriptErrorEndsTheRunWithExitCodeThreeAndSaysWhere) {
  TempDir dir;
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/script_error.o"));
  const Result r = run_kobu("--headless -w --backend gdi --run-for 60000 --config-dir " + dir / "config" +
                            " --appdata " + dir / "appdata " + dir / "Game");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.output,
            "[ngetvar in 7(4:tarnwick)] 未使用変数(#1[hex])を使用しました\n"
            "kobu: the script tarnwick stopped with an error at code position 4 (line 7) in ngetvar: "
            "未使用変数(#1[hex])を使用しました\n");
}

// A game folder that carries its disc plays with it when the command line names no other:
// the disc marker is found in GAME_DIR/disc, and --cd still wins.
TEST(KobuHeadless, TheGameFoldersDiscFolderIsTheDiscWithoutCd) {
  TempDir dir;
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/disc_search.o"));
  dir.write("Game/disc/KOBU/bgm256.atm", "");
  dir.write("Other/.keep", "");
  const std::string common = "--headless -w --backend gdi --run-for 60000 --config-dir " + dir / "config" +
                             " --appdata " + dir / "appdata ";
  struct Case {
    std::string arguments;
    std::string found;
  };
  const Case kCases[] = {
      {dir / "Game", "1"},
      {"--cd " + dir / "Other " + dir / "Game", "0"},
  };
  for (const Case& c : kCases) {
    const Result r = run_kobu(common + c.arguments);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(read_file(dir / "Game/disc.txt"), c.found) << c.arguments;
  }
  // Started from inside the game folder, without GAME_DIR.
  const Result r = run_command("cd " + dir / "Game" + " && " + std::string(KOBU_BINARY) + " " + common + " 2>&1");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(read_file(dir / "Game/disc.txt"), "1");
}

// The demo's gamestr.txt names the game in its second line, which the quit question shows
// (each line ends at its first blank, so the name is one word).
TEST(KobuHeadless, TheDemosQuitQuestionNamesTheGame) {
  TempDir dir;
  std::filesystem::copy(KOBU_DEMO_GAME, dir / "Demo", std::filesystem::copy_options::recursive);
  dir.write("input.txt", "2000 close\n");
  const Result r = run_kobu("--headless -w --backend gdi --run-for 60000 --answer ok --input " + dir / "input.txt" +
                            " --config-dir " + dir / "config" + " --appdata " + dir / "appdata " + dir / "Demo");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "[KobuStageShellDemo] KobuStageShellDemoを終了します\n");
}

// The count is read as atoi reads it, so the game still runs; standard error says why the
// game may not have the values it was meant to.
TEST(KobuHeadless, AValueCountThatIsNotANumberIsNamedOnStandardError) {
  TempDir dir;
  write_game(dir);
  const Result r = run_kobu("--headless --backend gdi --run-for 1000 -v 4096x --config-dir " + dir / "config" +
                            " --appdata " + dir / "appdata " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "kobu: -v 4096x is not a number; the game takes it as 4096 script values\n");
}

TEST(KobuHeadless, CommandLineErrorsAndHelp) {
  struct Case {
    std::string arguments;
    int exit_code;
    std::string output_start;
  };
  const Case kCases[] = {
      {"--help", 0, "usage: kobu [options] [GAME_DIR]"},
      {"--answer maybe", 2, "kobu: --answer takes ok, cancel, yes or no"},
      {"--run-for", 2, "kobu: option --run-for needs a value"},
      {"--run-for 2147483648", 2, "kobu: --run-for takes a number of milliseconds from 0 to 2147483647"},
      {"--run-for 99999999999999999999", 2, "kobu: --run-for takes a number of milliseconds from 0 to 2147483647"},
      {"--version", 0, "kobu (Kobu Stage Shell) "},
      {"--headless --screenshot /nonexistent/folder/shot.png", 2,
       "kobu: cannot write the screenshot /nonexistent/folder/shot.png: No such file or directory"},
      {"--bogus", 2, "kobu: unknown option --bogus"},
      {"-x --headless /nonexistent/game/folder", 1,
       "kobu: ignoring the unknown option -x (the game's own options are -cd, -v and -w)\n"
       "kobu: cannot open the game folder /nonexistent/game/folder"},
      {"--scale 9", 2, "kobu: --scale takes a whole factor from 1 to 8"},
      {"--headless /nonexistent/game/folder", 1, "kobu: cannot open the game folder /nonexistent/game/folder"},
  };
  for (const Case& c : kCases) {
    const Result r = run_kobu(c.arguments);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.arguments;
    EXPECT_EQ(r.output.substr(0, c.output_start.size()), c.output_start) << c.arguments << "\n" << r.output;
  }
}

}  // namespace

namespace {

// The start-up bench's stop: on every presenter the run ends at the demo's first picture,
// long before the game time given, and says when on standard output; a game that shows
// nothing runs its time and prints nothing.
TEST(KobuHeadless, QuitAfterFirstFrameEndsAtTheFirstPictureAndSaysWhen) {
  for (const char* backend : {"gdi", "ddraw", "d3d"}) {
    TempDir dir;
    std::filesystem::copy(KOBU_DEMO_GAME, dir / "Demo", std::filesystem::copy_options::recursive);
    const std::string common = std::string("--headless --backend ") + backend + " --config-dir " + dir / "config" +
                               " --appdata " + dir / "appdata" + " --quit-after-first-frame ";
    const Result r = kobu::testing::run_command(std::string(KOBU_BINARY) + " " + common + "--run-for 600000 " +
                                                dir / "Demo" + " 2>/dev/null");
    EXPECT_EQ(r.exit_code, 0) << backend;
    long long ns = 0;
    char end = 0;
    EXPECT_EQ(std::sscanf(r.output.c_str(), "first frame presented at %lld ns%c", &ns, &end), 2) << r.output;
    EXPECT_GT(ns, 0) << backend;
    EXPECT_EQ(end, '\n') << backend;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
  }
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/read_clock_for_ever.o"));
  const Result r = run_kobu("--headless --backend gdi --quit-after-first-frame --run-for 3000 --config-dir " +
                            dir / "config" + " --appdata " + dir / "appdata " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");
}

}  // namespace

// A headless run loads none of the desktop's libraries (they come with kobu-desktop.so),
// FluidSynth (with kobu-midi.so, when a game first plays MIDI music) nor eSpeak NG (with
// kobu-speech.so, when it first reads text aloud): a CI job's start is not spent mapping
// them.
TEST(KobuHeadless, AHeadlessRunLoadsNeitherTheDesktopNorTheSynthesizers) {
  TempDir dir;
  std::filesystem::copy(KOBU_DEMO_GAME, dir / "Demo", std::filesystem::copy_options::recursive);
  // The dynamic loader names each library it opens on standard error.
  const Result r = run_command("LD_DEBUG=files " + std::string(KOBU_BINARY) + " --headless --config-dir " +
                               dir / "config" + " --appdata " + dir / "appdata" + " --quit-after-first-frame " +
                               dir / "Demo" + " 2>&1 >/dev/null");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  ASSERT_NE(r.output.find("file=libc.so.6"), std::string::npos) << r.output;
  std::vector<std::string> loaded;
  for (const char* library : {"libSDL2", "libGL", "libimgui", "libfontconfig", "libfluidsynth", "libespeak-ng",
                              "libpulse", "kobu-desktop.so", "kobu-midi.so", "kobu-speech.so"})
    if (r.output.find(std::string("file=") + library) != std::string::npos ||
        r.output.find(std::string("/") + library) != std::string::npos)
      loaded.push_back(library);
  EXPECT_EQ(loaded, std::vector<std::string>{});
}
