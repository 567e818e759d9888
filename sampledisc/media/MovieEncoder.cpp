/*
 * Encodes a movie, drawn and sounded by callbacks, into an MPEG program stream of MPEG-2 video and
 * PCM sound. EncodeMovie first encodes all pictures, then the whole sound, and only then
 * interleaves them: one pack for each picture, with the video due by then and that picture's share
 * of the sound. Multiplexer writes packs and packets in big-endian order and keeps no clock, so
 * its caller supplies the times. A pack must be begun before its packets are added, and Finish
 * comes last because it gives the buffer away.
 */
#include "sampledisc/media/MovieEncoder.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "host/base/ByteWriter.h"
#include "host/movie/Codec.h"
#include "host/movie/Macroblock.h"
#include "host/movie/ProgramStream.h"
#include "host/sound/SoundCore.h"

namespace sampledisc {
namespace {

using namespace host::movie;
using host::ByteView;
using host::ByteWriter;
using host::SoundCore;

constexpr AVRational kPictureTime{1001, 30000};
// With MPEG's 90 kHz stamps this is exactly 3003, so multiples of it gather no rounding error.
constexpr int64_t kStampsPerPicture = kTimeStampRate * kPictureTime.num / kPictureTime.den;
constexpr int kPicturesPerGroup = 15;
constexpr int kMaxWidth = 720, kMaxHeight = 480;
constexpr size_t kPacketDataBytes = 2016;

/// Video is written ahead of its sound by some pictures and then some bytes, since the players pass it to the decoder
/// only in whole units of 2048 bytes.
constexpr size_t kLeadPictures = 4, kLeadBytes = 4096;

void Require(bool condition, const char* problem) {
  if (!condition) throw std::runtime_error(problem);
}

/// By the matrix of ITU-R BT.601; chroma is the mean of four pixels.
void ConvertPicture(std::span<const MoviePixel> pixels, AVFrame& frame) {
  // Works in squares of 2 x 2 pixels, so both sides must be even; the macroblock check in
  // EncodeMovie sees to that.
  for (int y = 0; y < frame.height; y += 2) {
    for (int x = 0; x < frame.width; x += 2) {
      int red = 0, green = 0, blue = 0;
      for (int corner = 0; corner < 4; ++corner) {
        const int row = y + corner / 2, column = x + corner % 2;
        const MoviePixel pixel = pixels[row * frame.width + column];
        // Luma runs from 16 to 235: white gives (220 * 255 + 128) >> 8 = 219, plus 16.
        frame.data[0][row * frame.linesize[0] + column] =
            16 + ((66 * pixel.red + 129 * pixel.green + 25 * pixel.blue + 128) >> 8);
        red += pixel.red, green += pixel.green, blue += pixel.blue;
      }
      // The sums cover four pixels, hence a shift by 10 where luma has 8. The weights add up to 0,
      // so any grey gives 128.
      frame.data[1][y / 2 * frame.linesize[1] + x / 2] = 128 + ((-38 * red - 74 * green + 112 * blue + 512) >> 10);
      frame.data[2][y / 2 * frame.linesize[2] + x / 2] = 128 + ((112 * red - 94 * green - 18 * blue + 512) >> 10);
    }
  }
}

CodecPtr<AVCodecContext> OpenEncoder(const Movie& movie) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  auto context = MakeExactContext(codec);
  context->width = movie.width;
  context->height = movie.height;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = kPictureTime;
  context->gop_size = kPicturesPerGroup;
  // Without B pictures the coded order is the display order, which EncodeMovie relies on when it
  // derives stamps from a picture's index.
  context->max_b_frames = 0;
  // Holds the quantiser at the value each frame carries in `quality`, instead of steering toward a
  // bit rate.
  context->flags |= AV_CODEC_FLAG_QSCALE;
  Require(avcodec_open2(context.get(), codec, nullptr) >= 0, "libavcodec cannot encode MPEG-2 video");
  return context;
}

/// The video stream, picture by picture.
std::vector<Bytes> EncodePictures(const Movie& movie) {
  const auto context = OpenEncoder(movie);
  const CodecPtr<AVPacket> packet(av_packet_alloc());
  std::vector<Bytes> coded;
  const auto encode = [&](const AVFrame* frame) {
    Require(avcodec_send_frame(context.get(), frame) >= 0, "cannot encode a movie picture");
    // The encoder may hand out no packet or several for one frame, so it is drained until it has
    // nothing ready.
    while (avcodec_receive_packet(context.get(), packet.get()) >= 0) {
      coded.emplace_back(packet->data, packet->data + packet->size);
    }
  };

  std::vector<MoviePixel> pixels;
  for (int picture = 0; picture < movie.pictures; ++picture) {
    // Cleared for each picture, so nothing of the last one shows where `draw` paints nothing.
    pixels.assign(movie.width * movie.height, {});
    movie.draw(picture, pixels);
    // A new frame each time, since the encoder may still hold a reference to the last one's
    // buffer.
    const CodecPtr<AVFrame> frame(av_frame_alloc());
    frame->width = movie.width;
    frame->height = movie.height;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->pts = picture;
    frame->quality = movie.quantiser * FF_QP2LAMBDA;
    Require(av_frame_get_buffer(frame.get(), 0) >= 0, "out of memory for a movie picture");
    ConvertPicture(pixels, *frame);
    encode(frame.get());
  }
  // A null frame tells the encoder that the input is over and brings out any pictures it still
  // holds.
  encode(nullptr);
  // The end code becomes part of the last picture's bytes and so travels in its packets.
  coded.back().insert(coded.back().end(), {0, 0, 1, kSequenceEndCode});
  return coded;
}

/// The sound stream: its header, and the samples as the sound processor's PCM input takes them.
Bytes EncodeSound(const Movie& movie) {
  constexpr uint32_t kFormatBytes = 24, kLittleEndianPcm = 1, kChannels = 2;
  constexpr uint32_t kInterleave = SoundCore::kInputBlockBytes / kChannels;
  constexpr int kBlockFrames = SoundCore::kInputBlockFrames;
  const int frames = static_cast<int>(movie.pictures / kMoviePicturesPerSecond * host::kSampleRate);
  // Rounded up, since the data size in the header counts whole blocks: one frame beyond a full
  // block costs another block.
  const int blocks = (frames + kBlockFrames - 1) / kBlockFrames;

  ByteWriter stream;
  // kFormatBytes counts the six 32-bit fields that follow it, up to the second -1.
  stream.Text("PCMh").U32(kFormatBytes).U32(kLittleEndianPcm).U32(host::kSampleRate).U32(kChannels).U32(kInterleave);
  stream.I32(-1).I32(-1).Text("PCMd").U32(blocks * SoundCore::kInputBlockBytes);
  for (int first = 0; first < frames; first += kBlockFrames) {
    std::array<host::StereoSample, kBlockFrames> block;
    for (int i = 0; i < kBlockFrames && first + i < frames; ++i) block[i] = movie.sound(first + i);
    // Within a block all the left samples come before all the right ones, so each channel takes
    // kInterleave bytes at a time.
    for (const auto& frame : block) stream.I16(frame.left);
    for (const auto& frame : block) stream.I16(frame.right);
  }
  return stream.Release();
}

class Multiplexer {
 public:
  void BeginPack(int64_t clock) {
    constexpr uint32_t kRateIn50Bytes = 25200;
    constexpr uint8_t kNoStuffing = 0xF8;
    // The 33-bit clock is split into 3, 15 and 15 bits with a marker bit after each part; the
    // 9-bit extension stays 0 before the last marker. A clock of 40000 puts 1 in the middle part
    // and 7232 in the low one.
    const uint64_t field = 1ull << 46 | uint64_t(clock >> 30 & 7) << 43 | 1ull << 42 |
                           uint64_t(clock >> 15 & 0x7FFF) << 27 | 1 << 26 | (clock & 0x7FFF) << 11 | 1 << 10 | 1;
    StartCode(kPackCode).U16(field >> 32).U32(static_cast<uint32_t>(field));
    // The rate is a fixed 25200 * 50 = 1260000 bytes a second, followed by two marker bits,
    // whatever the streams really need.
    mOut.U32((kRateIn50Bytes << 2 | 3) << 8 | kNoStuffing);
  }

