/*
 * Checks ChaCha20-Poly1305 against a known vector. Sealing encrypts the text in place and returns
 * the tag, which opening verifies with the same key, nonce and associated data before the plain
 * text is compared.
 */
#include <gmock/gmock.h>

#include "host/net/Secrets.h"

namespace host::net {
namespace {

// Reads two digits per byte; an odd last digit is dropped, so "abc" gives the single byte 0xAB.
Bytes FromHex(std::string_view hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

TEST(Secrets, SealsAndOpensThePublishedVector) {
  ChaChaKey key;
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(0x80 + i);
  const ChaChaNonce nonce = {0x07, 0, 0, 0, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
  const Bytes associated = FromHex("50515253c0c1c2c3c4c5c6c7");
  const std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would be "
      "it.";
  Bytes text(plain.begin(), plain.end());
  const PolyTag tag = ChaChaPolySeal(key, nonce, associated, text);
  EXPECT_EQ(Bytes(text.begin(), text.begin() + 16), FromHex("d31a8d34648e60db7b86afbc53ef7ec2"));
  EXPECT_EQ(Bytes(tag.begin(), tag.end()), FromHex("1ae10b594f09e26a7e902ecbd0600691"));

  // One flipped bit must make opening fail. It is done on a copy, because the intact text is
  // opened in place next.
  Bytes damaged = text;
  damaged[5] ^= 1;
  EXPECT_FALSE(ChaChaPolyOpen(key, nonce, associated, damaged, tag));
  ASSERT_TRUE(ChaChaPolyOpen(key, nonce, associated, text, tag));
  EXPECT_EQ(std::string(AsText(text)), plain);
}

}  // namespace
}  // namespace host::net
