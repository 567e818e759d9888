#pragma once

// Unsigned numbers of up to 1024 bits for 512-bit RSA: 32 words, least significant first. Results beyond 1024 bits
// are cut, and subtraction below zero wraps. Inputs are taken by copy, so a result may be one of the inputs. A zero
// divisor or modulus gives some result rather than a hang.

#include <array>
#include <cstdint>

struct LargeInt {
  std::array<uint32_t, 32> w{};
};

inline constexpr int kLintWords = 32;
inline constexpr int kLintBits = 1024;

int lintGetBits(const LargeInt* a);
int lintGreater(const LargeInt* a, const LargeInt* b);
int lintLess(const LargeInt* a, const LargeInt* b);
int lintGreaterEq(const LargeInt* a, const LargeInt* b);
int lintLessEq(const LargeInt* a, const LargeInt* b);
void lintShiftRight(LargeInt* a, int n);
void lintShiftLeft(LargeInt* a, int n);
void lintAddTo(LargeInt* a, const LargeInt* b);
void lintAddToBits(LargeInt* a, const LargeInt* b, int n);
void lintSubFrom(LargeInt* a, const LargeInt* b);
void lintSubFromBits(LargeInt* a, const LargeInt* b, int n);
void lintReduce(LargeInt* a, const LargeInt* m);
void lintMul(LargeInt* r, const LargeInt* a, const LargeInt* b);
void lintMulMod(LargeInt* r, const LargeInt* a, const LargeInt* b, const LargeInt* m);

void lintSet(LargeInt* a, uint32_t v);
int lintIsEven(const LargeInt* a);
int lintIsZero(const LargeInt* a);
int lintIsOne(const LargeInt* a);
int lintEqual(const LargeInt* a, const LargeInt* b);
int lintTestBit(const LargeInt* a, int bit);
void lintSetBit(LargeInt* a, int bit);
void lintAddSmall(LargeInt* a, uint32_t v);
void lintSubSmall(LargeInt* a, uint32_t v);
void lintTruncate(LargeInt* a, int n);

void lintAdd(LargeInt* r, const LargeInt* a, const LargeInt* b);
void lintSub(LargeInt* r, const LargeInt* a, const LargeInt* b);
void lintMod(LargeInt* r, const LargeInt* a, const LargeInt* m);
void lintDivMod(const LargeInt* a, const LargeInt* b, LargeInt* quotient, LargeInt* remainder);
void lintDiv(LargeInt* r, const LargeInt* a, const LargeInt* b);
void lintGcd(LargeInt* r, const LargeInt* a, const LargeInt* b);
/// Montgomery products; `modulus` must be odd.
void lintModExp(LargeInt* r, const LargeInt* base, const LargeInt* exponent, const LargeInt* modulus);
void lintModExpSimple(LargeInt* r, const LargeInt* base, const LargeInt* exponent, const LargeInt* modulus);
/// Mixes n random bits into a (its previous content too), with the top bit set.
void lintRandom(LargeInt* a, int n);
int lintStrongPrimeTest(uint32_t base, const LargeInt* n);
int lintEulerTest(uint32_t base, const LargeInt* n);
/// A probable prime of exactly n bits whose two top bits are set.
void lintGeneratePrime(LargeInt* r, int n);
/// A 256-bit prime from a stored table, without a test.
void lintTablePrime(LargeInt* r);

// ---- RSA on 64-byte little-endian records

inline constexpr int kRsaBlockSize = 64;

void RtRsaBlock(const uint8_t* modulus, const uint8_t* exponent, const uint8_t* in, uint8_t* out);
void RtRsaBlockStored(const uint8_t* modulus, const uint8_t* in, uint8_t* out);
/// Whole blocks only; the number of bytes processed.
int RtRsaEncryptBlocks(const uint8_t* modulus, const uint8_t* exponent, const uint8_t* in, uint8_t* out, int length);
int RtRsaEncryptBlocksStored(const uint8_t* modulus, const uint8_t* in, uint8_t* out, int length);
/// A key pair from two 256-bit primes, with the public exponent 17.
void RtRsaGenerateKey(uint8_t* modulus, uint8_t* privateExponent);
/// The same with primes from the table.
void RtRsaGenerateKeyFast(uint8_t* modulus, uint8_t* privateExponent);

inline constexpr uint32_t kRsaPublicExponent = 17;
