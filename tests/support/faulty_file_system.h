#pragma once
// A file system that passes everything to a real one, except that writes can fail or end
// the process part-way: a disk that fills up after so many bytes, or a program killed
// after so many bytes or just before its rename. Files opened for writing ("wb", and the
// new files of create_unique_file) are streams of our own that write through to the real
// file, so the bytes that reached the disk before the fault are really there.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/files.h"

namespace kobu::testing {

class FaultyFileSystem final : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& real) : real_(real) {}

  // After `bytes` bytes every write stores nothing more and reports it (a full disk).
  void fail_writes_after(std::int64_t bytes) { budget_ = bytes, kill_code_ = -1, written_ = 0; }
  // After `bytes` bytes the process ends with `exit_code`, in the middle of the write.
  void kill_writes_after(std::int64_t bytes, int exit_code) { budget_ = bytes, kill_code_ = exit_code, written_ = 0; }
  // The process ends with `exit_code` when the written file is about to be renamed.
  void kill_before_rename(int exit_code) { rename_kill_code_ = exit_code; }
  void fail_rename() { fail_rename_ = true; }
  void fail_sync() { fail_sync_ = true; }
  // Written streams go to the stream one write call at a time instead of through a
  // buffer, so a full disk is seen by the write itself rather than by the flush.
  void set_unbuffered(bool unbuffered) { unbuffered_ = unbuffered; }
  // Files that report the read-only attribute.
  void mark_read_only(std::string engine_path) { read_only_.insert(std::move(engine_path)); }

  // Bytes that reached the real files since the last fault was set.
  std::int64_t bytes_written() const { return written_; }
  int renames() const { return renames_; }

  std::string native_path(std::string_view p) override { return real_.native_path(p); }
  std::optional<std::string> engine_path(std::string_view p) override { return real_.engine_path(p); }
  std::uint32_t file_attributes(std::string_view p) override {
    const std::uint32_t a = real_.file_attributes(p);
    if (a != platform::INVALID_FILE_ATTRIBUTES && read_only_.contains(std::string(p)))
      return a | platform::FILE_ATTRIBUTE_READONLY;
    return a;
  }
  std::FILE* open_file(std::string_view p, const char* mode) override {
    std::FILE* real = real_.open_file(p, mode);
    if (!real || std::string(mode) != "wb") return real;
    return faulty_stream(real);
  }
  std::FILE* create_unique_file(std::string_view prefix, std::string& created) override {
    std::FILE* real = real_.create_unique_file(prefix, created);
    return real ? faulty_stream(real) : nullptr;
  }
  bool create_directory(std::string_view p) override { return real_.create_directory(p); }
  bool remove_file(std::string_view p) override { return real_.remove_file(p); }
  bool rename_file(std::string_view from, std::string_view to) override {
    if (rename_kill_code_ >= 0) ::_exit(rename_kill_code_);
    if (fail_rename_) return false;
    ++renames_;
    return real_.rename_file(from, to);
  }
  bool sync_file(std::FILE* file) override {
    if (!streams_.contains(file)) return real_.sync_file(file);
    return std::fflush(file) == 0 && real_.sync_file(cookie_.real) && !fail_sync_;
  }
  bool sync_directory(std::string_view p) override { return real_.sync_directory(p); }
  std::optional<platform::LocalTime> last_write_time(std::string_view p) override { return real_.last_write_time(p); }
  std::vector<std::string> list_directory(std::string_view p) override { return real_.list_directory(p); }
  std::optional<std::string> enter_install_folder(std::string_view p) override { return real_.enter_install_folder(p); }
  std::string current_directory() override { return real_.current_directory(); }
  bool set_current_directory(std::string_view p) override { return real_.set_current_directory(p); }
  std::optional<std::string> executable_path() override { return real_.executable_path(); }
  std::string app_data_folder() override { return real_.app_data_folder(); }

 private:
  // One written stream at a time: the code under test writes one file, then closes it.
  struct Cookie {
    std::FILE* stream = nullptr;
    std::FILE* real = nullptr;
    FaultyFileSystem* owner = nullptr;
  };

  // A stream of our own that writes through to `real` and owns it.
  std::FILE* faulty_stream(std::FILE* real) {
    static const cookie_io_functions_t kFunctions{nullptr, &FaultyFileSystem::write, nullptr, &FaultyFileSystem::close};
    cookie_.real = real;
    cookie_.owner = this;
    std::FILE* stream = ::fopencookie(&cookie_, "wb", kFunctions);
    if (!stream) {
      std::fclose(real);
      return nullptr;
    }
    cookie_.stream = stream;
    if (unbuffered_) std::setvbuf(stream, nullptr, _IONBF, 0);
    streams_.insert(stream);
    return stream;
  }

  static ssize_t write(void* c, const char* bytes, std::size_t size) {
    Cookie& cookie = *static_cast<Cookie*>(c);
    FaultyFileSystem& fs = *cookie.owner;
    std::size_t n = size;
    if (fs.budget_ >= 0) n = static_cast<std::size_t>(std::min<std::int64_t>(fs.budget_ - fs.written_, size));
    const std::size_t stored = std::fwrite(bytes, 1, n, cookie.real);
    fs.written_ += static_cast<std::int64_t>(stored);
    if (stored < size && fs.kill_code_ >= 0) {
      std::fflush(cookie.real);
      ::_exit(fs.kill_code_);
    }
    return static_cast<ssize_t>(stored);
  }
  static int close(void* c) {
    Cookie& cookie = *static_cast<Cookie*>(c);
    cookie.owner->streams_.erase(cookie.stream);
    return std::fclose(cookie.real) == 0 ? 0 : EOF;
  }

  platform::FileSystem& real_;
  Cookie cookie_;
  std::set<std::FILE*> streams_;
  std::set<std::string> read_only_;
  std::int64_t budget_ = -1;
  std::int64_t written_ = 0;
  int kill_code_ = -1;
  int rename_kill_code_ = -1;
  bool fail_rename_ = false;
  bool fail_sync_ = false;
  bool unbuffered_ = false;
  int renames_ = 0;
};

}  // namespace kobu::testing
