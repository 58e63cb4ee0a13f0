/*
 * Encodes pictures and optional sound held in memory into one container file through FFmpeg.
 * write_test_movie opens the encoders and their streams first, then the output file, then writes
 * the header, the frames and the trailer; the header describes the streams, so they must be
 * complete before it. Pictures and sound take the same path: a frame is filled, sent to its
 * encoder, and whatever packets come out are restamped and written at once. Writer owns every
 * FFmpeg object involved, so any early return releases what had been set up so far.
 */
#include "platform/movie/movie_writer.h"

#include <algorithm>
#include <memory>

#include "platform/movie/ffmpeg.h"

namespace kobu::platform {
namespace {

// The encoder's pixel format: the pictures' own 0xAARRGGBB layout when it takes it (FFV1,
// losslessly), else its first.
AVPixelFormat picture_format(const AVCodec* codec) {
  // A null list means the encoder does not say what it takes; otherwise the list ends with
  // AV_PIX_FMT_NONE.
  if (!codec->pix_fmts) return AV_PIX_FMT_BGR0;
  for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
    if (*f == AV_PIX_FMT_BGR0) return *f;
  return codec->pix_fmts[0];
}

// Prefers packed 16-bit, which stores the movie's samples unchanged. Otherwise the encoder's first
// format is used, and store_samples has to convert to it.
AVSampleFormat sample_format(const AVCodec* codec) {
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16) return *f;
  return codec->sample_fmts[0];
}

// Stores interleaved 16-bit samples into a frame of the encoder's sample format; false for
// a format no encoder of ours asks for.
bool store_samples(AVFrame* frame, const std::int16_t* samples, std::size_t frames) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const auto channels = static_cast<std::size_t>(frame->ch_layout.nb_channels);
  for (std::size_t i = 0; i < frames * channels; ++i) {
    // Planar formats keep one buffer per channel, packed ones interleave all channels in the
    // first. Stereo sample 5 goes to plane 1, index 2 when planar, and to plane 0, index 5 when
    // packed.
    const std::size_t plane = planar ? i % channels : 0, at = planar ? i / channels : i;
    std::uint8_t* base = frame->extended_data[plane];
    // Folding planar formats onto their packed twins lets one case serve both, as plane and index
    // are already settled.
    switch (av_get_packed_sample_fmt(format)) {
      // Unsigned 8-bit sound has its silence at 128: -32768 becomes 0, 0 becomes 128 and 32767
      // becomes 255.
      case AV_SAMPLE_FMT_U8: base[at] = static_cast<std::uint8_t>((samples[i] >> 8) + 128); break;
      case AV_SAMPLE_FMT_S16: reinterpret_cast<std::int16_t*>(base)[at] = samples[i]; break;
      // Scaling by 65536 fills the 32-bit range without overflow: -32768 gives exactly the lowest
      // 32-bit value.
      case AV_SAMPLE_FMT_S32: reinterpret_cast<std::int32_t*>(base)[at] = samples[i] * 65536; break;
      case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(base)[at] = samples[i] / 32768.0f; break;
      default: return false;
    }
  }
  return true;
}

AVChannelLayout channel_layout(const TestMovie& movie) {
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
  return movie.channels == 1 ? mono : stereo;
}

