/*
 * Exercises the table that ties disk folders to the engine's drive letters. Folders are assigned
 * to drives first; a disk path is then spelled as the letter of the deepest folder holding it plus
 * the rest in code page 932, or has no engine path when that rest cannot be spelled.
 */
#include "platform/posix/drive_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

// The folders of a player whose home folder and game folder code page 932 cannot spell.
void give_players_drives(DriveMap& drives) {
  // The trailing slash must not matter: the cases below name this folder without it and still get
  // C:.
  drives.assign(DriveMap::kInstall, "/home/josé/Spiele ß/Démo 한 😀/");
  drives.assign(DriveMap::kAppData, "/home/josé/.local/share");
  drives.assign(DriveMap::kSettings, "/home/josé/.config/kobu");
  drives.assign(DriveMap::kDisc, "/home/josé/disc 😀");
}

TEST(DriveMap, DiskPathsAreNamedBelowTheDeepestDriveThatHoldsThem) {
  DriveMap drives;
  give_players_drives(drives);
  struct Case {
    std::string native;
    std::optional<std::string> engine;
  };
  // Only the part below a drive's folder is spelled, so é in the folder's own name does no harm.
  // /home/josé/other lies in no assigned folder and falls to Z:, where é itself would need a
  // spelling, so it has none.
  const Case kCases[] = {
      {"/home/josé/Spiele ß/Démo 한 😀", "C:"},
      {"/home/josé/Spiele ß/Démo 한 😀/obj/tarnwick.o", "C:\\obj\\tarnwick.o"},
      {"/home/josé/Spiele ß/Démo 한 😀/セーブ/a.dat", sjis("C:\\セーブ\\a.dat")},
      {"/home/josé/.local/share/Pellorin/KOBU", "U:\\Pellorin\\KOBU"},
      {"/home/josé/.local/share/./Pellorin/../Pellorin/", "U:\\Pellorin"},
      {"/home/josé/.config/kobu/registry", "S:\\registry"},
      {"/home/josé/disc 😀/KOBU/bgm256.atm", "D:\\KOBU\\bgm256.atm"},
      // Outside the drives' folders the rest must have a spelling of its own.
      {"/tmp/plain/file", "Z:\\tmp\\plain\\file"},
      {"/", "Z:"},
      {"/home/josé/other", std::nullopt},
      {"/home/josé/Spiele ß/Démo 한 😀 2/x", std::nullopt},  // beside the folder, not in it
      {"/home/josé/Spiele ß/Démo 한 😀/é.txt", std::nullopt},  // a name in it without a spelling
      {"/tmp/a\\b", std::nullopt},                            // would read back as two names
      {"/tmp/a¥b", std::nullopt},                             // the yen sign is a backslash
      {"relative/path", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(drives.engine_path(c.native), c.engine) << c.native;
}

TEST(DriveMap, EqualFoldersGoToTheFirstDriveADriveCanBeTakenAway) {
  DriveMap drives;
  drives.assign(DriveMap::kInstall, "/games/x");
  drives.assign(DriveMap::kDisc, "/games/x");
  EXPECT_EQ(drives.engine_path("/games/x/a"), "C:\\a");
  // An empty folder frees the letter, and the same path then falls through to D:.
  drives.assign(DriveMap::kInstall, "");
  EXPECT_EQ(drives.folder('C'), std::nullopt);
  EXPECT_EQ(drives.engine_path("/games/x/a"), "D:\\a");
  EXPECT_EQ(drives.folder('d'), "/games/x");
  EXPECT_EQ(drives.folder('Z'), "/");
  EXPECT_EQ(drives.folder('?'), std::nullopt);
}

TEST(DriveMap, MountedDiscsKeepTheirDriveAndTheDrivesRunOut) {
  DriveMap drives;
  EXPECT_EQ(drives.assign_free("/media/cdrom", 'E', 'F'), 'E');
  EXPECT_EQ(drives.assign_free("/media/josé/ディスク", 'E', 'F'), 'F');
  // Both letters are taken, but this folder already has one, trailing slash or not, so E comes
  // back; only a new folder finds none left.
  EXPECT_EQ(drives.assign_free("/media/cdrom/", 'E', 'F'), 'E');
  EXPECT_EQ(drives.assign_free("/media/third", 'E', 'F'), std::nullopt);
  EXPECT_EQ(drives.engine_path("/media/josé/ディスク/KOBU"), "F:\\KOBU");
}

TEST(DriveMap, ADriveIsALetterAndAColon) {
  struct Case {
    const char* engine;
    char drive;
  };
  // The letter comes back in upper case, and 0 means no drive; Z:x counts although no backslash
  // follows.
  const Case kCases[] = {{"C:\\obj", 'C'}, {"u:", 'U'}, {"Z:x", 'Z'}, {"C", 0}, {"1:\\x", 0}, {"\\C:", 0}, {"", 0}};
  for (const Case& c : kCases) EXPECT_EQ(DriveMap::drive_of(c.engine), c.drive) << c.engine;
}

}  // namespace
}  // namespace kobu::platform
