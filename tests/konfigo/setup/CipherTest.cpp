/*
 * Tests the block cipher through its C-style interface, in which makeKey prepares a key instance,
 * cipherInit sets mode and vector, and blockEncrypt and blockDecrypt work on lengths given in bits
 * and return the bits processed. Known ciphertexts pin down the algorithm, and round trips cover
 * work in place and the chained modes. Hex and Bytes convert between raw blocks and the
 * hexadecimal text used for keys and expected values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "konfigo/setup/registration/Cipher.h"

namespace konfigo {
namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < n; ++i) text += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
  return text;
}

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  // Two digits make one byte, high half first; a single digit left at the end is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The published chain for 128-bit keys: each step encrypts the previous ciphertext under the one before it.
TEST(Cipher, FollowsThePublishedChainForAHundredAndTwentyEightBitKeys) {
  const std::pair<int, const char*> expected[] = {{1, "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
                                                  {2, "D491DB16E7B1C39E86CB086B789F5419"},
                                                  {3, "019F9809DE1711858FAAC3A3BA20FBC3"},
                                                  {4, "6363977DE839486297E661C6C9D668EB"},
                                                  {49, "5D9D4EEFFA9151575524F115815A12E0"}};
  std::string key(32, '0'), plain(32, '0');
  std::vector<std::string> results;
  // From the third step on, the key is the ciphertext of two steps before: step 3 encrypts the
  // second ciphertext under the first. An error in one step carries into those after it, so step
  // 49 speaks for the whole chain.
  for (int i = 1; i <= 49; ++i) {
    keyInstance ki;
    cipherInstance ci;
    ASSERT_EQ(makeKey(&ki, kDirEncrypt, 128, key.c_str()), kCipherTrue);
    ASSERT_EQ(cipherInit(&ci, kModeEcb, nullptr), kCipherTrue);
    auto in = Bytes(plain);
    uint8_t out[kBlockBytes];
    ASSERT_EQ(blockEncrypt(&ci, &ki, in.data(), kBlockBits, out), kBlockBits);
    std::string cipherText = Hex(out, kBlockBytes);
    results.push_back(cipherText);
    // And each block decrypts back, through the same key instance.
    uint8_t back[kBlockBytes];
    ASSERT_EQ(blockDecrypt(&ci, &ki, out, kBlockBits, back), kBlockBits);
    EXPECT_EQ(Hex(back, kBlockBytes), plain) << i;
    key = plain;
    plain = cipherText;
  }
  for (const auto& [step, text] : expected) EXPECT_EQ(results[step - 1], text) << step;
}

TEST(Cipher, EncryptsAndDecryptsADocumentInPlace) {
  const char* keyText = "0123456789abcdefFEDCBA9876543210";
  std::vector<uint8_t> document(5 * kBlockBytes);
  // The 16 characters repeat in every block, and adding i is what makes the five blocks differ.
  for (size_t i = 0; i < document.size(); ++i) document[i] = static_cast<uint8_t>("<form user=\"a\"/>"[i % 16] + i);
  const auto plain = document;
  const int bits = static_cast<int>(document.size() * 8);

  keyInstance ki;
  cipherInstance ci;
  ASSERT_EQ(makeKey(&ki, kDirEncrypt, 4 * 32, keyText), kCipherTrue);
  ASSERT_EQ(cipherInit(&ci, kModeEcb, keyText), kCipherTrue);
  ASSERT_EQ(blockEncrypt(&ci, &ki, document.data(), bits, document.data()), bits);
  EXPECT_NE(document, plain);
  // Electronic code book: equal plain blocks give equal cipher blocks, wherever they stand.
  std::vector<uint8_t> twice(2 * kBlockBytes, 0x41);
  ASSERT_EQ(blockEncrypt(&ci, &ki, twice.data(), 2 * kBlockBits, twice.data()), 2 * kBlockBits);
  EXPECT_TRUE(std::equal(twice.begin(), twice.begin() + kBlockBytes, twice.begin() + kBlockBytes));

  // The key is prepared again for the other direction while the cipher instance stays as it is.
  // Key lengths are in bits, four for each hexadecimal digit, so 32 digits make 128.
  ASSERT_EQ(makeKey(&ki, kDirDecrypt, 4 * 32, keyText), kCipherTrue);
  ASSERT_EQ(blockDecrypt(&ci, &ki, document.data(), bits, document.data()), bits);
  EXPECT_EQ(document, plain);
}

TEST(Cipher, RefusesKeysAndVectorsThatAreNotHexadecimal) {
  keyInstance ki;
  // The seventeenth character is a g, which is enough to refuse the whole key.
  EXPECT_EQ(makeKey(&ki, kDirEncrypt, 128, "0123456789abcdefg123456789abcdef"), kBadKeyMaterial);
  EXPECT_EQ(makeKey(&ki, kDirEncrypt, 128, ""), kCipherTrue);
  // 65 hexadecimal digits, 260 bits: more than the schedule holds.
  EXPECT_EQ(makeKey(&ki, kDirEncrypt, 4 * 65, std::string(65, 'a').c_str()), kBadKeyMaterial);
  EXPECT_EQ(makeKey(&ki, kDirEncrypt, 256, std::string(64, 'a').c_str()), kCipherTrue);
  cipherInstance ci;
  EXPECT_EQ(cipherInit(&ci, kModeCbc, "00112233"), kBadIv);
  // The length is right at 32 digits, and only the last character is wrong. Electronic code book
  // uses no vector, so the same argument goes unread there.
  EXPECT_EQ(cipherInit(&ci, kModeCbc, "0011223344556677889900112233445x"), kBadIv);
  EXPECT_EQ(cipherInit(&ci, kModeEcb, "not read at all"), kCipherTrue);
}

TEST(Cipher, ChainedModesRoundTrip) {
  const char* keyText = "00000000000000000000000000000000";
  const char* iv = "000102030405060708090A0B0C0D0E0F";
  for (uint8_t mode : {kModeCbc, kModeCfb1}) {
    std::vector<uint8_t> data(3 * kBlockBytes, 0x5A), plain = data;
    keyInstance ki;
    cipherInstance ci;
    ASSERT_EQ(makeKey(&ki, kDirEncrypt, 128, keyText), kCipherTrue);
    ASSERT_EQ(cipherInit(&ci, mode, iv), kCipherTrue);
    blockEncrypt(&ci, &ki, data.data(), 3 * kBlockBits, data.data());
    // The three plain blocks are equal, so different cipher blocks show that each one depends on
    // what came before it, the reverse of the code book check above.
    EXPECT_FALSE(std::equal(data.begin(), data.begin() + kBlockBytes, data.begin() + kBlockBytes)) << int(mode);
    // Decryption has to start from the same vector as encryption did, so the cipher instance is
    // set up again before it.
    ASSERT_EQ(cipherInit(&ci, mode, iv), kCipherTrue);
    blockDecrypt(&ci, &ki, data.data(), 3 * kBlockBits, data.data());
    EXPECT_EQ(data, plain) << int(mode);
  }
}

}  // namespace
}  // namespace konfigo
