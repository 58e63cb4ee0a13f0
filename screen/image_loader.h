#pragma once
// Putting pictures into frames: the file "<base name>.bmp" read by name, its format
// recognised (FD, FE or Windows bitmap), decoded and placed at a frame point, in the
// foreground or on a loader thread that every graphics command waits for through the
// frame's `pending_loads`.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/diagnostics.h"
#include "base/memory_budget.h"
#include "base/settings.h"
#include "data/resources.h"
#include "gfx/frame.h"
#include "gfx/frame_changes.h"
#include "gfx/frame_table.h"
#include "screen/bit_reader.h"
#include "screen/bmp_loader.h"
#include "screen/decoded_picture.h"
#include "screen/picture_format.h"
#include "screen/picture_placement.h"

namespace kobu::screen {

// The formatted file name, with its NUL, fits this many bytes.
inline constexpr std::size_t kMaxNameBytes = 260;

// A picture file decoded and ready to be drawn: the decoded array of FD and FE pictures,
// or the bitmap's view of the file bytes (which must outlive it).
struct PreparedPicture {
  PictureFormat format = PictureFormat::Unknown;
  DecodedPicture decoded;
  std::optional<BitmapView> bitmap;
  // The decoded array's share of the memory budget.
  base::MemoryCharge charge;
};

// FD and FE arrays are charged to `budget` (null: unbounded) as `what`: one the budget
// cannot take is not decoded, and nothing is drawn.
PreparedPicture prepare_picture(const std::uint8_t* data, std::size_t size, const GammaTables& gamma, bool use_mmx,
                                base::MemoryBudget* budget = nullptr, std::string_view what = {});
// Draws what prepare_picture made; nothing for an unknown format or an undrawable bitmap.
void draw_prepared(gfx::Frame& frame, const PreparedPicture& picture, std::int32_t x, std::int32_t y,
                   AlphaModes alpha, bool use_mmx, gfx::FrameChangeListener* listener);
// Both steps on a picture file in memory; the recognised format.
PictureFormat place_picture(gfx::Frame& frame, const std::uint8_t* data, std::size_t size, std::int32_t x,
                            std::int32_t y, AlphaModes alpha, const GammaTables& gamma, bool use_mmx,
                            gfx::FrameChangeListener* listener);

// One background load, owned by its loader thread.
struct ImageLoadRequest {
  gfx::Frame* frame = nullptr;
  std::int32_t x = 0;
  std::int32_t y = 0;
  char name[kMaxNameBytes] = {};
  std::int32_t alpha_a = 0;
  std::int32_t alpha_b = 0;
  // Taken on the main thread when the load is asked for.
  gfx::FrameChangeListener* listener = nullptr;
  bool use_mmx = false;
};

class ImageLoader {
 public:
  // The picture files being read and the arrays they are decoded into are charged to
  // `budget` (null: unbounded); `trace` (may be null) logs the pictures refused.
  ImageLoader(data::Resources& resources, const gfx::FrameTable& frames, const base::Settings& settings,
              base::MemoryBudget* budget = nullptr, base::Diagnostics* trace = nullptr);
  // Joins every loader thread.
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Sets `has_alpha` (1 for the pair 0, 0), reads and draws the picture and sets
  // `changed`; with `background` not 0 on a loader thread, the call returning at once.
  // A missing file or an unknown format leaves the pixels as they were; a missing file
  // (or a name too long for the 260-byte file name) does not set `changed`. Main thread.
  void load_image(gfx::Frame& frame, std::int32_t x, std::int32_t y, std::string_view base_name,
                  std::int32_t alpha_a, std::int32_t alpha_b, std::int32_t background);

  // Width, height and depth from the header of "<base name>.bmp", read without loading
  // the whole file; nothing when the file is not found (or too short to hold them).
  std::optional<PictureSize> probe_image_size(std::string_view base_name);
  // The same for a frame to be made to fit the picture. A header whose size no frame can
  // have (negative) or that claims more pixels than the file could hold at its format's
  // best ratio refuses the picture, as if the file were not there, and is traced in the
  // error log; so a few crafted bytes never make a large frame.
  std::optional<PictureSize> probe_new_frame_size(std::string_view base_name);

  // Waits for every loader thread to end and releases it.
  void join_loader_threads();
  // Loader threads started and not yet released (finished ones are released by the next
  // load_image).
  std::size_t loader_threads() const { return threads_.size(); }

  const GammaTables& gamma_tables() const { return gamma_; }

 private:
  struct LoaderThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  // The file name for a base name (up to its first NUL); nothing when it does not fit.
  static std::optional<std::string> file_name(std::string_view base_name);
  void run_load(const ImageLoadRequest& request);
  void release_finished_threads();

  // The header of "<base name>.bmp", as many bytes as the size probe reads, and the size
  // of the whole file; nothing when the file is not found.
  struct Header {
    std::string file;
    std::vector<std::uint8_t> head;
    std::int64_t file_size = 0;
  };
  std::optional<Header> read_header(std::string_view base_name);

  data::Resources& resources_;
  const gfx::FrameTable& frames_;
  const base::Settings& settings_;
  base::MemoryBudget* budget_;
  base::Diagnostics* trace_;
  const GammaTables gamma_;
  // Loader threads write into frames one at a time, under the frame table's pixel lock: two
  // loads into the same frame never interleave their pixels, the later one to finish wins
  // where they overlap, and nothing reads pixels being written.
  std::list<LoaderThread> threads_;
};

}  // namespace kobu::screen
