#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kobu::platform {

// A streaming sample-rate converter for interleaved float frames (libsoxr, high quality,
// one thread, so the same input gives the same output on every run). The output is
// aligned with the input: the filter's delay is taken out.
class RateConverter {
 public:
  RateConverter(double input_rate, double output_rate, unsigned channels);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // False when the library refused the rates or the channel count.
  bool valid() const { return state_ != nullptr; }
  unsigned channels() const { return channels_; }
  // Converts `frames` input frames and appends whatever output is ready to `out`.
  void process(const float* in, std::size_t frames, std::vector<float>& out);
  // The input has ended: appends the rest of the output.
  void flush(std::vector<float>& out);

 private:
  void run(const float* in, std::size_t frames, std::vector<float>& out);

  struct State;
  State* state_ = nullptr;
  unsigned channels_;
  double ratio_;
};

}  // namespace kobu::platform
