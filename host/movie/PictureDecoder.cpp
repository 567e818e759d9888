/*
 * Gathers an MPEG-2 stream into units, each a picture with the headers before it, and has
 * libavcodec decode them. GetPicture repeats PullInput until a decoded picture waits or the end
 * code has come. PullInput refills the one-quadword queue, TakeInput moves its bytes into the
 * unit, and DecodeUnit sends the unit off once a following start code shows that its picture is
 * complete. CollectPictures then queues what the codec gives back, and bytes left in the input
 * queue wait for the next call.
 */
#include "host/movie/PictureDecoder.h"

#include <deque>

#include "host/gfx/Dma.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "host/movie/Codec.h"

namespace host::movie {
namespace {

constexpr int64_t kMaxPixels = 1920 * 1152;
/// No picture is this long, so a stream that runs on without a start code is dropped in such pieces.
constexpr size_t kMaxUnitBytes = 4 << 20;

size_t MacroblockBytes(PictureDecoder::Format format) {
  return format == PictureDecoder::Format::Raw ? kRawMacroblockBytes : kRgbaMacroblockBytes;
}

}  // namespace

// All that belongs to one stream, so that Reset drops the codec's state, the gathered bytes and
// the waiting pictures together by making a new one.
struct PictureDecoder::Stream {
  Stream() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
    context = MakeExactContext(codec);
    context->max_pixels = kMaxPixels;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) Halt("libavcodec cannot decode MPEG-2 video");
  }

  CodecPtr<AVCodecContext> context;
  CodecPtr<AVPacket> packet{av_packet_alloc()};
  std::deque<CodecPtr<AVFrame>> pictures;  ///< decoded, in the order of showing
  // Kept here and not in a local of GetPicture, so the decoder still owns the frame if the thread
  // is terminated while writing it.
  CodecPtr<AVFrame> current;

  Bytes unit;  ///< the picture being gathered, with the headers before it
  bool unitHasPicture = false;
  TimeStamps unitStamps;
  // All ones, so that a start code needs four real bytes: from zero, a stream beginning 01 B3
  // would already look like 00 00 01 B3.
  uint32_t lastBytes = UINT32_MAX;
  bool ended = false;
};

PictureDecoder::PictureDecoder(Callbacks callbacks)
    : mCallbacks(std::move(callbacks)), mStream(std::make_unique<Stream>()) {}

// Defined here because the unique_ptr can destroy a Stream only where that type is complete.
PictureDecoder::~PictureDecoder() = default;

bool PictureDecoder::GetPicture(ByteSpan macroblocks, Format format) {
  while (mStream->pictures.empty() && !mStream->ended) PullInput();
  if (mStream->pictures.empty()) return Fail("the stream ends without a picture");
  mStream->current = std::move(mStream->pictures.front());
  mStream->pictures.pop_front();
  // Counted before the checks below: a picture that fails them is used up too, while size, flags
  // and stamps stay those of the one before.
  ++mPicturesOut;

  const AVFrame& frame = *mStream->current;
  // A 1920 by 1080 picture becomes 1920 by 1088, which is 120 * 68 = 8160 macroblocks, or 8355840
  // bytes as RGBA.
  const int width = RoundUp(frame.width, kMacroblockSide), height = RoundUp(frame.height, kMacroblockSide);
  const size_t count = (width / kMacroblockSide) * (height / kMacroblockSide);
  if (frame.format != AV_PIX_FMT_YUV420P) return Fail("the picture's chroma format is not 4:2:0");
  if (count * MacroblockBytes(format) > macroblocks.size()) return Fail("the picture is too large for its buffer");

  const bool stopsInput = format == Format::Rgba && mCallbacks.stopDma && mCallbacks.restartDma;
  if (stopsInput) mCallbacks.stopDma();
  const std::array<PicturePlane, 3> planes = {
      {{frame.data[0], frame.linesize[0]}, {frame.data[1], frame.linesize[1]}, {frame.data[2], frame.linesize[2]}}};
  WriteMacroblocks(planes, frame.width, frame.height, format == Format::Rgba, macroblocks);
  // The restarted channel sends the queued quadword again, so the queue is emptied and the bytes
  // already taken are skipped: bit pointer 40 makes the next pull begin at byte 5.
  if (stopsInput) ResetInput(mCallbacks.restartDma());
  mWidth = width;
  mHeight = height;
  mFlags = kFrameStructure | (frame.interlaced_frame ? 0 : kProgressiveFrame);
  // libavcodec marks a missing stamp with the lowest 64-bit value, which this turns into the -1
  // that TimeStamps uses.
  mStamps = {std::max<int64_t>(frame.pts, -1), std::max<int64_t>(frame.pkt_dts, -1)};
  return frame.decode_error_flags == 0 || Fail("the picture is damaged");
}

bool PictureDecoder::IsEnd() const { return mStream->ended && mStream->pictures.empty(); }

// Once a picture has gone out, the codec may still hold others for reference, so from then on this
// is true only at the end.
bool PictureDecoder::ReferenceBuffersEmpty() const { return IsEnd() || (mStream->unit.empty() && mPicturesOut == 0); }

