/*
 * Decodes bare intra macroblocks by building the MPEG headers they lack and giving the result to
 * libavcodec. IntraSettingsOf unpacks a control byte; DecodeIntraPicture checks the sizes, has
 * WrapPicture write headers and data through a BitWriter, decodes the one frame and converts its
 * planes to RGBA. The settings must match how the data was coded, since they go into the headers
 * that tell the decoder how to read it.
 */
#include "host/movie/IntraPicture.h"

#include <algorithm>
#include <array>

#include "host/kernel/System.h"
#include "host/movie/Codec.h"
#include "host/movie/Macroblock.h"

namespace host::movie {
namespace {

// The sequence header holds each side in 12 bits. With whole macroblocks the largest side that
// passes is 4080.
constexpr int kMaxSide = 4095;

/// Writes bits high first into bytes.
class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) PutBit((value >> bit) & 1);
  }
  // A byte is appended as zero when its first bit arrives, so only set bits need writing: with
  // mUsed at 3, a 1 sets 0x10.
  void PutBit(uint32_t bit) {
    if (mUsed == 0) mBytes.push_back(0);
    if (bit) mBytes.back() |= static_cast<uint8_t>(0x80 >> mUsed);
    mUsed = (mUsed + 1) % 8;
  }
  // The unused low bits of the last byte are already zero, so forgetting them pads the byte; the
  // next bit opens a new one.
  void Align() { mUsed = 0; }
  void StartCode(uint8_t code) {
    Align();
    for (const uint8_t byte : {uint8_t{0}, uint8_t{0}, uint8_t{1}, code}) mBytes.push_back(byte);
  }
  Bytes& Result() { return mBytes; }

 private:
  Bytes mBytes;
  int mUsed = 0;
};

enum StartCode : uint8_t { kPicture = 0x00, kFirstSlice = 0x01, kSequence = 0xB3, kExtension = 0xB5, kEnd = 0xB7 };
enum Extension : uint32_t { kSequenceExtension = 1, kPictureCodingExtension = 8 };

/// An elementary stream of one intra picture whose only slice holds the macroblocks, from the top left on.
Bytes WrapPicture(ByteView data, const IntraSettings& settings, int width, int height) {
  BitWriter out;
  out.StartCode(kSequence);
  out.Put(static_cast<uint32_t>(width), 12);
  out.Put(static_cast<uint32_t>(height), 12);
  out.Put(1, 4);         // square pixels
  out.Put(3, 4);         // 25 pictures a second
  out.Put(0x3FFFF, 18);  // variable bit rate
  out.Put(1, 1);
  out.Put(112, 10);  // buffer size
  out.Put(0, 3);     // no constrained parameters, default quantiser matrices
  if (!settings.mpeg1) {
    out.StartCode(kExtension);
    out.Put(kSequenceExtension, 4);
    out.Put(0x48, 8);                          // main profile, main level
    out.Put(settings.dctTypeBits ? 0 : 1, 1);  // a progressive sequence, unless field DCT may come
    out.Put(1, 2);                             // 4:2:0
    out.Put(0, 4 + 12);
    out.Put(1, 1);
    out.Put(0, 8);
    out.Put(1, 1);  // low delay
    out.Put(0, 7);
  }
  out.StartCode(kPicture);
  out.Put(0, 10);
  out.Put(1, 3);  // intra
  out.Put(0xFFFF, 16);
  out.Put(0, 1);
  if (!settings.mpeg1) {
    out.StartCode(kExtension);
    out.Put(kPictureCodingExtension, 4);
    out.Put(0xFFFF, 16);  // no motion vectors
    out.Put(static_cast<uint32_t>(settings.dcPrecision & 3), 2);
    out.Put(3, 2);  // a frame picture
    out.Put(0, 1);
    // At 1 this tells the decoder that the macroblocks carry no DCT type bit. If it disagreed with
    // the data, the bits that follow would be read out of step.
    out.Put(settings.dctTypeBits ? 0 : 1, 1);
    out.Put(0, 1);
    out.Put(settings.nonLinearQuantiser, 1);
    out.Put(settings.alternateVlc, 1);
    out.Put(settings.alternateScan, 1);
    out.Put(0, 1);
    out.Put(1, 1);  // 4:2:0 chroma
    out.Put(settings.dctTypeBits ? 0 : 1, 1);
    out.Put(0, 1);
  }
  out.StartCode(kFirstSlice);
  out.Put(static_cast<uint32_t>(settings.quantiserScale & 31), 5);
  out.Put(0, 1);
  // The slice header leaves 6 bits in the current byte, so the data cannot be appended whole: the
  // top two bits of each byte finish one output byte and the other six begin the next.
  for (const uint8_t byte : data) out.Put(byte, 8);
  out.StartCode(kEnd);
  return std::move(out.Result());
}

}  // namespace

