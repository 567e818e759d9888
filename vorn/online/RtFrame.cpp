/*
 * Turns a message into one framed run of bytes on a send ring, and the bytes at a receive ring's
 * read position back into a message. Both directions derive the header size from the same two
 * facts, the sealed bit and a nonzero payload length, so the two must change together. The key
 * store picks the cipher and does the sealing; the code here sizes the frame, places its fields
 * and maps failures to results.
 */
#include "vorn/online/RtFrame.h"

#include <cstring>
#include <vector>

#include "host/base/Bytes.h"
#include "vorn/online/LargeInt.h"
#include "vorn/online/RtKeyStore.h"

namespace {

bool HaveOwnKey() { return RtKeyBlockGet(0, nullptr) == 0; }

}  // namespace

int32_t RtFrameWrite(RtByteRing* ring, int32_t slot, RtFrameKind kind, uint16_t destination, const uint8_t* data,
                     uint32_t length) {
  if (!ring || (!data && length)) return kRtCommBadArgument;
  // A call without data returns just the selector bits, which settle padding and header size
  // before anything is copied.
  const uint32_t selector = RtSealMessage(slot, kRtServerIndex, nullptr, 0);
  const bool sealed = selector != kRtSealNone;
  if (sealed && !HaveOwnKey()) return kRtFrameNoKey;
  const bool indexed = kind == RtFrameKind::ToClient;
  uint32_t sealedLength = length;
  // RSA works on whole blocks, so the zero padding is sealed too and the reader sees the rounded
  // length.
  if (selector == kRtSealRsa) sealedLength = host::RoundUp(length, static_cast<uint32_t>(kRsaBlockSize));
  const uint32_t payload = sealedLength + (indexed ? 2 : 0);
  if (payload > 0xFFFF) return kRtCommBadArgument;
  std::vector<uint8_t> frame(kRtFrameSealedHeader + payload, 0);
  // With a session key, 10 bytes for a client make a payload of 12 and a frame of 7 + 12 = 19
  // bytes.
  const uint32_t header = sealed && payload > 0 ? kRtFrameSealedHeader : kRtFrameHeader;
  frame.resize(header + payload);
  uint8_t* body = frame.data() + header;
  if (indexed) host::StoreScalar<uint16_t>(body, destination);
  uint8_t* part = body + (indexed ? 2 : 0);
  if (length) std::memcpy(part, data, length);
  uint32_t word = 0;
  // With nothing to seal the word still names the cipher, so that the frame opens.
  if (sealed) word = RtSealMessage(slot, kRtServerIndex, sealedLength ? part : nullptr, sealedLength);
  frame[0] = static_cast<uint8_t>(static_cast<uint8_t>(kind) | (sealed ? kRtFrameSealed : 0));
  host::StoreScalar<uint16_t>(frame.data() + 1, static_cast<uint16_t>(payload));
  if (header == kRtFrameSealedHeader) host::StoreScalar<uint32_t>(frame.data() + 3, word);
  uint32_t space = 0;
  RtByteRingFreeSpace(ring, &space);
  if (space < frame.size()) return kRtFrameNoRoom;
  return RtByteRingWrite(ring, frame.data(), static_cast<uint32_t>(frame.size()));
}

// A frame returned with 0 stays in the ring and `payload` points into it. Consume `size` bytes
// before the next read, or a sealed payload would be decrypted a second time.
int32_t RtFrameRead(RtByteRing* ring, int32_t slot, RtFrame* frame) {
  if (!ring || !frame) return kRtCommBadArgument;
  uint8_t wraps = 0;
  RtByteRingWraps(ring, &wraps);
  if (wraps && ring->scratch) RtByteRingTidy(ring, 1, nullptr);
  uint32_t readable = 0;
  RtByteRingContiguousReadable(ring, &readable);
  if (readable < kRtFrameHeader) return kRtFrameNeedMore;
  uint8_t* start = nullptr;
  RtByteRingReadPointer(ring, &start);
  const bool sealed = start[0] & kRtFrameSealed;
  const uint16_t length = host::LoadScalar<uint16_t>(start + 1);
  const uint32_t header = sealed && length > 0 ? kRtFrameSealedHeader : kRtFrameHeader;
  const uint32_t size = header + length;
  if (size > ring->capacity) return kRtFrameTooLong;
  if (readable < size) return kRtFrameNeedMore;
  *frame = {static_cast<uint8_t>(start[0] & ~kRtFrameSealed), sealed, length, size, start + header};
  if (!sealed || length == 0) return 0;
  if (!HaveOwnKey()) return kRtFrameNoKeyRead;
  const uint32_t word = host::LoadScalar<uint32_t>(start + 3);
  if (word == 0) return kRtFrameNoKey;
  const bool indexed = frame->kind == static_cast<uint8_t>(RtFrameKind::ToClient);
  // One byte cannot hold the client index, and `length - skip` would wrap around.
  if (indexed && length < 2) {
    RtByteRingConsume(ring, size);
    return kRtFrameDropped;
  }
  const uint32_t skip = indexed ? 2 : 0;
  if (RtOpenMessage(slot, kRtServerIndex, word, frame->payload + skip, length - skip) != 0) {
    RtByteRingConsume(ring, size);
    return kRtFrameDropped;
  }
  return 0;
}
