#pragma once
// FFmpeg's C headers, included here once for the movie decoder and the test-movie writer.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kobu::platform {

// FFmpeg's JPEG pixel formats (MJPEG's) are their plain twins at full range; the scaler
// takes them as such, told so, and does not warn about them on every picture.
inline AVPixelFormat plain_pixel_format(AVPixelFormat format, bool& full_range) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: full_range = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: full_range = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: full_range = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: full_range = true; return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: full_range = true; return AV_PIX_FMT_YUV411P;
    default: return format;
  }
}

// A scaler between two formats (either may be a JPEG one) of the same size, with the
// ranges set; `cached` is reused when it fits.
inline SwsContext* picture_converter(SwsContext* cached, int width, int height, AVPixelFormat from, bool from_full,
                                     AVPixelFormat to) {
  bool to_full = false;
  from = plain_pixel_format(from, from_full);
  to = plain_pixel_format(to, to_full);
  SwsContext* c =
      sws_getCachedContext(cached, width, height, from, width, height, to, SWS_POINT, nullptr, nullptr, nullptr);
  if (!c) return nullptr;
  const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
  // RGB is always full range; only the YUV side's range is the format's.
  const bool rgb_out = (av_pix_fmt_desc_get(to)->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  sws_setColorspaceDetails(c, coefficients, from_full ? 1 : 0, coefficients, rgb_out || to_full ? 1 : 0, 0, 1 << 16,
                           1 << 16);
  return c;
}

}  // namespace kobu::platform