// Holds one movie's encoding state. Pointers stay null until their open step succeeds, and a null
// audio marks a silent movie.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* converter = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  AVFrame* picture = av_frame_alloc();  // in the encoder's pixel format
  bool opened = false;

  // Works after a failure at any stage, since these free functions accept null. The output is
  // closed before the format context, because pb is reached through it; the streams go with that
  // context.
  ~Writer() {
    av_frame_free(&picture);
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(converter);
    avcodec_free_context(&audio);
    avcodec_free_context(&video);
    if (format && opened) avio_closep(&format->pb);
    avformat_free_context(format);
  }

  // Writes out every packet the encoder has ready. EAGAIN (it wants more input) and EOF (it is
  // fully flushed) are both normal ends.
  bool drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // An encoder's priming sound (MP3's, say) comes before time 0; the formats of the
      // time store no such thing, so the file's sound starts with it and the pictures keep
      // their times.
      if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->initial_padding > 0) {
        // The padding counts samples and the audio time base is one tick per sample, so it adds
        // directly: with 1105 of padding, a packet at -1105 moves to 0. Unset times must stay
        // unset.
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += codec->initial_padding;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += codec->initial_padding;
      }
      // Writing the header may change the stream's time base, so it is read afresh for each
      // packet. Picture 3 at 1/10 s becomes 300 in a 1/1000 s stream.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's data and leaves it blank, so the same packet serves the
      // next round.
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  // A null frame tells the encoder that input has ended, and the drain then collects what it still
  // held back.
  bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* f) {
    return avcodec_send_frame(codec, f) >= 0 && drain(codec, stream);
  }

  AVStream* add_stream(AVCodecContext* codec) {
    // The flag must be set before the encoder opens, because opening is when it prepares its
    // header data; the parameters are copied to the stream only afterwards for the same reason.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec, codec->codec, nullptr) < 0) return nullptr;
    AVStream* s = avformat_new_stream(format, nullptr);
    if (!s || avcodec_parameters_from_context(s->codecpar, codec) < 0) return nullptr;
    s->time_base = codec->time_base;
    return s;
  }

  bool open_video(const TestMovie& movie) {
    const AVCodec* codec = avcodec_find_encoder_by_name(movie.video_codec.c_str());
    if (!codec || !(video = avcodec_alloc_context3(codec))) return false;
    video->width = movie.width;
    video->height = movie.height;
    video->pix_fmt = picture_format(codec);
    // One tick per picture, so a picture's index is its timestamp.
    video->time_base = AVRational{1, movie.frames_per_second};
    video->framerate = AVRational{movie.frames_per_second, 1};
    // Every picture a key frame: seeking lands on the picture asked for.
    video->gop_size = 1;
    video->max_b_frames = 0;
    if (!(video_stream = add_stream(video))) return false;
    picture->format = video->pix_fmt;
    picture->width = movie.width;
    picture->height = movie.height;
    if (av_frame_get_buffer(picture, 0) < 0) return false;
    converter = picture_converter(nullptr, movie.width, movie.height, AV_PIX_FMT_BGR0, true, video->pix_fmt);
    return converter != nullptr;
  }

  bool open_audio(const TestMovie& movie) {
    const AVCodec* codec = avcodec_find_encoder_by_name(movie.audio_codec.c_str());
    if (!codec || !(audio = avcodec_alloc_context3(codec))) return false;
    audio->sample_fmt = sample_format(codec);
    audio->sample_rate = movie.sample_rate;
    audio->ch_layout = channel_layout(movie);
    audio->bit_rate = 128000;
    // One tick per stereo or mono frame, so the count of frames already written is the next
    // timestamp.
    audio->time_base = AVRational{1, movie.sample_rate};
    return (audio_stream = add_stream(audio)) != nullptr;
  }

  // The frames of sound an encoder takes at once; 0 when any number will do.
  std::size_t audio_block() const {
    if (audio->frame_size <= 0 || (audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) return 0;
    return static_cast<std::size_t>(audio->frame_size);
  }

  // `frames` of sound from `samples`, padded with silence to `block` frames when the
  // encoder takes no shorter last block.
  bool send_audio(const std::int16_t* samples, std::size_t frames, std::size_t block, std::int64_t pts) {
    // With a block of 1152 and 500 frames left, 652 silent frames are added unless the encoder
    // accepts a short last block. A block of 0 never pads.
    const bool short_ok = audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    const std::size_t length = block && !short_ok ? block : frames;
    // The frame is shared with send_picture, so its old buffer and settings are dropped first.
    // Format, layout and length must be set before av_frame_get_buffer, which sizes the buffer
    // from them.
    av_frame_unref(frame);
    frame->format = audio->sample_fmt;
    frame->sample_rate = audio->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0) return false;
    frame->nb_samples = static_cast<int>(length);
    if (av_frame_get_buffer(frame, 0) < 0) return false;
    const auto channels = static_cast<std::size_t>(audio->ch_layout.nb_channels);
    std::vector<std::int16_t> padded(samples, samples + frames * channels);
    padded.resize(length * channels, 0);
    if (!store_samples(frame, padded.data(), length)) return false;
    frame->pts = pts;
    return send(audio, audio_stream, frame);
  }

  bool send_picture(const TestMovie& movie, std::size_t i) {
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_BGR0;
    frame->width = movie.width;
    frame->height = movie.height;
    // The encoder may still hold a reference to the previous picture's buffer; making it writable
    // gives this one a separate buffer in that case.
    if (av_frame_get_buffer(frame, 0) < 0 || av_frame_make_writable(picture) < 0) return false;
    for (int y = 0; y < movie.height; ++y) {
      // Rows are found through linesize, as FFmpeg may pad each one beyond its width.
      auto* row =
          reinterpret_cast<std::uint32_t*>(frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0]);
      if (movie.pictures.empty())
        std::fill_n(row, movie.width, movie.colours[i] & 0xFFFFFFu);
      else
        for (int x = 0; x < movie.width; ++x)
          row[x] = movie.pictures[i][static_cast<std::size_t>(y) * movie.width + x] & 0xFFFFFFu;
    }
    sws_scale(converter, frame->data, frame->linesize, 0, movie.height, picture->data, picture->linesize);
    picture->pts = static_cast<std::int64_t>(i);
    return send(video, video_stream, picture);
  }
};

}  // namespace

