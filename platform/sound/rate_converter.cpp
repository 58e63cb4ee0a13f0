/*
 * Streams interleaved float frames through the one soxr stream held in state_. process() and
 * flush() both end in run(), which grows the caller's vector, lets soxr fill it and trims it to
 * what was made. flush() ends the stream, so it comes after the last process().
 */
#include "platform/sound/rate_converter.h"

#include <soxr.h>

namespace kobu::platform {

struct RateConverter::State {
  soxr_t soxr = nullptr;
};

RateConverter::RateConverter(double input_rate, double output_rate, unsigned channels)
    : channels_(channels), ratio_(input_rate > 0 ? output_rate / input_rate : 1.0) {
  // On bad arguments or a soxr error state_ stays null: valid() is then false, and run() returns
  // at once without touching the output.
  if (channels == 0 || input_rate <= 0 || output_rate <= 0) return;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_t soxr = soxr_create(input_rate, output_rate, channels, &error, &io, &quality, &runtime);
  if (error != nullptr || soxr == nullptr) {
    if (soxr != nullptr) soxr_delete(soxr);
    return;
  }
  state_ = new State{soxr};
}

RateConverter::~RateConverter() {
  if (state_ == nullptr) return;
  soxr_delete(state_->soxr);
  delete state_;
}

void RateConverter::process(const float* in, std::size_t frames, std::vector<float>& out) {
  static const float kNoInput = 0.0f;
  // A null input would end the stream; an empty one only drains what is ready.
  run(frames > 0 ? in : &kNoInput, frames, out);
}

void RateConverter::flush(std::vector<float>& out) { run(nullptr, 0, out); }

void RateConverter::run(const float* in, std::size_t frames, std::vector<float>& out) {
  if (state_ == nullptr) return;
  std::size_t used = 0;
  for (;;) {
    // The room is an estimate with 256 spare frames: 1024 frames at a ratio of 2 get 2304. If soxr
    // fills it all, more may be waiting and the loop goes round again.
    const std::size_t room = static_cast<std::size_t>(static_cast<double>(frames - used) * ratio_) + 256;
    const std::size_t start = out.size();
    out.resize(start + room * channels_);
    std::size_t in_done = 0, out_done = 0;
    const float* from = in == nullptr ? nullptr : in + used * channels_;
    soxr_process(state_->soxr, from, in == nullptr ? 0 : frames - used, in == nullptr ? nullptr : &in_done,
                 out.data() + start, room, &out_done);
    out.resize(start + out_done * channels_);
    used += in_done;
    // Done when all the input is taken and the output did not fill the room given.
    if (used >= frames && out_done < room) return;
  }
}

}  // namespace kobu::platform