// For example, 0x52 gives DC precision 2, the alternate scan and the non-linear quantiser.
IntraSettings IntraSettingsOf(uint8_t control, int quantiserScale) {
  return {.mpeg1 = (control & 0x80) != 0,
          .dcPrecision = control & 3,
          .alternateVlc = (control & 0x20) != 0,
          .nonLinearQuantiser = (control & 0x40) != 0,
          .alternateScan = (control & 0x10) != 0,
          .dctTypeBits = (control & 0x04) != 0,
          .quantiserScale = quantiserScale};
}

// Each refusal comes before the first write to `rgba`, so a failed decode leaves the buffer as it
// was.
bool DecodeIntraPicture(ByteView data, const IntraSettings& settings, int width, int height, ByteSpan rgba) {
  const auto refuse = [](const char* why) {
    Printf("intra decode: %s\n", why);
    return false;
  };
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width % kMacroblockSide ||
      height % kMacroblockSide) {
    return refuse("the picture is not made of whole macroblocks");
  }
  const size_t count = static_cast<size_t>(width / kMacroblockSide) * static_cast<size_t>(height / kMacroblockSide);
  if (rgba.size() / kRgbaMacroblockBytes < count) return refuse("the picture does not fit its buffer");

  const AVCodec* codec = avcodec_find_decoder(settings.mpeg1 ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG2VIDEO);
  CodecPtr<AVCodecContext> context = MakeExactContext(codec);
  // Makes the decoder fail on damaged data instead of concealing it.
  context->err_recognition = AV_EF_EXPLODE;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return refuse("no decoder");
  Bytes stream = WrapPicture(data, settings, width, height);
  CodecPtr<AVPacket> packet(av_packet_alloc());
  // The packet only points into `stream`, which must therefore outlive the send.
  packet->data = stream.data();
  packet->size = static_cast<int>(stream.size());
  CodecPtr<AVFrame> frame(av_frame_alloc());
  bool decoded = avcodec_send_packet(context.get(), packet.get()) >= 0;
  // The null packet ends the stream, so that the decoder gives out a picture it may be holding
  // back.
  decoded = decoded && avcodec_send_packet(context.get(), nullptr) >= 0;
  decoded = decoded && avcodec_receive_frame(context.get(), frame.get()) >= 0;
  if (!decoded || frame->decode_error_flags || (frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->width != width ||
      frame->height != height || frame->format != AV_PIX_FMT_YUV420P) {
    return refuse("the macroblocks do not make a whole picture");
  }
  const std::array<PicturePlane, 3> planes = {{{frame->data[0], frame->linesize[0]},
                                               {frame->data[1], frame->linesize[1]},
                                               {frame->data[2], frame->linesize[2]}}};
  // Written column by column, and put in the order that the macroblocks came in: row by row.
  Bytes columns(count * kRgbaMacroblockBytes);
  WriteMacroblocks(planes, width, height, true, columns);
  const size_t rows = static_cast<size_t>(height / kMacroblockSide);
  // With 2 columns and 3 rows, macroblock 4 of the column order is row 1, column 1, and goes to
  // place 3.
  for (size_t at = 0; at < count; ++at) {
    const size_t row = at % rows, column = at / rows;
    const size_t to = row * static_cast<size_t>(width / kMacroblockSide) + column;
    std::copy_n(columns.begin() + static_cast<ptrdiff_t>(at * kRgbaMacroblockBytes), kRgbaMacroblockBytes,
                rgba.begin() + static_cast<ptrdiff_t>(to * kRgbaMacroblockBytes));
  }
  return true;
}

}  // namespace host::movie
