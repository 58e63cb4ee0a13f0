#include "platform/movie/movie_stream.h"

#include <algorithm>

#include "platform/movie/ffmpeg.h"

namespace kobu::platform {
namespace {

// How far the decoder runs ahead of what is shown and heard.
constexpr std::size_t kPicturesAhead = 12;
constexpr std::size_t kSamplesAhead = 44100 * 2 * 2;  // two seconds, both channels
// Sound is mixed slightly ahead of the clock; pictures this far behind it are still kept.
constexpr std::int64_t kAudioLeadNs = 200'000'000;
// A broken header can give any rate and channel count, and the resampler's tables grow
// with the ratio of the rates (a rate of 900 MHz took seconds to set up): a sound track
// outside these is not played, and the movie plays silent.
constexpr int kLowestSampleRate = 1000;
constexpr int kHighestSampleRate = 768000;
constexpr int kMostChannels = 64;

std::int64_t to_ns(std::int64_t ts, AVRational base) {
  return av_rescale_q(ts, base, AVRational{1, 1'000'000'000});
}

}  // namespace

struct MovieDecoders {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_index = -1, audio_index = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  AVRational frame_interval{0, 1};
  // The container's first time: movie time 0. MPEG program streams start at their
  // multiplexer's delay (half a second, often), not at 0.
  std::int64_t origin_ns = 0;

  std::int64_t movie_ns(std::int64_t ts, int index) const {
    return to_ns(ts, format->streams[index]->time_base) - origin_ns;
  }

  ~MovieDecoders() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    sws_freeContext(scaler);
    avcodec_free_context(&audio);
    avcodec_free_context(&video);
    avformat_close_input(&format);
  }

  AVCodecContext* open_decoder(int index) {
    const AVCodecParameters* par = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    // One decoding thread each: the decoder thread is the movie's own.
    c->thread_count = 1;
    if (avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }

  bool open_resampler() {
    if (audio->sample_rate < kLowestSampleRate || audio->sample_rate > kHighestSampleRate ||
        audio->ch_layout.nb_channels > kMostChannels)
      return false;
    AVChannelLayout in{};
    if (audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio->ch_layout.nb_channels <= 0)
      av_channel_layout_default(&in, std::max(audio->ch_layout.nb_channels, 1));
    else
      av_channel_layout_copy(&in, &audio->ch_layout);
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    const int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, 44100, &in, audio->sample_fmt,
                                      audio->sample_rate, 0, nullptr);
    const bool mono = in.nb_channels == 1;
    av_channel_layout_uninit(&in);
    if (r < 0) return false;
    // A mono track plays at its own level on both sides, as the system's movie player has
    // it; the resampler's own matrix would put it 3 dB down on each (a centre channel).
    const double both_sides[2] = {1.0, 1.0};
    if (mono && swr_set_matrix(resampler, both_sides, 1) < 0) return false;
    return swr_init(resampler) >= 0;
  }
};

namespace {

// How far the packets reach, read through once (the decoders start again from the
// beginning afterwards).
std::int64_t packet_span_ns(MovieDecoders& d) {
  std::int64_t end = 0;
  std::int64_t next_video = 0;
  const std::int64_t interval = d.video ? to_ns(1, d.frame_interval) : 0;
  while (av_read_frame(d.format, d.packet) >= 0) {
    const AVStream* s = d.format->streams[d.packet->stream_index];
    if (d.packet->stream_index == d.video_index || d.packet->stream_index == d.audio_index) {
      const std::int64_t ts = d.packet->pts != AV_NOPTS_VALUE ? d.packet->pts : d.packet->dts;
      std::int64_t at = ts != AV_NOPTS_VALUE ? d.movie_ns(ts, d.packet->stream_index) : -1;
      std::int64_t length = d.packet->duration > 0 ? to_ns(d.packet->duration, s->time_base) : 0;
      if (d.packet->stream_index == d.video_index) {
        // A picture known only by its decoding time is shown no earlier than the one
        // before it ends (MPEG gives a presentation time to the first picture of a packet
        // only; the decoding times of the others run a picture early).
        if (at < 0 || d.packet->pts == AV_NOPTS_VALUE) at = std::max(at, next_video);
        if (length == 0) length = interval;
        next_video = at + length;
      }
      if (at >= 0) end = std::max(end, at + length);
    }
    av_packet_unref(d.packet);
  }
  return end;
}

}  // namespace

MovieStream::MovieStream(bool exact) : exact_(exact) {}

MovieStream::~MovieStream() { stop_thread(); }

bool MovieStream::open(const std::string& disk_path) {
  auto d = std::make_unique<MovieDecoders>();
  if (avformat_open_input(&d->format, disk_path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(d->format, nullptr) < 0) return false;
  d->video_index = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  d->audio_index = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (d->video_index >= 0) {
    d->video = d->open_decoder(d->video_index);
    if (!d->video || d->video->width <= 0 || d->video->height <= 0) return false;
    const AVStream* s = d->format->streams[d->video_index];
    AVRational rate = av_guess_frame_rate(d->format, const_cast<AVStream*>(s), nullptr);
    d->frame_interval = rate.num > 0 ? av_inv_q(rate) : AVRational{1, 25};
  }
  if (d->audio_index >= 0) {
    d->audio = d->open_decoder(d->audio_index);
    // A sound track that cannot be decoded leaves a silent movie.
    if (d->audio && !d->open_resampler()) avcodec_free_context(&d->audio);
  }
  if (!d->video && !d->audio) return false;
  d->packet = av_packet_alloc();
  d->frame = av_frame_alloc();
  if (!d->packet || !d->frame) return false;
  if (d->video) {
    video_width_ = d->video->width;
    video_height_ = d->video->height;
  }
  audio_ = d->audio != nullptr;
  if (d->format->start_time != AV_NOPTS_VALUE && d->format->start_time > 0)
    d->origin_ns = av_rescale_q(d->format->start_time, AV_TIME_BASE_Q, AVRational{1, 1'000'000'000});
  duration_ns_ = d->format->duration > 0 ? d->format->duration * 1000 : 0;
  // Only a length the container stores is taken as it stands. One guessed from the bit
  // rate can be far off (an MPEG stream without time codes), and one guessed from the last
  // time codes is a picture long for an MPEG program stream without sound (its last packet
  // holds every picture, timed by the first): the packets' own times say how long it is.
  if (d->format->duration_estimation_method != AVFMT_DURATION_FROM_STREAM || duration_ns_ == 0)
    duration_ns_ = std::max<std::int64_t>(packet_span_ns(*d), 0);
  decoders_ = std::move(d);
  return true;
}

void MovieStream::stop_thread() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  space_free_.notify_all();
  data_ready_.notify_all();
  thread_.join();
}

void MovieStream::start_at(std::int64_t position_ns, std::int64_t stop_ns) {
  stop_thread();
  if (!decoders_) return;
  MovieDecoders& d = *decoders_;
  const std::int64_t ts = av_rescale_q(position_ns + d.origin_ns, AVRational{1, 1'000'000'000}, AV_TIME_BASE_Q);
  av_seek_frame(d.format, -1, ts, AVSEEK_FLAG_BACKWARD);
  if (d.video) avcodec_flush_buffers(d.video);
  if (d.audio) {
    avcodec_flush_buffers(d.audio);
    swr_init(d.resampler);
  }
  {
    const std::lock_guard lock(mutex_);
    quit_ = false;
    video_done_ = d.video == nullptr;
    audio_done_ = d.audio == nullptr;
    start_ns_ = position_ns;
    audio_allowed_ = stop_ns <= position_ns ? 0
                     : stop_ns == kNoStop  ? UINT64_MAX
                                           : static_cast<std::uint64_t>(static_cast<unsigned __int128>(stop_ns - position_ns) *
                                                                        44100 / 1'000'000'000);
    pictures_.clear();
    shown_.reset();
    video_end_ns_ = position_ns;
    samples_.clear();
    audio_given_ = 0;
    audio_dropped_ = 0;
    audio_end_ns_ = position_ns;
    video_wanted_ns_ = -1;
    audio_wanted_ = false;
    floor_ns_ = position_ns;
  }
  thread_ = std::thread([this] { decode_loop(); });
}

bool MovieStream::may_decode() const {
  if (quit_) return false;
  const bool video_room = video_done_ || pictures_.size() < kPicturesAhead || audio_wanted_;
  const bool audio_room = audio_done_ || samples_.size() < kSamplesAhead || video_wanted_ns_ >= 0;
  return video_room && audio_room;
}

void MovieStream::trim() {
  while (pictures_.size() >= 2 && pictures_[1].pts_ns <= floor_ns_) pictures_.pop_front();
}

void MovieStream::push_picture(std::int64_t pts_ns, std::int64_t end_ns, std::shared_ptr<const MovieFrame> frame) {
  {
    const std::lock_guard lock(mutex_);
    // Decoders may hand pictures out of order only by mistake: times never go back.
    if (!pictures_.empty()) pts_ns = std::max(pts_ns, pictures_.back().pts_ns);
    pictures_.push_back({pts_ns, std::move(frame)});
    video_end_ns_ = std::max(video_end_ns_, end_ns);
    trim();
  }
  data_ready_.notify_all();
}

void MovieStream::push_audio(const std::int16_t* samples, std::size_t frames, std::int64_t pts_ns) {
  {
    const std::lock_guard lock(mutex_);
    std::size_t skip = 0;
    // Sound before the start position (from the key frame the seek went back to) is not
    // played.
    if (pts_ns < start_ns_) {
      const auto early = static_cast<std::uint64_t>((start_ns_ - pts_ns) * 44100 / 1'000'000'000);
      if (early > audio_dropped_) skip = static_cast<std::size_t>(std::min<std::uint64_t>(early - audio_dropped_, frames));
    }
    audio_dropped_ += skip;
    samples_.insert(samples_.end(), samples + 2 * skip, samples + 2 * frames);
    const std::uint64_t total = audio_given_ + samples_.size() / 2;
    audio_end_ns_ = start_ns_ + static_cast<std::int64_t>(total * 1'000'000'000 / 44100);
  }
  data_ready_.notify_all();
}

namespace {

// Every pixel's alpha byte made 255. In blocks of a fixed count, which the compiler turns
// into vector instructions (a loop over the whole count it leaves one pixel at a time).
void set_opaque(std::vector<std::uint32_t>& pixels) {
  constexpr std::size_t kBlock = 16;
  std::uint32_t* p = pixels.data();
  const std::size_t n = pixels.size();
  std::size_t k = 0;
  for (; k + kBlock <= n; k += kBlock)
    for (std::size_t j = 0; j < kBlock; ++j) p[k + j] |= 0xFF000000u;
  for (; k < n; ++k) p[k] |= 0xFF000000u;
}

}  // namespace

void MovieStream::decode_loop() {
  MovieDecoders& d = *decoders_;
  std::vector<std::int16_t> converted;
  std::int64_t next_video_ns = 0;
  const std::int64_t interval_ns = to_ns(1, d.frame_interval);
  auto drain_video = [&]() {
    while (avcodec_receive_frame(d.video, d.frame) >= 0) {
      const AVFrame* f = d.frame;
      const std::int64_t ts = f->best_effort_timestamp;
      const std::int64_t pts =
          ts == AV_NOPTS_VALUE ? next_video_ns : d.movie_ns(ts, d.video_index);
      const std::int64_t length =
          f->pkt_duration > 0 ? to_ns(f->pkt_duration, d.format->streams[d.video_index]->time_base) : interval_ns;
      next_video_ns = pts + length;
      auto picture = std::make_shared<MovieFrame>();
      picture->width = f->width;
      picture->height = f->height;
      picture->pixels.resize(static_cast<std::size_t>(f->width) * static_cast<std::size_t>(f->height));
      d.scaler = picture_converter(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                   f->color_range == AVCOL_RANGE_JPEG, AV_PIX_FMT_BGRA);
      if (d.scaler) {
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(picture->pixels.data()), nullptr, nullptr, nullptr};
        const int strides[4] = {f->width * 4, 0, 0, 0};
        sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, strides);
      }
      set_opaque(picture->pixels);
      push_picture(pts, pts + length, std::move(picture));
      av_frame_unref(d.frame);
    }
  };
  auto convert_audio = [&](const AVFrame* f, std::int64_t pts_ns) {
    const int room = swr_get_out_samples(d.resampler, f ? f->nb_samples : 0);
    if (room <= 0) return;
    converted.resize(static_cast<std::size_t>(room) * 2);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(converted.data())};
    const int n = swr_convert(d.resampler, out, room, f ? const_cast<const std::uint8_t**>(f->extended_data) : nullptr,
                              f ? f->nb_samples : 0);
    if (n > 0) push_audio(converted.data(), static_cast<std::size_t>(n), pts_ns);
  };
  auto drain_audio = [&]() {
    while (avcodec_receive_frame(d.audio, d.frame) >= 0) {
      const std::int64_t ts = d.frame->best_effort_timestamp;
      convert_audio(d.frame, ts == AV_NOPTS_VALUE ? INT64_MAX : d.movie_ns(ts, d.audio_index));
      av_frame_unref(d.frame);
    }
  };
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      space_free_.wait(lock, [&] { return quit_ || may_decode(); });
      if (quit_) return;
    }
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) break;
    if (d.video && d.packet->stream_index == d.video_index) {
      avcodec_send_packet(d.video, d.packet);
      drain_video();
    } else if (d.audio && d.packet->stream_index == d.audio_index) {
      avcodec_send_packet(d.audio, d.packet);
      drain_audio();
    }
    av_packet_unref(d.packet);
  }
  // The end of the file: what the decoders still hold, then the resampler's tail.
  if (d.video) {
    avcodec_send_packet(d.video, nullptr);
    drain_video();
  }
  if (d.audio) {
    avcodec_send_packet(d.audio, nullptr);
    drain_audio();
    convert_audio(nullptr, INT64_MAX);
  }
  {
    const std::lock_guard lock(mutex_);
    video_done_ = true;
    audio_done_ = true;
  }
  data_ready_.notify_all();
}

bool MovieStream::frame_at(std::int64_t t_ns, MovieFrame& frame) {
  std::unique_lock lock(mutex_);
  auto later_known = [&] { return quit_ || video_done_ || (!pictures_.empty() && pictures_.back().pts_ns > t_ns); };
  // Later calls ask for later times: pictures before this one can go.
  floor_ns_ = std::max(floor_ns_, t_ns);
  trim();
  if (exact_ && !later_known()) {
    video_wanted_ns_ = t_ns;
    space_free_.notify_all();
    data_ready_.wait(lock, later_known);
    video_wanted_ns_ = -1;
  }
  floor_ns_ = std::max(floor_ns_, t_ns);
  trim();
  if (!pictures_.empty() && pictures_.front().pts_ns <= t_ns) shown_ = pictures_.front().frame;
  // Before the first picture's time the first picture shows already.
  if (!shown_ && !pictures_.empty()) shown_ = pictures_.front().frame;
  lock.unlock();
  space_free_.notify_all();
  if (!shown_) return false;
  frame = *shown_;
  return true;
}

bool MovieStream::ended_by(std::int64_t t_ns) {
  std::unique_lock lock(mutex_);
  auto known = [&] {
    return quit_ || (video_done_ && audio_done_) ||
           ((video_done_ || (!pictures_.empty() && pictures_.back().pts_ns > t_ns)) &&
            (audio_done_ || audio_end_ns_ > t_ns));
  };
  floor_ns_ = std::max(floor_ns_, t_ns);
  trim();
  if (exact_ && !known()) {
    video_wanted_ns_ = t_ns;
    audio_wanted_ = true;
    space_free_.notify_all();
    data_ready_.wait(lock, known);
    video_wanted_ns_ = -1;
    audio_wanted_ = false;
  }
  if (!video_done_ || !audio_done_) return false;
  const bool pictures_over = video_end_ns_ <= t_ns;
  const bool sound_over = samples_.empty() || audio_end_ns_ <= t_ns;
  return pictures_over && sound_over;
}

std::size_t MovieStream::read_audio(std::int16_t* out, std::size_t frames) {
  std::unique_lock lock(mutex_);
  // Nothing is heard beyond the stop position.
  frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, audio_allowed_ - std::min(audio_allowed_, audio_given_)));
  if (frames == 0) return 0;
  auto enough = [&] { return quit_ || audio_done_ || samples_.size() >= frames * 2; };
  if (exact_ && !enough()) {
    audio_wanted_ = true;
    space_free_.notify_all();
    data_ready_.wait(lock, enough);
    audio_wanted_ = false;
  }
  const std::size_t n = std::min(frames, samples_.size() / 2);
  std::copy_n(samples_.begin(), n * 2, out);
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(n * 2));
  audio_given_ += n;
  const std::int64_t heard = start_ns_ + static_cast<std::int64_t>(audio_given_ * 1'000'000'000 / 44100);
  floor_ns_ = std::max(floor_ns_, heard - kAudioLeadNs);
  trim();
  lock.unlock();
  space_free_.notify_all();
  return n;
}

std::int64_t MovieStream::started_ns() {
  const std::lock_guard lock(mutex_);
  return start_ns_;
}

std::uint64_t MovieStream::audio_frames_read() {
  const std::lock_guard lock(mutex_);
  return audio_given_;
}

}  // namespace kobu::platform
