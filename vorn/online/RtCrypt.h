#pragma once

// The sealing's two primitives: the SHA-1 hash, and a stream cipher of the RC4 family that differs from it in its
// starting permutation, its index steps and a feedback of the plaintext into j, so that encrypting and decrypting
// are operations of their own. Keys are 64 bytes; a per-message word is used as its four little-endian bytes.

#include <array>
#include <cstdint>

struct RtShaContext {
  std::array<uint32_t, 5> state{};
  uint32_t bitsLow = 0;
  uint32_t bitsHigh = 0;
  std::array<uint8_t, 64> block{};
  /// 0: the block's words are read as big-endian.
  uint8_t byteOrder = 0;
};

void RtShaInit(RtShaContext* context);
void RtShaUpdate(RtShaContext* context, const uint8_t* data, uint32_t length);
/// Writes the digest in whole big-endian words: `length` rounded up to a multiple of 4, or 20 bytes and zeros up to
/// `length` when it is above 20.
void RtShaFinal(RtShaContext* context, uint8_t* out, uint32_t length);

inline constexpr uint32_t kRtCryptKeySize = 64;

struct RtCryptState {
  uint32_t count = 0;
  uint8_t i = 0;
  uint8_t j = 0;
  std::array<uint8_t, 256> s{};
};

void RtCryptKeySchedule(RtCryptState* state, const uint8_t* key);
void RtCryptKeyScheduleIV(RtCryptState* state, const uint8_t* key, uint32_t word);
void RtCryptEncrypt(RtCryptState* state, uint8_t* data, uint32_t length);
void RtCryptDecrypt(RtCryptState* state, uint8_t* data, uint32_t length);
