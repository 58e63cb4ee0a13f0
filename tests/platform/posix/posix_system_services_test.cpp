/*
 * Checks saved settings and the single-instance lock against real files in a temporary folder. A
 * settings key maps to a text file under the registry folder of the config folder, with one
 * name=value line per value, and a lock is a file beside that folder. Each test builds a file
 * system first and hands it to the services, which use it from then on.
 */
#include "platform/posix/posix_system_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

using kobu::testing::TempDir;

TEST(SettingsStore, KeyFileHoldsNamedValuesReadCaseInsensitively) {
  TempDir dir;
  PosixFileSystem files;
  PosixSystemServices system(files, dir / "config");
  const std::string key = sjis("software\\Pellorin\\Kobu Stage Shell");
  EXPECT_FALSE(system.read_settings_key(key).has_value());

  // The folder names differ in case from the key. Of the text, only the two name=value lines
  // count: the # line, the blank line and the line without an equals sign are passed over, and the
  // CR after 1 is dropped.
  dir.write("config/registry/Software/pellorin/Kobu Stage Shell.txt",
            "# written by the installer\nInstMode=1\r\nInstPath=/games/" + std::string("表示") + "\n\nbroken line\n");
  const auto values = system.read_settings_key(key);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[0].name, "InstMode");
  EXPECT_EQ((*values)[0].data, "1");
  EXPECT_EQ((*values)[1].data, "/games/" + sjis("表示"));  // stored UTF-8, read as CP932

  // A name that matches apart from case replaces the value in its place, so index 0 becomes 2. A
  // new name goes to the end, which makes three values.
  ASSERT_TRUE(system.write_setting(key, "instmode", "2"));
  ASSERT_TRUE(system.write_setting(key, "MV_Mode", "1"));
  const auto after = system.read_settings_key(sjis("SOFTWARE\\PELLORIN\\kobu stage shell"));
  ASSERT_TRUE(after.has_value());
  ASSERT_EQ(after->size(), 3u);
  EXPECT_EQ((*after)[0].data, "2");
  EXPECT_EQ((*after)[2].name, "MV_Mode");
}

TEST(SettingsStore, KeyNamesCannotLeaveTheSettingsFolder) {
  TempDir dir;
  PosixFileSystem files;
  PosixSystemServices system(files, dir / "config");
  // Such a key is still usable: the write succeeds and the same key finds it again.
  ASSERT_TRUE(system.write_setting("software\\..\\..\\escape/../x", "a", "b"));
  EXPECT_TRUE(system.read_settings_key("software\\..\\..\\escape/../x").has_value());
  EXPECT_TRUE(kobu::testing::read_file(dir / "escape.txt").empty());
  EXPECT_TRUE(kobu::testing::read_file(dir / "x.txt").empty());
}

// Settings and disc folders code page 932 cannot spell: the store and the lock work there,
// the folders are the drives S: and D:, and a value keeps the bytes it was written with when
// another value of its key changes.
TEST(SettingsStore, FoldersCodePage932CannotNameAreDrives) {
  TempDir dir;
  const std::string config = dir / "José Straße 한국 😀/.config/kobu";
  const std::string disc = dir / "Disc é ß 한 😀";
  PosixFileSystem files;
  PosixSystemServices system(files, config, disc + "/");
  // The folders were given to the services, yet the file system answers with the drives, so the
  // services must be constructed before these calls.
  EXPECT_EQ(files.engine_path(config), "S:");
  EXPECT_EQ(files.engine_path(disc), "D:");
  EXPECT_EQ(files.native_path("D:\\KOBU\\bgm256.atm"), disc + "/KOBU/bgm256.atm");
  EXPECT_FALSE(system.is_remote_path("D:"));

  const std::string key = "software\\Pellorin\\Kobu Stage Shell";
  dir.write("José Straße 한국 😀/.config/kobu/registry/software/Pellorin/Kobu Stage Shell.txt",
            "InstPath=/home/josé/data\n");
  ASSERT_TRUE(system.write_setting(key, "MV_Mode", "1"));
  const auto values = system.read_settings_key(key);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 2u);
  // Code page 932 has no é, so data shows a question mark while text keeps the UTF-8. Saving from
  // data would damage the file.
  EXPECT_EQ((*values)[0].data, "/home/jos?/data");
  EXPECT_EQ((*values)[0].text, "/home/josé/data");
  EXPECT_EQ(kobu::testing::read_file(config + "/registry/software/Pellorin/Kobu Stage Shell.txt"),
            "InstPath=/home/josé/data\nMV_Mode=1\n");
  // The lock object is a temporary, gone after this statement, but its file stays. The file alone
  // does not mean the lock is held.
  EXPECT_FALSE(system.create_instance_lock("KOBU")->already_exists());
  EXPECT_TRUE(std::filesystem::exists(config + "/KOBU.lock"));
}

TEST(InstanceLock, SecondHolderSeesTheFirstUntilItGoes) {
  TempDir dir;
  PosixFileSystem files;
  PosixSystemServices first(files, dir / "config"), second(files, dir / "config"), elsewhere(files, dir / "other");
  auto a = first.create_instance_lock("KOBU");
  EXPECT_FALSE(a->already_exists());
  // A refused attempt still returns an object to ask, not null.
  EXPECT_TRUE(second.create_instance_lock("KOBU")->already_exists());
  EXPECT_FALSE(elsewhere.create_instance_lock("KOBU")->already_exists());
  a.reset();
  EXPECT_FALSE(second.create_instance_lock("KOBU")->already_exists());
}

}  // namespace
}  // namespace kobu::platform
