#include "platform/posix/posix_system_services.h"

#include <gtest/gtest.h>

#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

using kobu::testing::TempDir;

TEST(SettingsStore, KeyFileHoldsNamedValuesReadCaseInsensitively) {
  TempDir dir;
  PosixSystemServices system(dir / "config");
  const std::string key = sjis("software\\Pellorin\\Kobu Stage Shell");
  EXPECT_FALSE(system.read_settings_key(key).has_value());

  dir.write("config/registry/Software/pellorin/Kobu Stage Shell.txt",
            "# written by the installer\nInstMode=1\r\nInstPath=/games/" + std::string("表示") + "\n\nbroken line\n");
  const auto values = system.read_settings_key(key);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 2u);
  EXPECT_EQ((*values)[0].name, "InstMode");
  EXPECT_EQ((*values)[0].data, "1");
  EXPECT_EQ((*values)[1].data, "/games/" + sjis("表示"));  // stored UTF-8, read as CP932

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
  PosixSystemServices system(dir / "config");
  ASSERT_TRUE(system.write_setting("software\\..\\..\\escape/../x", "a", "b"));
  EXPECT_TRUE(system.read_settings_key("software\\..\\..\\escape/../x").has_value());
  EXPECT_TRUE(kobu::testing::read_file(dir / "escape.txt").empty());
  EXPECT_TRUE(kobu::testing::read_file(dir / "x.txt").empty());
}

TEST(InstanceLock, SecondHolderSeesTheFirstUntilItGoes) {
  TempDir dir;
  PosixSystemServices first(dir / "config"), second(dir / "config"), elsewhere(dir / "other");
  auto a = first.create_instance_lock("KOBU");
  EXPECT_FALSE(a->already_exists());
  EXPECT_TRUE(second.create_instance_lock("KOBU")->already_exists());
  EXPECT_FALSE(elsewhere.create_instance_lock("KOBU")->already_exists());
  a.reset();
  EXPECT_FALSE(second.create_instance_lock("KOBU")->already_exists());
}

}  // namespace
}  // namespace kobu::platform