bool write_test_movie(const std::string& disk_path, const TestMovie& movie) {
  if (movie.channels != 1 && movie.channels != 2) return false;
  Writer w;
  if (!w.packet || !w.frame || !w.picture) return false;
  if (avformat_alloc_output_context2(&w.format, nullptr, movie.container.c_str(), disk_path.c_str()) < 0) return false;
  if (!w.open_video(movie)) return false;
  if (!movie.samples.empty() && !w.open_audio(movie)) return false;
  if (avio_open(&w.format->pb, disk_path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  w.opened = true;
  if (avformat_write_header(w.format, nullptr) < 0) return false;

  // Sound first, about a picture's length before each picture, so that the file
  // interleaves them; in the encoder's own blocks when it has them.
  const std::size_t block = w.audio ? w.audio_block() : 0;
  const std::size_t per_picture = static_cast<std::size_t>(movie.sample_rate / movie.frames_per_second);
  const std::size_t picture_count = movie.pictures.empty() ? movie.colours.size() : movie.pictures.size();
  const std::size_t picture_size = static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height);
  for (const std::vector<std::uint32_t>& picture : movie.pictures)
    if (picture.size() != picture_size) return false;
  const auto channels = static_cast<std::size_t>(movie.channels);
  // A copy, because silence may be appended below.
  std::vector<std::int16_t> sound = movie.samples;
  // An encoder that cannot be drained (Windows Media Audio's) keeps its delay's worth of
  // sound, and its decoder one block more: silence after the end pushes all of the movie's
  // own through both.
  if (w.audio && !(w.audio->codec->capabilities & AV_CODEC_CAP_DELAY))
    if (w.audio->initial_padding > 0)
      sound.resize(sound.size() + channels * (static_cast<std::size_t>(w.audio->initial_padding) + block), 0);
  const std::size_t sample_frames = sound.size() / channels;
  std::size_t written = 0;
  // Runs until both pictures and sound are used up. At 22050 Hz and 10 pictures a second, 2205
  // frames are due before picture 0; blocks of 1152 bring the count to 2304, then the picture
  // follows. Once the pictures run out, the inner loop writes all remaining sound.
  for (std::size_t i = 0; i < picture_count || written < sample_frames; ++i) {
    const std::size_t due = std::min(sample_frames, (i + 1) * per_picture);
    while (w.audio && written < sample_frames && (written < due || i >= picture_count)) {
      const std::size_t n = std::min(block ? block : per_picture, sample_frames - written);
      if (!w.send_audio(sound.data() + written * channels, n, block, static_cast<std::int64_t>(written))) return false;
      written += n;
    }
    if (i < picture_count && !w.send_picture(movie, i)) return false;
  }
  // Both encoders are flushed before the trailer, since no packet may follow it.
  if (!w.send(w.video, w.video_stream, nullptr)) return false;
  if (w.audio && !w.send(w.audio, w.audio_stream, nullptr)) return false;
  return av_write_trailer(w.format) >= 0;
}

}  // namespace kobu::platform