  /// Only the first packet carries the time stamp, if there is one.
  void AddVideo(ByteView data, int64_t pts) {
    while (!data.empty()) AddPacket(kVideoStreamCode, {}, TakePiece(data), std::exchange(pts, -1));
  }

  void AddSound(ByteView data) {
    constexpr std::array<uint8_t, kPcmPrefixBytes> kPrefix{kPcmMark >> 8, kPcmMark & 0xFF, 0, 0};
    while (!data.empty()) AddPacket(kPrivateStreamCode, kPrefix, TakePiece(data), -1);
  }

  Bytes Finish() { return StartCode(kProgramEndCode).Release(); }

 private:
  // Shortens the caller's view by the piece it returns, which is what ends the loops above: 5000
  // bytes go out as 2016, 2016 and 968.
  static ByteView TakePiece(ByteView& data) {
    const ByteView piece = data.first(std::min(data.size(), kPacketDataBytes));
    data = data.subspan(piece.size());
    return piece;
  }

  ByteWriter& StartCode(uint8_t code) { return mOut.U32(kStartCodePrefix << 8 | code); }

  void AddPacket(uint8_t code, ByteView prefix, ByteView data, int64_t pts) {
    constexpr uint8_t kMpeg2Packet = 0x80, kPtsAlone = 0x20, kFlagBytes = 3, kStampBytes = 5;
    // A negative stamp means none, and the header then leaves out its five bytes.
    const uint8_t options = pts < 0 ? 0 : kStampBytes;
    // The length counts what comes after it: flags, stamp, prefix and data. Pieces of at most
    // kPacketDataBytes keep it within 16 bits.
    StartCode(code).U16(kFlagBytes + options + prefix.size() + data.size());
    mOut.U8(kMpeg2Packet).U8(options ? kHasPts : 0).U8(options);
    // The stamp is split like the pack's clock, into 3, 15 and 15 bits, each part closed by a 1.
    // Writing 16 bits drops the higher bits that belong to the earlier parts.
    if (options) mOut.U8(kPtsAlone | (pts >> 30 & 7) << 1 | 1).U16(pts >> 15 << 1 | 1).U16(pts << 1 | 1);
    mOut.Append(prefix).Append(data);
  }

