/*
 * Encodes a described movie into an AVI file through FFmpeg. write_test_movie sets up the encoders
 * and streams, writes the header, then alternates a piece of sound with a picture until both run
 * out, flushes the encoders and writes the trailer. Each frame goes through Writer::send, which
 * moves the finished packets into the file. Any failure returns false at once and leaves the
 * releasing to Writer's destructor, so a partly written file can remain on disk.
 */
#include "platform/movie_writer.h"

#include <algorithm>
#include <memory>

#include "platform/ffmpeg.h"

namespace kobu::platform {
namespace {

// Owns the FFmpeg objects of one file. Members stay null until they are made, and the free
// functions accept null, so it can be destroyed at any stage of the setup.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool opened = false;

  ~Writer() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&audio);
    avcodec_free_context(&video);
    // The file handle hangs off the format context, so it is closed before that context is freed.
    if (format && opened) avio_closep(&format->pb);
    avformat_free_context(format);
  }

  // Writes out the packets the encoder has ready. EAGAIN means it wants another frame and EOF that
  // a flush is complete; both are normal ends.
  bool drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // Writing the header may change the stream's time base, so timestamps are converted from the
      // encoder's units to whatever the stream uses now.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }

  // A null `f` starts the flush, after which the codec takes no more frames. Draining after each
  // frame keeps the encoder's output from filling up and blocking the next send.
  bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* f) {
    return avcodec_send_frame(codec, f) >= 0 && drain(codec, stream);
  }
};

}  // namespace

bool write_test_movie(const std::string& disk_path, const TestMovie& movie) {
  Writer w;
  if (!w.packet || !w.frame) return false;
  if (avformat_alloc_output_context2(&w.format, nullptr, "avi", disk_path.c_str()) < 0) return false;
  const AVCodec* ffv1 = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!ffv1 || !pcm) return false;
  w.video_stream = avformat_new_stream(w.format, nullptr);
  w.video = avcodec_alloc_context3(ffv1);
  if (!w.video_stream || !w.video) return false;
  w.video->width = movie.width;
  w.video->height = movie.height;
  // As a little-endian 32-bit word this layout is 0x00RRGGBB, so the colours can be stored without
  // reordering.
  w.video->pix_fmt = AV_PIX_FMT_BGR0;
  w.video->time_base = AVRational{1, movie.frames_per_second};
  w.video->framerate = AVRational{movie.frames_per_second, 1};
  // Makes each picture a key frame, decodable without the ones before it.
  w.video->gop_size = 1;
  if (avcodec_open2(w.video, ffv1, nullptr) < 0) return false;
  avcodec_parameters_from_context(w.video_stream->codecpar, w.video);
  w.video_stream->time_base = w.video->time_base;
  if (!movie.samples.empty()) {
    w.audio_stream = avformat_new_stream(w.format, nullptr);
    w.audio = avcodec_alloc_context3(pcm);
    if (!w.audio_stream || !w.audio) return false;
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    w.audio->sample_rate = movie.sample_rate;
    w.audio->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    w.audio->time_base = AVRational{1, movie.sample_rate};
    if (avcodec_open2(w.audio, pcm, nullptr) < 0) return false;
    avcodec_parameters_from_context(w.audio_stream->codecpar, w.audio);
    w.audio_stream->time_base = w.audio->time_base;
  }
  if (avio_open(&w.format->pb, disk_path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  w.opened = true;
  if (avformat_write_header(w.format, nullptr) < 0) return false;

  // Sound first, in pieces of a picture's length, so that the file interleaves them.
  const std::size_t per_picture = static_cast<std::size_t>(movie.sample_rate / movie.frames_per_second);
  // A left and a right sample make one sample frame, the unit of `written` and of the sound
  // timestamps.
  const std::size_t sample_frames = movie.samples.size() / 2;
  // When `pictures` has entries it is used and `colours` is ignored.
  const std::size_t picture_count = movie.pictures.empty() ? movie.colours.size() : movie.pictures.size();
  const std::size_t picture_size = static_cast<std::size_t>(movie.width) * static_cast<std::size_t>(movie.height);
  for (const std::vector<std::uint32_t>& picture : movie.pictures)
    if (picture.size() != picture_size) return false;
  std::size_t written = 0;
  // Runs until the longer of the two is finished, so sound may go on after the last picture.
  for (std::size_t i = 0; i < picture_count || written < sample_frames; ++i) {
    if (w.audio && written < sample_frames) {
      // At 22050 Hz and 10 pictures a second a piece is 2205 sample frames; 5000 in all go out as
      // 2205, 2205 and 590.
      const std::size_t n = std::min(per_picture, sample_frames - written);
      // Lets go of the previous buffer, which the encoder may still reference, so that a new one
      // is allocated.
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->sample_rate = movie.sample_rate;
      w.frame->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
      w.frame->nb_samples = static_cast<int>(n);
      if (av_frame_get_buffer(w.frame, 0) < 0) return false;
      std::copy_n(movie.samples.data() + written * 2, n * 2, reinterpret_cast<std::int16_t*>(w.frame->data[0]));
      w.frame->pts = static_cast<std::int64_t>(written);
      written += n;
      if (!w.send(w.audio, w.audio_stream, w.frame)) return false;
    }
    if (i < picture_count) {
      av_frame_unref(w.frame);
      w.frame->format = AV_PIX_FMT_BGR0;
      w.frame->width = movie.width;
      w.frame->height = movie.height;
      if (av_frame_get_buffer(w.frame, 0) < 0) return false;
      for (int y = 0; y < movie.height; ++y) {
        // Rows are found through linesize because FFmpeg may pad them beyond width * 4 bytes.
        auto* row = reinterpret_cast<std::uint32_t*>(w.frame->data[0] + static_cast<std::ptrdiff_t>(y) * w.frame->linesize[0]);
        if (movie.pictures.empty())
          std::fill_n(row, movie.width, movie.colours[i] & 0xFFFFFFu);
        else
          for (int x = 0; x < movie.width; ++x)
            row[x] = movie.pictures[i][static_cast<std::size_t>(y) * movie.width + x] & 0xFFFFFFu;
      }
      w.frame->pts = static_cast<std::int64_t>(i);
      if (!w.send(w.video, w.video_stream, w.frame)) return false;
    }
  }
  // Both encoders must be flushed before the trailer, or packets they still hold would be lost.
  if (!w.send(w.video, w.video_stream, nullptr)) return false;
  if (w.audio && !w.send(w.audio, w.audio_stream, nullptr)) return false;
  return av_write_trailer(w.format) >= 0;
}

}  // namespace kobu::platform
