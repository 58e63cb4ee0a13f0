/*
 * Turns a list of members into the three byte images of an archive, and puts those images on the
 * disk. build_archive() checks names and sizes, sorts, rejects clashes and only then packs, so
 * entry i, name i and packed block i belong to the same sorted member. It works in memory alone;
 * write_archive() takes the finished images and does not look into them. Both report the trouble
 * they find by throwing ArchiveError.
 */
#include "tools/arc/archive_writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <thread>

#include "data/archive_format.h"
#include "platform/text/text_encoding.h"
#include "tools/arc/archive_error.h"
#include "tools/arc/archive_paths.h"
#include "tools/arc/member_packer.h"
#include "tools/common/output_file.h"

namespace kobu::tools {
namespace {

constexpr std::uint64_t kMaxField = std::numeric_limits<std::uint32_t>::max();

std::string shown(const std::string& cp932) { return "\"" + platform::cp932_to_utf8(cp932) + "\""; }

void check_name(const std::string& name) {
  if (name.empty()) throw ArchiveError("a member needs a name");
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto b = static_cast<unsigned char>(name[i]);
    // A trail byte can equal a backslash: 0x83 0x5C is one character, not a path. Both bytes are
    // therefore stepped over together. A lead byte at the very end has no partner and is tested as
    // a single byte.
    if (platform::is_cp932_lead_byte(b) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (b == 0 || b == '\\' || b == '/') {
      throw ArchiveError("member name " + shown(name) + " holds a path separator or NUL; names carry no path");
    }
  }
}

// Packs every member, several at a time.
std::vector<std::vector<std::uint8_t>> pack_all(const std::vector<MemberInput>& members) {
  std::vector<std::vector<std::uint8_t>> packed(members.size());
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  auto work = [&] {
    try {
      // The shared counter hands each index to one worker, and packed has its full length already,
      // so workers fill separate elements without a lock. A failure elsewhere stops the loop at
      // the next claim.
      for (std::size_t i; (i = next++) < members.size() && !failed;) packed[i] = pack_member(members[i].data);
    } catch (...) {
      // Only the first failure is stored, since exchange() returns false to just one thread; it is
      // read after the joins, when no worker is left.
      if (!failed.exchange(true)) failure = std::current_exception();
    }
  };
  // The calling thread is one of the workers: 3 members on 8 hardware threads give 2 new threads
  // plus this one. hardware_concurrency() may return 0, hence the max.
  const std::size_t threads = std::min<std::size_t>(members.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return packed;
}

}  // namespace

ArchiveImage build_archive(std::vector<MemberInput> members) {
  for (const MemberInput& m : members) {
    check_name(m.name);
    if (m.data.size() > kMaxField) throw ArchiveError("member " + shown(m.name) + " is larger than 4 GiB");
  }
  // Stable, so a clash is reported with the names in the order they were given.
  std::stable_sort(members.begin(), members.end(), [](const MemberInput& a, const MemberInput& b) {
    return data::compare_member_names(a.name, b.name) < 0;
  });
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (data::compare_member_names(members[i - 1].name, members[i].name) == 0) {
      throw ArchiveError("members " + shown(members[i - 1].name) + " and " + shown(members[i].name) +
                         " would be the same member: the runtime does not tell ASCII letter case apart");
    }
  }

  const std::vector<std::vector<std::uint8_t>> packed = pack_all(members);
  ArchiveImage image;
  image.index.assign(members.size() * data::kEntrySize + data::kTrailerSize, 0);
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (image.names.size() > kMaxField || image.data.size() + packed[i].size() > kMaxField) {
      throw ArchiveError("the archive would be larger than 4 GiB");
    }
    data::ArchiveEntry entry;
    // Offsets are the lengths before appending. After a first member "A.BMP" packed to 100 bytes,
    // the second gets name offset 6 (five characters and a NUL) and data offset 100.
    entry.name_offset = static_cast<std::uint32_t>(image.names.size());
    entry.data_offset = static_cast<std::uint32_t>(image.data.size());
    entry.stored_size = static_cast<std::uint32_t>(packed[i].size());
    entry.unpacked_size = static_cast<std::uint32_t>(members[i].data.size());
    data::write_entry(image.index.data(), i, entry);
    image.names.insert(image.names.end(), members[i].name.begin(), members[i].name.end());
    image.names.push_back(0);
    image.data.insert(image.data.end(), packed[i].begin(), packed[i].end());
    image.unpacked_total += members[i].data.size();
  }
  image.names.insert(image.names.end(), data::kTrailerSize, 0);
  return image;
}

void write_archive(const std::filesystem::path& base, const ArchiveImage& image) {
  const std::pair<std::string_view, const std::vector<std::uint8_t>*> files[] = {
      {data::kIndexExtension, &image.index},
      {data::kNameTableExtension, &image.names},
      {data::kDataExtension, &image.data}};
  std::vector<std::filesystem::path> written;
  auto discard = [&] {
    std::error_code ignored;
    for (const auto& p : written) std::filesystem::remove(p, ignored);
  };
  if (const std::string problem = make_parent_folders(base); !problem.empty()) throw ArchiveError(problem);
  for (const auto& [extension, bytes] : files) {
    std::filesystem::path temporary;
    const std::string problem = write_file_beside(
        with_extension(base, extension),
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), temporary);
    if (!problem.empty()) {
      discard();
      throw ArchiveError(problem);
    }
    written.push_back(temporary);
  }
  // No rename happens until all three files are written, so a failed write leaves an existing
  // archive as it was. A path already renamed no longer exists when discard() runs, and removing
  // it does nothing.
  for (std::size_t i = 0; i < written.size(); ++i) {
    std::error_code error;
    std::filesystem::rename(written[i], with_extension(base, files[i].first), error);
    if (error) {
      discard();
      throw ArchiveError("cannot write " + with_extension(base, files[i].first).string() + ": " + error.message());
    }
  }
}

}  // namespace kobu::tools
