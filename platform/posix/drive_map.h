#pragma once
// Drive names for the folders the program uses. Scripts speak code page 932, and a disk
// name may hold characters it cannot spell (a home folder /home/josé, a game copied into a
// folder named in Korean or with an emoji). Each folder the program knows by its role is
// therefore a drive, as on the system the games were made for, and a drive's name never
// depends on the bytes of its folder's disk name:
//
//   C:  the game's install folder        S:  the settings folder
//   D:  the disc folder the user gave    U:  the per-user application-data folder
//   E:-R: optical discs, as they appear  Z:  the disk's root, /
//
// "U:\Pellorin\KOBU" is then the save folder wherever the application-data folder is.
// Every other disk path is named below the deepest drive that holds it, or by nothing
// when the rest of it has no code page 932 spelling: such a path is refused, never
// shortened.
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kobu::platform {

class DriveMap {
 public:
  static constexpr char kInstall = 'C';
  static constexpr char kDisc = 'D';
  static constexpr char kFirstMountedDisc = 'E';
  static constexpr char kLastMountedDisc = 'R';
  static constexpr char kSettings = 'S';
  static constexpr char kAppData = 'U';
  static constexpr char kDiskRoot = 'Z';

  // Z: is the disk's root from the start; the others wait for their folders.
  DriveMap();

  // Gives `drive` the disk folder (made absolute against the process's current directory,
  // without "." or ".." components or a trailing separator). Another folder of that drive
  // is replaced; an empty folder takes the drive away.
  void assign(char drive, std::string_view folder);
  // The drive of first..last that has `folder` already, else the first free one of them,
  // which is given it; nullopt when every one is taken.
  std::optional<char> assign_free(std::string_view folder, char first, char last);

  // The disk folder of a drive letter (either case); nullopt for a drive without one.
  std::optional<std::string> folder(char drive) const;

  // The engine path of a disk path: the deepest drive whose folder holds it, then the rest
  // of the path in code page 932 with backslashes ("U:\Pellorin\KOBU"; a drive's own
  // folder is "U:"). nullopt when the rest has no spelling (engine_spelling) or the path is
  // not absolute.
  std::optional<std::string> engine_path(std::string_view native) const;

  // A disk name, or a relative disk path, in code page 932 with backslashes for slashes;
  // nullopt when a character has no code page 932 spelling or would read back as a
  // separator (a backslash, the yen sign).
  static std::optional<std::string> engine_spelling(std::string_view native);

  // The drive letter an engine path starts with ("C:..." or "c:..."), upper case; 0 when it
  // names no drive.
  static char drive_of(std::string_view engine_path);

  // The absolute, normalised form of a disk path (see `assign`).
  static std::string normalised(std::string_view folder);

 private:
  static std::size_t index(char drive);
  mutable std::mutex mutex_;
  std::array<std::string, 26> folders_;  // by letter; empty = no folder
};

}  // namespace kobu::platform