void PictureDecoder::Reset() {
  mStream = std::make_unique<Stream>();
  mInput = {};
  mPicturesOut = 0;
}

IpuInputState PictureDecoder::InputState() const {
  if (mInput.next >= mInput.size) return {};
  return {1, static_cast<uint32_t>(mInput.next * 8)};
}

void PictureDecoder::ResetInput(uint32_t bitPointer) { mInput = {.skip = bitPointer / 8}; }

// A quadword at a time, so that the channel's address and the queue tell the time stamp callback where the picture
// begins.
void PictureDecoder::PullInput() {
  if (mInput.next >= mInput.size) {
    const ByteView input = gfx::GetChannel(gfx::Channel::ToIpu).Pull(1);
    if (input.empty()) {
      Poll();
      mCallbacks.noData();
      return;
    }
    mInput.size = std::min(input.size(), mInput.bytes.size());
    std::copy_n(input.begin(), mInput.size, mInput.bytes.begin());
    // The exchange clears the skip, so it applies to one quadword and not to those after it.
    mInput.next = std::min(std::exchange(mInput.skip, 0), mInput.size);
  }
  while (mInput.next < mInput.size && mStream->pictures.empty()) {
    // What follows the end code is passed over.
    if (mStream->ended) {
      mInput.next = mInput.size;
      break;
    }
    TakeInput();
  }
}

void PictureDecoder::TakeInput() {
  Stream& stream = *mStream;
  const ByteView bytes = ByteView(mInput.bytes).subspan(mInput.next, mInput.size - mInput.next);
  // The bytes up to the first that ends a start code or makes the unit too long are gathered at once: none before
  // it can end a picture.
  // A start code may leave the unit one byte too long, which the next byte then mends.
  const size_t room = stream.unit.size() <= kMaxUnitBytes ? kMaxUnitBytes + 1 - stream.unit.size() : 1;
  const size_t most = std::min(bytes.size(), room);
  uint32_t lastBytes = stream.lastBytes;
  size_t taken = 0;
  bool code = false;
  while (taken < most && !code) {
    lastBytes = lastBytes << 8 | bytes[taken++];
    code = lastBytes >> 8 == kStartCodePrefix;
  }
  stream.unit.insert(stream.unit.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
  stream.lastBytes = lastBytes;
  // Moved on before the callbacks below run, because timeStamp may ask InputState where the start
  // code ended.
  mInput.next += taken;
  if (!code) {
    // The last four bytes stay in the unit, since a start code may have begun in them.
    if (stream.unit.size() > kMaxUnitBytes) DecodeUnit(stream.unit.size() - kStartCodeBytes);
    return;
  }

  const uint8_t byte = bytes[taken - 1];

  const bool endsPicture =
      byte == kPictureCode || byte == kSequenceCode || byte == kGroupCode || byte == kSequenceEndCode;
  // The new start code stays behind as the first four bytes of the next unit. Without a picture in
  // the unit nothing is sent, so sequence and group headers travel with the picture they precede.
  if (endsPicture && stream.unitHasPicture) DecodeUnit(stream.unit.size() - kStartCodeBytes);
  // This must follow DecodeUnit, which still needs the stamps of the finished picture.
  if (byte == kPictureCode) {
    stream.unitHasPicture = true;
    if (mCallbacks.timeStamp) stream.unitStamps = mCallbacks.timeStamp();
  } else if (byte == kSequenceEndCode) {
    // A null packet makes the codec give up the pictures it holds back for reordering.
    avcodec_send_packet(stream.context.get(), nullptr);
    CollectPictures();
    stream.ended = true;
  }
}

void PictureDecoder::DecodeUnit(size_t size) {
  Stream& stream = *mStream;
  AVPacket* packet = stream.packet.get();
  if (av_new_packet(packet, static_cast<int>(size)) < 0) Halt("out of memory for a movie picture");
  std::copy_n(stream.unit.begin(), size, packet->data);
  // An absent stamp leaves the "no value" mark that av_new_packet has set.
  if (stream.unitStamps.pts >= 0) packet->pts = stream.unitStamps.pts;
  if (stream.unitStamps.dts >= 0) packet->dts = stream.unitStamps.dts;
  stream.unit.erase(stream.unit.begin(), stream.unit.begin() + size);
  stream.unitHasPicture = false;

  const bool accepted = avcodec_send_packet(stream.context.get(), packet) >= 0;
  av_packet_unref(packet);
  if (!accepted) Fail("a damaged picture was skipped");
  // Taking out all finished frames after each packet keeps the codec from refusing the next one
  // because its output is full.
  CollectPictures();
}

void PictureDecoder::CollectPictures() {
  for (;;) {
    CodecPtr<AVFrame> frame(av_frame_alloc());
    if (avcodec_receive_frame(mStream->context.get(), frame.get()) < 0) return;
    mStream->pictures.push_back(std::move(frame));
  }
}

bool PictureDecoder::Fail(std::string_view message) const {
  if (mCallbacks.error) mCallbacks.error(message);
  return false;
}

}  // namespace host::movie
