// Archive members: unpacking beside a plain memory copy of the same bytes, and the
// packer's speed and ratio, on real files from Debian packages (those present) and on
// generated data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/packed_stream.h"
#include "tools/arc/member_packer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line ends as they are; a file that cannot be opened gives an empty vector.
Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Picture-like data: rows of slowly changing runs with some noise, 1 MiB.
Bytes generated() {
  // The fixed seed makes the bytes the same in every run, so results stay comparable.
  std::mt19937 random(1);
  Bytes b;
  // The size is tested only between rounds, and a round adds at most 12 + 1 bytes, so the result
  // may pass 1048576 by up to 12.
  while (b.size() < (1u << 20)) {
    const auto value = static_cast<std::uint8_t>(random() % 8 == 0 ? 0xFF : random());
    b.insert(b.end(), 1 + random() % 12, value);
    if (random() % 4 == 0) b.push_back(static_cast<std::uint8_t>(random()));
  }
  return b;
}

void unpack(benchmark::State& state, const Bytes& original) {
  // Packing and the output buffer's allocation stay outside the timed loop; only unpacking is
  // measured.
  const Bytes packed = kobu::tools::pack_member(original);
  Bytes out(original.size());
  for (auto _ : state) {
    const auto r = kobu::data::unpack_member(packed.data(), packed.size(), out.data(), out.size());
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  // Compared after the loop so that the check costs no measured time; it sees what the last
  // iteration left in the buffer.
  if (out != original) state.SkipWithError("unpacked bytes differ");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(original.size()));
}

void copy(benchmark::State& state, const Bytes& original) {
  Bytes out(original.size());
  for (auto _ : state) {
    std::memcpy(out.data(), original.data(), original.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(original.size()));
}

void pack(benchmark::State& state, const Bytes& original) {
  std::size_t packed_size = 0;
  for (auto _ : state) {
    // The packed vector is made and freed inside the loop, so its allocations are part of the
    // packing time.
    const Bytes packed = kobu::tools::pack_member(original);
    packed_size = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  // Counts original bytes, not packed ones, as unpack and copy do, so the three rates can be read
  // side by side.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(original.size()));
  // Packed size over original size: 262144 bytes from 1048576 would show 0.25, and above 1 means
  // the data grew.
  state.counters["ratio"] = static_cast<double>(packed_size) / static_cast<double>(original.size());
}

// Registered at start-up, only for the files that are there.
const bool kRegistered = [] {
  struct Input {
    std::string name;
    Bytes bytes;
  };
  std::vector<Input> inputs;
  for (const char* path :
       {"/usr/share/sounds/alsa/Front_Center.wav", "/usr/share/gocode/src/golang.org/x/image/testdata/video-001.bmp",
        "/usr/share/vim/vim90/tutor/tutor.ja.sjis"}) {
    if (std::filesystem::is_regular_file(path)) {
      inputs.push_back({std::filesystem::path(path).filename().string(), read_bytes(path)});
    }
  }
  inputs.push_back({"generated_1MiB", generated()});
  for (const Input& input : inputs) {
    // The library keeps its own copy of the bytes passed here, which matters because the inputs
    // vector is gone before the benchmarks run.
    benchmark::RegisterBenchmark(("unpack/" + input.name).c_str(), unpack, input.bytes);
    benchmark::RegisterBenchmark(("memcpy/" + input.name).c_str(), copy, input.bytes);
    benchmark::RegisterBenchmark(("pack/" + input.name).c_str(), pack, input.bytes)->Unit(benchmark::kMillisecond);
  }
  // The value itself carries nothing; it gives the constant an initialiser, and that is what runs
  // the registration before main.
  return true;
}();

}  // namespace
