#pragma once

// Owners for libavcodec's objects.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace host::movie {

struct CodecDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

template <class T>
using CodecPtr = std::unique_ptr<T, CodecDeleter>;

/// A context that prints nothing and computes the same bytes on every machine. It is still to be opened.
inline CodecPtr<AVCodecContext> MakeExactContext(const AVCodec* codec) {
  av_log_set_level(AV_LOG_QUIET);
  CodecPtr<AVCodecContext> context(avcodec_alloc_context3(codec));
  context->flags |= AV_CODEC_FLAG_BITEXACT;
  context->idct_algo = FF_IDCT_SIMPLE;
  context->dct_algo = FF_DCT_INT;
  context->thread_count = 1;
  return context;
}

}  // namespace host::movie
