/*
 * Turns hexadecimal key text into a key schedule and runs ECB, CBC or one-bit CFB over buffers
 * with it. makeKey parses the text into little-endian words, from which BuildSchedule derives the
 * subkeys and S-box tables, while cipherInit stores the mode and the initial vector. blockEncrypt
 * and blockDecrypt both go through Process, which reads the key's tables and, in the two chained
 * modes, writes the last chaining value back to the vector so that the next call continues the
 * stream. Blocks therefore need a key made from text and an initialised cipher first.
 */
#include "konfigo/setup/registration/Cipher.h"

#include <bit>
#include <cstring>
#include <optional>

namespace konfigo {
namespace {

constexpr uint32_t kKeySignature = 0x48534946;
constexpr uint32_t kCipherSignature = 0x43534946;
constexpr int kRounds = 16;
// Layout of the 40 subkeys: 0 to 3 whiten the input, 4 to 7 the output, and round r uses 8 + 2r
// and 9 + 2r, so round 15 ends at 39.
constexpr int kInputWhiten = 0;
constexpr int kOutputWhiten = 4;
constexpr int kRoundSubkeys = 8;
// Multiplying a number below 256 by this copies it into all four bytes: 5 becomes 0x05050505.
constexpr uint32_t kSubkeyStep = 0x01010101;
constexpr unsigned kMdsPolynomial = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPolynomial = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

// The two fixed permutations, each built from four 4-bit tables.
constexpr uint8_t kQNibbles[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};
constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Shift-and-xor product in GF(2^8). Reducing after each shift keeps `a` within a byte, so the
// result fits one too: 0x80 times 2 shifts to 0x100 and reduces with 0x169 to 0x69.
unsigned GfMultiply(unsigned a, unsigned b, unsigned polynomial) {
  unsigned product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= a;
    a <<= 1;
    if (a & 0x100) a ^= polynomial;
  }
  return product;
}

struct FixedTables {
  uint8_t q[2][256];
  FixedTables() {
    for (int which = 0; which < 2; ++which)
      for (unsigned x = 0; x < 256; ++x) {
        const auto& t = kQNibbles[which];
        unsigned a = x >> 4, b = x & 15;
        // The 4-bit rotation of b leaves stray high bits, which the mask with 15 drops. For which
        // = 0 and x = 0 the steps give a2 = 8, b2 = 0xE, a3 = 6, b3 = 0xF, and so the entry 0xA9.
        unsigned a1 = a ^ b, b1 = (a ^ ((b >> 1) | (b << 3)) ^ (8 * a)) & 15;
        unsigned a2 = t[0][a1], b2 = t[1][b1];
        unsigned a3 = a2 ^ b2, b3 = (a2 ^ ((b2 >> 1) | (b2 << 3)) ^ (8 * a2)) & 15;
        q[which][x] = static_cast<uint8_t>((t[3][b3] << 4) | t[2][a3]);
      }
  }
};

// Built on the first call and shared by all keys, since the permutations do not depend on key
// material.
const FixedTables& Tables() {
  static const FixedTables tables;
  return tables;
}

uint8_t ByteOf(uint32_t word, int lane) { return static_cast<uint8_t>(word >> (8 * lane)); }

// The S-box of one lane under key words `keys` (keys[0] applied last), before the MDS matrix.
uint8_t SboxLane(int lane, uint8_t x, const uint32_t* keys, int keyWords) {
  const auto& q = Tables().q;
  // Per lane, the permutation applied before key word 3, 2, 1 and 0, and the last one.
  static constexpr int kBefore[4][5] = {{1, 1, 0, 0, 1}, {0, 1, 1, 0, 0}, {0, 0, 0, 1, 1}, {1, 0, 1, 1, 0}};
  unsigned y = x;
  // Shorter keys enter the chain later: with two key words k starts at 1, so the columns for words
  // 3 and 2 are skipped. The order of columns is part of the cipher, and a change makes existing
  // ciphertext unreadable.
  for (int k = keyWords - 1; k >= 0; --k) y = q[kBefore[lane][3 - k]][y] ^ ByteOf(keys[k], lane);
  return q[kBefore[lane][4]][y];
}

// Contribution of one input byte to all four output bytes. Because the matrix is linear, the
// columns of the four lanes can be computed apart and joined by xor, which is what lets
// BuildSchedule tabulate them.
uint32_t MdsColumn(int lane, uint8_t value) {
  uint32_t word = 0;
  for (int row = 0; row < 4; ++row) word |= GfMultiply(kMds[row][lane], value, kMdsPolynomial) << (8 * row);
  return word;
}

uint32_t H(uint32_t x, const uint32_t* keys, int keyWords) {
  uint32_t z = 0;
  for (int lane = 0; lane < 4; ++lane) z ^= MdsColumn(lane, SboxLane(lane, ByteOf(x, lane), keys, keyWords));
  return z;
}

// Condenses eight key bytes, the even word's first, into one S-box key word.
uint32_t ReedSolomon(uint32_t even, uint32_t odd) {
  uint8_t m[8];
  for (int i = 0; i < 4; ++i) m[i] = ByteOf(even, i), m[4 + i] = ByteOf(odd, i);
  uint32_t word = 0;
  for (int row = 0; row < 4; ++row) {
    unsigned s = 0;
    for (int col = 0; col < 8; ++col) s ^= GfMultiply(kRs[row][col], m[col], kRsPolynomial);
    word |= s << (8 * row);
  }
  return word;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Reads `text` two characters a byte into little-endian words; false on a non-hexadecimal character.
bool ParseHex(const char* text, size_t length, uint32_t* words) {
  for (size_t i = 0; i < length; ++i) {
    auto digit = HexDigit(text[i]);
    if (!digit) return false;
    // The first digit of a pair is the high half of its byte, so "1A2B3C4D" gives 0x4D3C2B1A.
    // Digits are or-ed in, so the caller must pass zeroed words.
    size_t byte = i / 2;
    unsigned shift = 8 * (byte % 4) + ((i % 2) ? 0 : 4);
    words[byte / 4] |= static_cast<uint32_t>(*digit) << shift;
  }
  return true;
}

void BuildSchedule(keyInstance& key) {
  int keyWords64 = key.keyLen / 64;
  uint32_t even[4] = {}, odd[4] = {};
  for (int i = 0; i < keyWords64; ++i) {
    even[i] = key.key32[2 * i];
    odd[i] = key.key32[2 * i + 1];
    // S-box key words are stored in reverse order of the key, as SboxLane applies keys[0] last. A
    // 128-bit key puts the word from key32[0] and key32[1] at index 1.
    key.sboxKeys[keyWords64 - 1 - i] = ReedSolomon(even[i], odd[i]);
  }
  for (int i = 0; i < 20; ++i) {
    uint32_t a = H(2 * i * kSubkeyStep, even, keyWords64);
    uint32_t b = std::rotl(H((2 * i + 1) * kSubkeyStep, odd, keyWords64), 8);
    // Additions wrap modulo 2^32 by design, here and in the rounds.
    key.subKeys[2 * i] = a + b;
    key.subKeys[2 * i + 1] = std::rotl(a + 2 * b, 9);
  }
  for (int lane = 0; lane < 4; ++lane)
    for (unsigned x = 0; x < 256; ++x)
      key.sbox[lane][x] = MdsColumn(lane, SboxLane(lane, static_cast<uint8_t>(x), key.sboxKeys.data(), keyWords64));
}

// Equals H(x, sboxKeys) through the tables, at four look-ups instead of a matrix product.
uint32_t G(const keyInstance& key, uint32_t x) {
  return key.sbox[0][ByteOf(x, 0)] ^ key.sbox[1][ByteOf(x, 1)] ^ key.sbox[2][ByteOf(x, 2)] ^ key.sbox[3][ByteOf(x, 3)];
}

void LoadBlock(const uint8_t* in, uint32_t* words) {
  for (int i = 0; i < 4; ++i)
    words[i] = in[4 * i] | (in[4 * i + 1] << 8) | (in[4 * i + 2] << 16) | (static_cast<uint32_t>(in[4 * i + 3]) << 24);
}

void StoreBlock(const uint32_t* words, uint8_t* out) {
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = ByteOf(words[i], b);
}

void EncryptBlock(const keyInstance& key, const uint8_t* in, uint8_t* out) {
  uint32_t r[4];
  LoadBlock(in, r);
  for (int i = 0; i < 4; ++i) r[i] ^= key.subKeys[kInputWhiten + i];
  for (int round = 0; round < kRounds; ++round) {
    uint32_t t0 = G(key, r[0]), t1 = G(key, std::rotl(r[1], 8));
    uint32_t f0 = t0 + t1 + key.subKeys[kRoundSubkeys + 2 * round];
    uint32_t f1 = t0 + 2 * t1 + key.subKeys[kRoundSubkeys + 2 * round + 1];
    uint32_t n0 = std::rotr(r[2] ^ f0, 1), n1 = std::rotl(r[3], 1) ^ f1;
    // The new halves become r[0] and r[1] and the old ones move behind them, the swap that
    // DecryptBlock takes back.
    r[2] = r[0], r[3] = r[1], r[0] = n0, r[1] = n1;
  }
  // The last round's swap is undone before output whitening; DecryptBlock starts by restoring it.
  uint32_t c[4] = {r[2], r[3], r[0], r[1]};
  for (int i = 0; i < 4; ++i) c[i] ^= key.subKeys[kOutputWhiten + i];
  StoreBlock(c, out);
}

void DecryptBlock(const keyInstance& key, const uint8_t* in, uint8_t* out) {
  uint32_t c[4];
  LoadBlock(in, c);
  for (int i = 0; i < 4; ++i) c[i] ^= key.subKeys[kOutputWhiten + i];
  uint32_t r[4] = {c[2], c[3], c[0], c[1]};
  // Subkeys are taken in reverse. The halves that fed G in a round passed through it unchanged as
  // r[2] and r[3], so f0 and f1 can be recomputed, and G itself needs no inverse.
  for (int round = kRounds - 1; round >= 0; --round) {
    uint32_t p0 = r[2], p1 = r[3];
    uint32_t t0 = G(key, p0), t1 = G(key, std::rotl(p1, 8));
    uint32_t f0 = t0 + t1 + key.subKeys[kRoundSubkeys + 2 * round];
    uint32_t f1 = t0 + 2 * t1 + key.subKeys[kRoundSubkeys + 2 * round + 1];
    uint32_t p2 = std::rotl(r[0], 1) ^ f0, p3 = std::rotr(r[1] ^ f1, 1);
    r[0] = p0, r[1] = p1, r[2] = p2, r[3] = p3;
  }
  for (int i = 0; i < 4; ++i) r[i] ^= key.subKeys[kInputWhiten + i];
  StoreBlock(r, out);
}

// `inputLen` counts bits. ECB and CBC handle the whole blocks in it, 256 bits giving offsets 0 and
// 16; CFB handles each bit.
int Process(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* out, bool encrypt) {
  key->direction = encrypt ? kDirEncrypt : kDirDecrypt;
  if (cipher->mode == kModeCfb1) {
    uint8_t shift[kBlockBytes], pad[kBlockBytes];
    std::memcpy(shift, cipher->IV.data(), kBlockBytes);
    for (int n = 0; n < inputLen; ++n) {
      // CFB encrypts the register in both directions, and spends a full block encryption on every
      // bit.
      EncryptBlock(*key, shift, pad);
      // Bits run from the top of each byte: n = 10 is mask 0x20 in byte 1.
      uint8_t mask = static_cast<uint8_t>(0x80 >> (n & 7));
      uint8_t inBit = input[n / 8] & mask;
      uint8_t outBit = static_cast<uint8_t>(inBit ^ ((pad[0] & 0x80) ? mask : 0));
      // The input bit was read before this write and the other bits of the byte are kept, so
      // working in place does not disturb bits still to come.
      out[n / 8] = static_cast<uint8_t>((out[n / 8] & ~mask) | outBit);
      // The register must take in the ciphertext bit on both sides, or the two would drift apart
      // after the first bit.
      uint8_t fed = (encrypt ? outBit : inBit) ? 1 : 0;
      for (int i = 0; i < kBlockBytes - 1; ++i) shift[i] = static_cast<uint8_t>((shift[i] << 1) | (shift[i + 1] >> 7));
      shift[kBlockBytes - 1] = static_cast<uint8_t>((shift[kBlockBytes - 1] << 1) | fed);
    }
    std::memcpy(cipher->IV.data(), shift, kBlockBytes);
    return inputLen;
  }
  uint8_t chain[kBlockBytes];
  std::memcpy(chain, cipher->IV.data(), kBlockBytes);
  for (int offset = 0; offset + kBlockBytes <= inputLen / 8; offset += kBlockBytes) {
    uint8_t block[kBlockBytes];
    // The copy keeps the ciphertext for chaining when decryption overwrites the input buffer.
    std::memcpy(block, input + offset, kBlockBytes);
    if (encrypt) {
      if (cipher->mode == kModeCbc)
        for (int i = 0; i < kBlockBytes; ++i) block[i] ^= chain[i];
      EncryptBlock(*key, block, out + offset);
      std::memcpy(chain, out + offset, kBlockBytes);
    } else {
      DecryptBlock(*key, block, out + offset);
      if (cipher->mode == kModeCbc)
        for (int i = 0; i < kBlockBytes; ++i) out[offset + i] ^= chain[i];
      std::memcpy(chain, block, kBlockBytes);
    }
  }
  if (cipher->mode == kModeCbc) std::memcpy(cipher->IV.data(), chain, kBlockBytes);
  return inputLen;
}

}  // namespace

int makeKey(keyInstance* key, uint8_t direction, int keyLen, const char* keyMaterial) {
  key->direction = direction;
  // 100 bits become 128, which is (100 + 63) with the low six bits cleared.
  key->keyLen = (keyLen + 63) & ~63;
  key->keySig = kKeySignature;
  key->numRounds = kRounds;
  key->key32.fill(0);
  // The schedule has room for keys of up to 256 bits; a longer one would be built past its words.
  if (key->keyLen > 256) return kBadKeyMaterial;
  if (!keyMaterial || !*keyMaterial) return kCipherTrue;
  size_t length = std::min<size_t>(std::strlen(keyMaterial), key->keyMaterial.size() - 1);
  // Four bits a digit, so a 128-bit key reads at most 32 characters and ignores the rest; a
  // shorter text leaves the remaining key bits zero.
  length = std::min<size_t>(length, static_cast<size_t>(key->keyLen / 4));
  if (!ParseHex(keyMaterial, length, key->key32.data())) return kBadKeyMaterial;
  std::memcpy(key->keyMaterial.data(), keyMaterial, length);
  key->keyMaterial[length] = 0;
  BuildSchedule(*key);
  return kCipherTrue;
}

int cipherInit(cipherInstance* cipher, uint8_t mode, const char* IV) {
  if (mode != kModeEcb && mode != kModeCbc && mode != kModeCfb1) return kBadCipherMode;
  cipher->cipherSig = kCipherSignature;
  // A null vector in a chained mode keeps the one already held.
  if (mode != kModeEcb && IV) {
    if (std::strlen(IV) != 2 * kBlockBytes) return kBadIv;
    uint32_t words[4] = {};
    if (!ParseHex(IV, 2 * kBlockBytes, words)) return kBadIv;
    std::memcpy(cipher->iv32.data(), words, sizeof words);
    StoreBlock(words, cipher->IV.data());
  }
  // Set last, so a refused vector leaves the previous mode in force.
  cipher->mode = mode;
  return kCipherTrue;
}

int blockEncrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer) {
  return Process(cipher, key, input, inputLen, outBuffer, true);
}

int blockDecrypt(cipherInstance* cipher, keyInstance* key, const uint8_t* input, int inputLen, uint8_t* outBuffer) {
  return Process(cipher, key, input, inputLen, outBuffer, false);
}

}  // namespace konfigo
