/*
 * Checks how frames are written to a byte ring, sealed and read back. RtFrameWrite fills the send
 * ring; the tests copy its bytes by hand into the receive ring, where they can cut or damage them
 * before RtFrameRead. The keys set for a connection decide whether a frame goes in the clear,
 * under RSA or under the stream cipher. A frame that was read stays in the ring until the test
 * consumes frame.size bytes.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "host/base/Bytes.h"
#include "tests/support/TestConsole.h"
#include "vorn/online/LargeInt.h"
#include "vorn/online/RtFrame.h"
#include "vorn/online/RtKeyStore.h"

namespace {

constexpr int32_t kClient = 1;
constexpr int32_t kServer = 2;
constexpr uint32_t kClientIndex = 4;

class Frames : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RtByteRingCreate(&send, 4096, sendScratch), 0);
    ASSERT_EQ(RtByteRingCreate(&receive, 4096, receiveScratch), 0);
  }
  test::TestConsole console;
  uint8_t sendScratch[4096], receiveScratch[4096];
  RtByteRing send, receive;
};

TEST_F(Frames, GoInTheClearWithoutKeysAndWaitForTheirWholeLength) {
  RtKeyContextCreate(kClient, kClientIndex, nullptr);
  const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(RtFrameWrite(&send, kClient, RtFrameKind::ToServer, 0, data, sizeof data), 0);
  // A clear frame is one byte of kind, two of length with the low byte first, and the payload: 3 +
  // 10 = 13. The length counts the payload alone.
  EXPECT_EQ(send.used, 13u);
  uint8_t head[3];
  RtByteRingPeek(&send, head, 3);
  EXPECT_EQ(head[0], 11);
  EXPECT_EQ(head[1] | head[2] << 8, 10);
  // Half a frame waits.
  std::vector<uint8_t> bytes(13);
  RtByteRingPeek(&send, bytes.data(), 13);
  // The header and four of the ten payload bytes. The failed read must leave them in the ring,
  // because the six bytes written next complete the same frame.
  RtByteRingWrite(&receive, bytes.data(), 7);
  RtFrame frame;
  EXPECT_EQ(RtFrameRead(&receive, kClient, &frame), kRtFrameNeedMore);
  RtByteRingWrite(&receive, bytes.data() + 7, 6);
  ASSERT_EQ(RtFrameRead(&receive, kClient, &frame), 0);
  EXPECT_EQ(frame.kind, 11);
  EXPECT_FALSE(frame.sealed);
  EXPECT_EQ(std::vector<uint8_t>(frame.payload, frame.payload + frame.length), std::vector<uint8_t>(data, data + 10));
  RtByteRingConsume(&receive, frame.size);
  // A frame longer than the ring could ever hold ends the connection.
  const uint8_t huge[3] = {10, 0xFF, 0xFF};
  // The header alone announces 65535 bytes against a ring of 4096, so the read fails without
  // waiting for any payload.
  RtByteRingWrite(&receive, huge, 3);
  EXPECT_EQ(RtFrameRead(&receive, kClient, &frame), kRtFrameTooLong);
  RtKeyContextDestroyAll(0);
}

TEST_F(Frames, AreSealedForTheServerAndDroppedWhenDamaged) {
  uint8_t block[2 * kRtKeySize];
  RtRsaGenerateKeyFast(block, block + kRtKeySize);
  RtKeyBlockSet(0, block);
  RtKeyContextCreate(kClient, kClientIndex, block);
  RtKeyContextCreate(kServer, kRtServerIndex, nullptr);

  // Before the key exchange: RSA, padded to whole blocks.
  const uint8_t request[64] = {0};  // the key exchange request carries the own modulus; any block below it will do
  ASSERT_EQ(RtFrameWrite(&send, kClient, RtFrameKind::KeyRequest, 0, request, 40), 0);
  // The header grows to 7 bytes by a four-byte check word, and the 40 bytes of payload are padded
  // to one block of 64.
  EXPECT_EQ(send.used, 7u + 64u);
  uint8_t head[7];
  RtByteRingPeek(&send, head, 7);
  EXPECT_EQ(head[0], 18 | kRtFrameSealed);
  EXPECT_EQ(host::LoadScalar<uint32_t>(head + 3) & kRtSealSelector, kRtSealRsa);
  RtByteRingReset(&send);

  RtKey stream;
  RtKeyRandom(stream.data());
  // From here on frames of this connection use the stream cipher. The same context writes and
  // reads them below, so one key serves both directions.
  RtKeySetPeerStream(kClient, kRtServerIndex, stream.data());
  const uint8_t data[5] = {'h', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(RtFrameWrite(&send, kClient, RtFrameKind::ToClient, 0x0102, data, sizeof data), 0);
  // The same frame twice: the first is damaged below, the second shows that the reader carries on
  // behind it.
  ASSERT_EQ(RtFrameWrite(&send, kClient, RtFrameKind::ToClient, 0x0102, data, sizeof data), 0);
  ASSERT_EQ(RtFrameWrite(&send, kClient, RtFrameKind::FlushAll, 0, nullptr, 0), 0);
  std::vector<uint8_t> bytes(send.used);
  RtByteRingPeek(&send, bytes.data(), send.used);
  EXPECT_EQ(bytes.size(), 2 * (7u + 2 + 5) + 3);  // an empty sealed frame has no check word
  EXPECT_EQ(host::LoadScalar<uint32_t>(&bytes[3]) & kRtSealSelector, kRtSealStream);
  EXPECT_EQ(bytes[7] | bytes[8] << 8, 0x0102);  // the index stays readable
  bytes[10] ^= 0x20;                            // one bit of the first frame's sealed part
  RtByteRingWrite(&receive, bytes.data(), static_cast<uint32_t>(bytes.size()));

  RtFrame frame;
  // There is no consume after this: the reader removes a dropped frame itself, and the next read
  // finds the second one.
  EXPECT_EQ(RtFrameRead(&receive, kClient, &frame), kRtFrameDropped);
  ASSERT_EQ(RtFrameRead(&receive, kClient, &frame), 0);
  // The two index bytes count as part of the payload, so the text starts behind them.
  EXPECT_EQ(std::string(frame.payload + 2, frame.payload + frame.length), "hello");
  RtByteRingConsume(&receive, frame.size);
  ASSERT_EQ(RtFrameRead(&receive, kClient, &frame), 0);
  EXPECT_EQ(frame.kind, 15);
  EXPECT_EQ(frame.length, 0);
  RtByteRingConsume(&receive, frame.size);

  // A message to a client with no data still has its index, and so a check word that names the cipher.
  RtByteRingReset(&send);
  ASSERT_EQ(RtFrameWrite(&send, kClient, RtFrameKind::ToClient, 0x0102, nullptr, 0), 0);
  bytes.resize(send.used);
  ASSERT_EQ(bytes.size(), 7u + 2);
  RtByteRingPeek(&send, bytes.data(), send.used);
  // Compared without the selector mask: with no data behind the index, the other bits of the check
  // word are zero.
  EXPECT_EQ(host::LoadScalar<uint32_t>(&bytes[3]), kRtSealStream);
  RtByteRingWrite(&receive, bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(RtFrameRead(&receive, kClient, &frame), 0);
  EXPECT_EQ(frame.length, 2);
  RtKeyContextDestroyAll(0);
  // Removes the key block as well as the contexts, so that neither outlasts the test.
  RtKeyBlockSet(0, nullptr);
}

}  // namespace
