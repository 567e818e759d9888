#pragma once

// The registration document's block cipher: Twofish with 128-bit blocks and 16 rounds, behind the block-cipher
// interface of makeKey, cipherInit, blockEncrypt and blockDecrypt. Keys are given as hexadecimal text. The per-key
// tables are built once when a key is made, so a block costs only look-ups, additions and rotations.

#include <array>
#include <cstdint>

namespace konfigo {

inline constexpr uint8_t kDirEncrypt = 0;
inline constexpr uint8_t kDirDecrypt = 1;
inline constexpr uint8_t kModeEcb = 1;
inline constexpr uint8_t kModeCbc = 2;
inline constexpr uint8_t kModeCfb1 = 3;

inline constexpr int kCipherTrue = 1;
inline constexpr int kBadKeyMaterial = -2;
inline constexpr int kBadCipherMode = -4;
inline constexpr int kBadIv = -8;

inline constexpr int kBlockBits = 128;
inline constexpr int kBlockBytes = kBlockBits / 8;

struct keyInstance {
  uint8_t direction = kDirEncrypt;
  int keyLen = 0;  ///< bits, rounded up to a multiple of 64
  std::array<char, 65> keyMaterial{};
  uint32_t keySig = 0;
  int numRounds = 16;
  std::array<uint32_t, 8> key32{};
  std::array<uint32_t, 4> sboxKeys{};
  std::array<uint32_t, 40> subKeys{};               ///< 8 whitening words, then two a round
  std::array<std::array<uint32_t, 256>, 4> sbox{};  ///< key-dependent S-boxes through the MDS matrix
};

struct cipherInstance {
  uint8_t mode = kModeEcb;
  std::array<uint8_t, kBlockBytes> IV{};
  uint32_t cipherSig = 0;
  std::array<uint32_t, 4> iv32{};
};

/// 1, or -2 when `keyMaterial` holds a character that is not a hexadecimal digit. An empty or null text only records
/// the direction and the length.
int makeKey(keyInstance* key, uint8_t direction, int keyLen, const char* keyMaterial);
/// 1; -8 when a mode other than ECB gets an initial vector that is not 32 hexadecimal characters.
int cipherInit(cipherInstance* cipher, uint8_t mode, const char* IV);
/// Both take a whole number of blocks (`inputLen` in bits) and return `inputLen`; input and output may be the same.
int blockEncrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer);
int blockDecrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer);

}  // namespace konfigo
