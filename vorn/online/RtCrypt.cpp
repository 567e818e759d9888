/*
 * Computes SHA-1 digests and runs a byte-wise stream cipher over a shuffled 256-entry table. A
 * digest takes RtShaInit, then RtShaUpdate as often as needed, then RtShaFinal, which pads through
 * RtShaUpdate itself. For the cipher, either key schedule prepares the state; encryption and
 * decryption then change data in place and carry the state from call to call, so both ends must
 * process the same bytes in the same order.
 */
#include "vorn/online/RtCrypt.h"

#include <bit>
#include <cstring>
#include <utility>

#include "host/base/Bytes.h"
namespace {

constexpr std::array<uint32_t, 5> kShaStart = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr uint32_t kKeyStep = 3;
constexpr uint32_t kWordStep = 5;
constexpr uint32_t kOutputStep = 5;

void HashBlock(RtShaContext& context) {
  std::array<uint32_t, 16> w;
  for (size_t k = 0; k < 16; ++k) {
    uint32_t word;
    std::memcpy(&word, context.block.data() + 4 * k, 4);
    w[k] = context.byteOrder == 0 && std::endian::native == std::endian::little ? __builtin_bswap32(word) : word;
  }
  uint32_t a = context.state[0], b = context.state[1], c = context.state[2], d = context.state[3], e = context.state[4];
  for (int round = 0; round < 80; ++round) {
    if (round >= 16) {
      // Sixteen words serve all 80 rounds: round 16 mixes words 13, 8, 2 and 0 and overwrites word
      // 0, which no later round needs.
      const uint32_t mixed = w[(round + 13) & 15] ^ w[(round + 8) & 15] ^ w[(round + 2) & 15] ^ w[round & 15];
      w[round & 15] = std::rotl(mixed, 1);
    }
    uint32_t f, k;
    if (round < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (round < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (round < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t t = std::rotl(a, 5) + f + e + k + w[round & 15];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = t;
  }
  context.state[0] += a;
  context.state[1] += b;
  context.state[2] += c;
  context.state[3] += d;
  context.state[4] += e;
}

void Fill(RtCryptState& state) {
  for (int k = 0; k < 256; ++k) state.s[k] = static_cast<uint8_t>(255 - k);
}

/// One pass of the key set-up: every i once, stepping by `step`.
void Mix(RtCryptState& state, const uint8_t* key, uint32_t keyLength, uint32_t step) {
  uint8_t j = 0;
  uint32_t keyIndex = 0;
  uint8_t i = 0;
  do {
    j = static_cast<uint8_t>(j + key[keyIndex] + state.s[i]);
    std::swap(state.s[i], state.s[j]);
    keyIndex = (keyIndex + 1) % keyLength;
    // The step must be odd for i to visit all 256 entries before returning to 0; a step of 2 would
    // stop after 128.
    i = static_cast<uint8_t>(i + step);
  } while (i != 0);
}

uint8_t Step(RtCryptState& state) {
  state.i = static_cast<uint8_t>(state.i + kOutputStep);
  state.j = static_cast<uint8_t>(state.j + state.s[state.i]);
  std::swap(state.s[state.i], state.s[state.j]);
  return state.s[static_cast<uint8_t>(state.s[state.i] + state.s[state.j])];
}

void Restart(RtCryptState& state) {
  state.i = 0;
  state.j = 0;
  state.count = 0;
}

}  // namespace

void RtShaInit(RtShaContext* context) {
  *context = {};
  context->state = kShaStart;
}

void RtShaUpdate(RtShaContext* context, const uint8_t* data, uint32_t length) {
  // Bytes waiting in the block, taken from the bit count before it grows: after 70 bytes it is
  // 560, which gives 6.
  uint32_t used = (context->bitsLow >> 3) & 63;
  const uint32_t bits = length << 3;
  context->bitsLow += bits;
  if (context->bitsLow < bits) ++context->bitsHigh;
  // The top three bits of `length`, which the shift by 3 pushed out.
  context->bitsHigh += length >> 29;
  while (length > 0) {
    const uint32_t take = std::min(length, 64 - used);
    std::memcpy(context->block.data() + used, data, take);
    used += take;
    data += take;
    length -= take;
    if (used == 64) {
      HashBlock(*context);
      used = 0;
    }
  }
}

void RtShaFinal(RtShaContext* context, uint8_t* out, uint32_t length) {
  // Saved first, because the padding below goes through RtShaUpdate and is counted too.
  const uint32_t low = context->bitsLow, high = context->bitsHigh;
  uint8_t padding[72] = {0x80};
  const uint32_t used = (low >> 3) & 63;
  // Pads to 56 bytes in a block, leaving 8 for the size: 10 used bytes take 46, while 60 take 60
  // and run into another block.
  RtShaUpdate(context, padding, used < 56 ? 56 - used : 120 - used);
  uint8_t size[8];
  host::StoreScalar(size, high, std::endian::big);
  host::StoreScalar(size + 4, low, std::endian::big);
  RtShaUpdate(context, size, 8);
  if (length > 20) {
    std::memset(out + 20, 0, length - 20);
    length = 20;
  }
  for (uint32_t word = 0; word < (length + 3) / 4; ++word) {
    host::StoreScalar(out + 4 * word, context->state[word], std::endian::big);
  }
}

void RtCryptKeySchedule(RtCryptState* state, const uint8_t* key) {
  Fill(*state);
  Mix(*state, key, kRtCryptKeySize, kKeyStep);
  Restart(*state);
}

void RtCryptKeyScheduleIV(RtCryptState* state, const uint8_t* key, uint32_t word) {
  uint8_t bytes[4];
  host::StoreScalar(bytes, word);
  Fill(*state);
  // Both passes shuffle the same table, so their order is part of the result.
  Mix(*state, bytes, 4, kWordStep);
  Mix(*state, key, kRtCryptKeySize, kKeyStep);
  Restart(*state);
}

void RtCryptEncrypt(RtCryptState* state, uint8_t* data, uint32_t length) {
  for (uint32_t k = 0; k < length; ++k) {
    const uint8_t plain = data[k];
    data[k] = plain ^ Step(*state);
    // The plain byte moves j, so each later output depends on all the data before it.
    state->j = static_cast<uint8_t>(state->j + state->s[plain]);
  }
  state->count += length;
}

void RtCryptDecrypt(RtCryptState* state, uint8_t* data, uint32_t length) {
  for (uint32_t k = 0; k < length; ++k) {
    // The plain byte is recovered first, since j must move by the same value as in RtCryptEncrypt.
    const uint8_t plain = data[k] ^ Step(*state);
    data[k] = plain;
    state->j = static_cast<uint8_t>(state->j + state->s[plain]);
  }
  state->count += length;
}