  ByteWriter mOut{std::endian::big};
};

/// How many pictures must be in the file before the sound that goes with `picture`.
size_t PicturesDueBy(const std::vector<Bytes>& pictures, size_t picture) {
  size_t due = std::min(picture + kLeadPictures, pictures.size());
  // Adds whole pictures until they make up kLeadBytes: with pictures of 1500 bytes, picture 0
  // needs 4 + 3 = 7. Near the end the count stops at the last picture, and the final packs hold
  // sound alone.
  for (size_t bytes = 0; bytes < kLeadBytes && due < pictures.size(); ++due) bytes += pictures[due].size();
  return due;
}

}  // namespace

Bytes EncodeMovie(const Movie& movie) {
  const auto fits = [](int size, int limit) { return size > 0 && size <= limit && size % kMacroblockSide == 0; };
  Require(fits(movie.width, kMaxWidth) && fits(movie.height, kMaxHeight), "a movie's size must be whole macroblocks");
  Require(movie.pictures > 0, "a movie needs a picture");
  const std::vector<Bytes> pictures = EncodePictures(movie);
  const Bytes sound = movie.sound ? EncodeSound(movie) : Bytes();
  // Shares are differences of running totals, so rounding loses no byte: 1000 bytes over 3
  // pictures split into 333, 333 and 334.
  const auto soundBefore = [&](size_t picture) { return sound.size() * picture / pictures.size(); };

  Multiplexer stream;
  size_t written = 0;
  for (size_t now = 0; now < pictures.size(); ++now) {
    stream.BeginPack(now * kStampsPerPicture);
    // `written` carries over from pack to pack, so each picture goes out once; the first pack
    // holds the whole lead.
    for (const size_t due = PicturesDueBy(pictures, now); written < due; ++written) {
      // Shown one picture time after its own place on the clock, so the first picture is due at
      // 3003 and not at 0.
      const int64_t pts = (written + 1) * kStampsPerPicture;
      // Only the first of every 15 pictures is stamped, in step with the encoder's group size.
      stream.AddVideo(pictures[written], written % kPicturesPerGroup == 0 ? pts : -1);
    }
    stream.AddSound(ByteView(sound).subspan(soundBefore(now), soundBefore(now + 1) - soundBefore(now)));
  }
  return stream.Finish();
}

}  // namespace sampledisc
