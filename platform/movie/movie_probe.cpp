/*
 * Opens a movie and decodes its best video and audio streams to the end, counting pictures and
 * sound frames. In the paired arrays and loops, 0 is video and 1 is audio. A Probe owns the FFmpeg
 * objects, so an early return frees them and gives back facts with opened still false.
 */
#include "platform/movie/movie_probe.h"

#include "platform/movie/ffmpeg.h"

namespace kobu::platform {
namespace {

struct Probe {
  AVFormatContext* format = nullptr;
  AVCodecContext* codecs[2] = {nullptr, nullptr};
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // FFmpeg's free functions accept null pointers, so this also cleans up a probe that failed
  // halfway.
  ~Probe() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codecs[0]);
    avcodec_free_context(&codecs[1]);
    avformat_close_input(&format);
  }
};

// A negative index means no such stream was found. On a failed setup avcodec_free_context sets c
// to null, so the caller sees null for that too.
AVCodecContext* open_decoder(AVFormatContext* format, int index) {
  if (index < 0) return nullptr;
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (c && (avcodec_parameters_to_context(c, format->streams[index]->codecpar) < 0 ||
            avcodec_open2(c, codec, nullptr) < 0))
    avcodec_free_context(&c);
  return c;
}

}  // namespace

MovieFacts probe_movie(const std::string& disk_path) {
  MovieFacts facts;
  Probe p;
  if (!p.packet || !p.frame) return facts;
  if (avformat_open_input(&p.format, disk_path.c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(p.format, nullptr) < 0) return facts;
  const int index[2] = {av_find_best_stream(p.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0),
                        av_find_best_stream(p.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)};
  for (int i = 0; i < 2; ++i) p.codecs[i] = open_decoder(p.format, index[i]);
  // One decodable stream is enough; the other's facts then stay empty.
  if (!p.codecs[0] && !p.codecs[1]) return facts;
  facts.opened = true;
  facts.container = p.format->iformat->name;
  if (p.codecs[0]) {
    facts.video_codec = p.codecs[0]->codec->name;
    facts.width = p.codecs[0]->width;
    facts.height = p.codecs[0]->height;
  }
  if (p.codecs[1]) facts.audio_codec = p.codecs[1]->codec->name;
  auto drain = [&](int i) {
    // One packet may give no frame or several, so frames are taken until the decoder has none
    // ready.
    while (avcodec_receive_frame(p.codecs[i], p.frame) >= 0) {
      if (i == 0)
        ++facts.pictures;
      else
        facts.sample_frames += p.frame->nb_samples;
      av_frame_unref(p.frame);
    }
  };
  while (av_read_frame(p.format, p.packet) >= 0) {
    for (int i = 0; i < 2; ++i)
      if (p.codecs[i] && p.packet->stream_index == index[i]) {
        avcodec_send_packet(p.codecs[i], p.packet);
        drain(i);
      }
    av_packet_unref(p.packet);
  }
  for (int i = 0; i < 2; ++i)
    if (p.codecs[i]) {
      // A null packet marks the end of the stream and makes the decoder release frames it still
      // holds, which the counts would otherwise miss.
      avcodec_send_packet(p.codecs[i], nullptr);
      drain(i);
    }
  return facts;
}

bool has_movie_decoder(const std::string& name) { return avcodec_find_decoder_by_name(name.c_str()) != nullptr; }

bool has_movie_container(const std::string& name) { return av_find_input_format(name.c_str()) != nullptr; }

}  // namespace kobu::platform
