#pragma once
// What a movie file holds, found by decoding all of it: for the playback tests and for
// checking which files the installed FFmpeg can play.
#include <cstdint>
#include <string>

namespace kobu::platform {

struct MovieFacts {
  bool opened = false;
  std::string container;      // FFmpeg's short name of the format ("avi", "mpeg", ...)
  std::string video_codec;    // FFmpeg's decoder name; empty without pictures
  std::string audio_codec;    // empty without sound
  int width = 0, height = 0;
  std::int64_t pictures = 0;  // pictures decoded
  std::int64_t sample_frames = 0;  // sound frames decoded (at the file's own rate)
};

MovieFacts probe_movie(const std::string& disk_path);

// Whether the installed FFmpeg has a decoder and a file reader of these names ("cinepak",
// "avi").
bool has_movie_decoder(const std::string& name);
bool has_movie_container(const std::string& name);

}  // namespace kobu::platform
