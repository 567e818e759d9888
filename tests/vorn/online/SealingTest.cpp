/*
 * Takes messages between a client and a server key context in one process, first sealed with RSA,
 * then with a stream key that both sides hold. Sealing returns a word that tells the mode, and
 * opening needs that word together with the sender's index. The steps build on one another, so the
 * key block, the contexts and the stream key have to be set up in this order.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "tests/support/TestConsole.h"
#include "vorn/online/LargeInt.h"
#include "vorn/online/RtKeyStore.h"

namespace {

constexpr int32_t kClient = 1;
constexpr int32_t kServer = 5;
constexpr uint32_t kClientIndex = 3;

TEST(Sealing, GoesFromClearToRsaToTheStreamKeyAndRefusesDamage) {
  test::TestConsole console;
  uint8_t block[2 * kRtKeySize];
  RtKeyGeneratePair(true, block, block + kRtKeySize);
  ASSERT_EQ(RtKeyBlockGet(0, nullptr), -3);
  RtKeyBlockSet(0, block);
  uint8_t got[2 * kRtKeySize];
  ASSERT_EQ(RtKeyBlockGet(0, got), 0);

  // Without the server's key nothing is sealed.
  RtKeyContextCreate(kClient, kClientIndex, nullptr);
  // A null buffer of length zero seals no data and only asks which mode applies.
  EXPECT_EQ(RtSealMessage(kClient, kRtServerIndex, nullptr, 0), kRtSealNone);
  RtKeyContextDestroy(kClient);

  RtKeyContextCreate(kClient, kClientIndex, block);
  RtKeyContextCreate(kServer, kRtServerIndex, nullptr);
  EXPECT_EQ(RtSealMessage(kClient, kRtServerIndex, nullptr, 0), kRtSealRsa);
  uint8_t message[128] = {};
  for (int k = 0; k < 100; ++k) message[k] = static_cast<uint8_t>(k);  // padded with zeros to two blocks
  // Byte 63 ends the first block and would hold 63 from the loop. The second block needs no such
  // change, since bytes 100 to 127 are already zero.
  message[63] = 0x01;                                                  // below the modulus
  uint8_t sealed[128];
  std::memcpy(sealed, message, sizeof message);
  const uint32_t rsaWord = RtSealMessage(kClient, kRtServerIndex, sealed, sizeof sealed);
  EXPECT_EQ(rsaWord & kRtSealSelector, kRtSealRsa);
  EXPECT_NE(std::memcmp(sealed, message, sizeof message), 0);
  ASSERT_EQ(RtOpenMessage(kServer, kClientIndex, rsaWord, sealed, sizeof sealed), 0);
  EXPECT_EQ(std::memcmp(sealed, message, sizeof message), 0);

  // After the key exchange both sides hold the stream key.
  RtKey stream;
  RtKeyRandom(stream.data());
  ASSERT_EQ(RtKeySetPeerStream(kClient, kRtServerIndex, stream.data()), 0);
  ASSERT_EQ(RtKeySetPeerStream(kServer, kClientIndex, stream.data()), 0);
  uint8_t text[40] = "a lobby request, sealed for the server";
  uint8_t work[40];
  std::memcpy(work, text, sizeof text);
  const uint32_t word = RtSealMessage(kClient, kRtServerIndex, work, sizeof work);
  EXPECT_EQ(word & kRtSealSelector, kRtSealStream);
  uint8_t damaged[40];
  std::memcpy(damaged, work, sizeof work);
  // Opening works in place, so the damage goes into a copy and the intact bytes remain for the
  // next call.
  damaged[17] ^= 0x04;
  EXPECT_EQ(RtOpenMessage(kServer, kClientIndex, word, damaged, sizeof damaged), -2);
  EXPECT_EQ(RtOpenMessage(kServer, kClientIndex, word, work, sizeof work), 0);  // the next one still opens
  EXPECT_EQ(std::memcmp(work, text, sizeof text), 0);
  // The check bits stay as they were and only the selector differs, so this refusal is -1 and not
  // the -2 of damaged data.
  EXPECT_EQ(RtOpenMessage(kServer, kClientIndex, 0x40000000 | (word & kRtCheckMask), work, sizeof work), -1);
  EXPECT_EQ(RtOpenMessage(99, kClientIndex, word, work, sizeof work), -1);

  // The key proof of a connect request, with the deployment's stored record.
  uint8_t proof[kRtKeySize];
  EXPECT_EQ(RtKeyProof(kClient, kRtServerIndex, block, nullptr, proof), -1);  // no exponent
  // The second half of the block serves as the exponent that the proof is made with.
  ASSERT_EQ(RtKeyProof(kClient, kRtServerIndex, block, block + kRtKeySize, proof), 0);
  EXPECT_EQ(RtKeyProofCheck(kClient, kRtServerIndex, block, proof), 0);
  proof[0] ^= 1;
  EXPECT_EQ(RtKeyProofCheck(kClient, kRtServerIndex, block, proof), -1);

  RtKeyContextDestroyAll(0);
  EXPECT_EQ(RtSealMessage(kClient, kRtServerIndex, nullptr, 0), kRtSealNone);
}

}  // namespace
