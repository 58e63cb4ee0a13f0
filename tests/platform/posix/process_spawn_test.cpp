#include "platform/posix/process_spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/posix_system_services.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

using kobu::testing::TempDir;
using Args = std::vector<std::string>;

// A program that writes each of its arguments after the first on a line of the file the
// first one names.
std::string argument_writer(const TempDir& dir) {
  const std::string path = dir.write("write-args", "#!/bin/sh\nout=\"$1\"\nshift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(ShellOpenCommand, ProgramsRunThemselvesEverythingElseGoesToTheOpener) {
  TempDir dir;
  const std::string program = argument_writer(dir);
  const std::string document = dir.write("manual.html", "<html>");
  struct Case {
    std::string target;
    Args expected;
  };
  const Case kCases[] = {
      {program, {program, "-x", "a b"}},
      {document, {"xdg-open", document}},
      {dir.path(), {"xdg-open", dir.path()}},
      {"https://example.org/", {"xdg-open", "https://example.org/"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(shell_open_command(c.target, {"-x", "a b"}), c.expected) << c.target;
}

// A relative name is the file that was found here; exec must not look it up in PATH and
// start another program of the same name.
TEST(ShellOpenCommand, ARelativeProgramIsStartedByThePathThatWasChecked) {
  TempDir dir;
  const std::string program = dir.write("sh", "#!/bin/sh\n");
  ::chmod(program.c_str(), 0755);
  dir.write("manual.html", "<html>");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Args started = shell_open_command("sh", {"-x"});
  const Args opened = shell_open_command("manual.html", {});
  std::filesystem::current_path(before);
  EXPECT_EQ(started, (Args{"./sh", "-x"}));
  EXPECT_EQ(opened, (Args{"xdg-open", "manual.html"}));
}

TEST(SpawnDetached, ArgumentsReachTheProgramAsTheyAreNeverThroughAShell) {
  TempDir dir;
  const std::string program = argument_writer(dir);
  const std::string fifo = dir / "out";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Args arguments = {"a b", "$(touch " + (dir / "made") + ")", "; touch x", "`id`", "\"q\" 'r'", "*"};
  Args argv = {fifo};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  PosixFileSystem files;
  PosixSystemServices system(files, dir / "config");
  ASSERT_TRUE(system.shell_open(program, argv));
  // Opening the pipe waits for the program to open its end; reading ends when it closes it.
  std::ifstream in(fifo);
  Args lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, arguments);
  EXPECT_FALSE(std::filesystem::exists(dir / "made"));
}

TEST(SpawnDetached, WhatCannotStartSaysSo) {
  TempDir dir;
  const std::string text = dir.write("not-a-program", "text");
  EXPECT_FALSE(spawn_detached({}));
  EXPECT_FALSE(spawn_detached({""}));
  EXPECT_FALSE(spawn_detached({dir / "missing"}));
  EXPECT_FALSE(spawn_detached({text}));
  EXPECT_FALSE(spawn_detached({"kobu-no-such-program-anywhere"}));
}

}  // namespace
}  // namespace kobu::platform
