#pragma once
// Ogg Vorbis through libogg and libvorbis, fed from the channel's data in memory in chunks
// of 4096 bytes. Decoding problems are only traced in the error log.
#include <cstdint>

#include "audio/sample_conversion.h"
#include "audio/sound_channel.h"
#include "base/diagnostics.h"

namespace kobu::audio {

// Reads the three headers (the trace entries "error1" … "error6", heading "Sndskip") and
// sets length_ms from the last page's granule. False when the data ended before the
// headers did: the channel then has nothing to play.
bool ogg_read_headers(SoundChannel& channel, base::Diagnostics& log);
// Starts the decoder and takes the first audio packet ("error7", heading "sndtop").
void ogg_start_decoder(SoundChannel& channel, base::Diagnostics& log);
// Clears the decoder state: stream, block, DSP state, comment, info, sync state.
void ogg_release(SoundChannel& channel);
// Decodes into the whole of `out` ("error8", heading "Sndcopy"); at the end of the data a
// looping channel starts again from its headers, any other is filled up with silence.
// True when the data ended in this section without looping.
bool ogg_fill(SoundChannel& channel, base::Diagnostics& log, SectionWriter& out);

// Play length of an Ogg file: the granule of its last page × 1000 / the stream's rate
// (44100 when the rate is unknown), 0 when no page is found after the first byte.
std::int32_t ogg_length_ms(const std::uint8_t* data, std::int32_t size, std::uint32_t rate);

// How often the headers were read since the channel was loaded.
std::int32_t ogg_header_reads(const SoundChannel& channel);
// The stream's sample rate and channel count; 0 before the identification header.
std::uint32_t ogg_rate(const SoundChannel& channel);
std::int32_t ogg_channels(const SoundChannel& channel);

}  // namespace kobu::audio
