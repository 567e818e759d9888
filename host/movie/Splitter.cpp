/*
 * Cuts a program stream held in a ring into packs and packets and hands the payloads to the
 * handler registered for their stream. Split advances by whatever TakeUnit reports, and TakeUnit
 * passes complete packets to Offer, which finds stamps, payload and handler. A size of 0 ends the
 * pass and leaves the unit at the front of the input, to be tried again.
 */
#include "host/movie/Splitter.h"

#include <optional>

namespace host::movie {
namespace {

constexpr size_t kPackHeaderBytes = 14;
constexpr uint8_t kPackStuffingMask = 0x07;
constexpr size_t kPacketHeadBytes = 6;
constexpr size_t kFlagsAt = 7, kOptionsSizeAt = 8, kOptionsAt = 9;
constexpr size_t kStampBytes = 5;
constexpr int kVideoChannels = 16;

uint32_t BigEndian(RingView bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

/// 33 bits in three runs, each followed by a marker bit.
int64_t ReadStamp(RingView bytes) {
  if (bytes.Size() < kStampBytes) return -1;
  // The bytes 21 00 05 BF 21 give 0, 2 and 24464, so 2 * 32768 + 24464 = 90000, one second.
  return int64_t{bytes[0] >> 1 & 7} << 30 | BigEndian(bytes, 1, 2) >> 1 << 15 | BigEndian(bytes, 3, 2) >> 1;
}

std::optional<std::pair<StreamType, int>> Identify(uint8_t code, RingView data) {
  if (code >= kVideoStreamCode && code < kVideoStreamCode + kVideoChannels) {
    return std::pair(StreamType::Video, code - kVideoStreamCode);
  }
  // The size is tested first because the mark and the channel are read without a bounds check.
  if (code == kPrivateStreamCode && data.Size() >= kPcmPrefixBytes && BigEndian(data, 0, 2) == kPcmMark) {
    return std::pair(StreamType::Pcm, static_cast<int>(BigEndian(data, 2, 2)));
  }
  return std::nullopt;
}

}  // namespace

RingView RingView::Of(ByteView ring, size_t offset, size_t size) {
  offset = ring.empty() ? 0 : offset % ring.size();
  // The two parts cover the whole ring once, starting at the offset, and Sub cuts them to size: in
  // a ring of 8, offset 6 and size 5 give 2 bytes and then 3.
  return RingView{ring.subspan(offset), ring.first(offset)}.Sub(0, size);
}

RingView RingView::Sub(size_t offset, size_t size) const {
  offset = std::min(offset, Size());
  size = std::min(size, Size() - offset);
  if (offset >= first.size()) return {second.subspan(offset - first.size(), size), {}};
  const size_t unwrapped = std::min(size, first.size() - offset);
  return {first.subspan(offset, unwrapped), second.first(size - unwrapped)};
}

void Splitter::AddStream(StreamType type, int channel, Handler handler) {
  mHandlers[{type, channel}] = std::move(handler);
}

size_t Splitter::Split(RingView input) {
  mRefused = false;
  size_t consumed = 0;
  while (const size_t size = TakeUnit(input.Sub(consumed))) consumed += size;
  return consumed;
}

size_t Splitter::TakeUnit(RingView input) {
  if (input.Size() < kStartCodeBytes) return 0;
  const uint8_t code = input[kStartCodeBytes - 1];
  // Moving on by one byte finds the next start code after damage. Codes below the program end code
  // belong inside the video data and are passed over likewise.
  if (BigEndian(input, 0, 3) != kStartCodePrefix || code < kProgramEndCode) return 1;
  if (code == kProgramEndCode) return kStartCodeBytes;

  const bool isPack = code == kPackCode;
  size_t size = isPack ? kPackHeaderBytes : kPacketHeadBytes;
  // The head must be there before the size can be read from it; the second test is for the whole
  // unit. A length field of 2028 makes a packet of 2034 bytes.
  if (input.Size() < size) return 0;
  size += isPack ? input[size - 1] & kPackStuffingMask : BigEndian(input, kStartCodeBytes, 2);
  if (input.Size() < size) return 0;

  mRefused = !isPack && !Offer(input.Sub(0, size));
  return mRefused ? 0 : size;
}

bool Splitter::Offer(RingView packet) {
  // Too short to hold its options size, such a packet counts as taken and is skipped.
  if (packet.Size() < kOptionsAt) return true;
  const RingView options = packet.Sub(kOptionsAt, packet[kOptionsSizeAt]);
  StreamPacket offer{.data = packet.Sub(kOptionsAt + options.Size())};
  if (packet[kFlagsAt] & kHasPts) offer.stamps.pts = ReadStamp(options);
  if (packet[kFlagsAt] & kHasDts) offer.stamps.dts = ReadStamp(options.Sub(kStampBytes));

  const auto stream = Identify(packet[kStartCodeBytes - 1], offer.data);
  const auto handler = stream ? mHandlers.find(*stream) : mHandlers.end();
  // A PCM packet of just its 4 prefix bytes carries no sound, so its handler isn't called.
  const bool isEmpty = offer.data.Size() == (stream && stream->first == StreamType::Pcm ? kPcmPrefixBytes : 0);
  return handler == mHandlers.end() || isEmpty || handler->second(offer);
}

}  // namespace host::movie
