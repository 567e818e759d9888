/*
 * Fixed-width unsigned arithmetic on arrays of 32-bit words, least significant first, with the
 * prime generation and RSA block operations built on it. Results that outgrow `kLintBits` lose
 * their upper bits. The basic shifts, sums and products carry `lintReduce` and `lintModExp`; the
 * prime tests rest on modular exponentiation, and `GenerateKey` combines two primes with
 * `Inverse`. The byte-level functions at the end convert blocks to numbers, call `lintModExp` and
 * convert back.
 */
#include "vorn/online/LargeInt.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/kernel/System.h"
#include "vorn/online/PrimeTable.h"
#include "vorn/online/RtRandom.h"

namespace {

constexpr uint32_t kRandomSeed = 0x4C494E54;
constexpr uint32_t kTableSeed = 0x54424C50;
// Under three laps of the 49 wheel steps, so a draw is searched over less than 630 numbers before
// a new one is made.
constexpr int kCandidatesPerDraw = 127;
constexpr uint32_t kWheel = 210;

// Always one word more than the whole words in `bits`, up to the full width, which leaves room for
// a carry: 31 bits give 1 word, 32 give 2 and 256 give 9.
int WordsOf(int bits) { return std::min(kLintWords, bits / 32 + 1); }

/// The 48 residues below 210 that are coprime to it, as increments: 1 from the multiple, the gaps, 1 to the next.
const std::vector<uint32_t>& WheelSteps() {
  static const std::vector<uint32_t> steps = [] {
    std::vector<uint32_t> residues;
    for (uint32_t r = 1; r < kWheel; ++r) {
      if (r % 2 && r % 3 && r % 5 && r % 7) residues.push_back(r);
    }
    // Starts 1, 10, 2, 4 for the residues 1, 11, 13, 17. The 49 entries add up to 210, so cycling
    // through them from a multiple of 210 stays aligned with the wheel.
    std::vector<uint32_t> increments{residues[0]};
    for (size_t k = 1; k < residues.size(); ++k) increments.push_back(residues[k] - residues[k - 1]);
    increments.push_back(kWheel - residues.back());  // to the next multiple

    return increments;
  }();
  return steps;
}

/// The products of the primes from 11 to 743 and from 751 to 1471.
const std::array<LargeInt, 2>& SmallPrimeProducts() {
  static const std::array<LargeInt, 2> products = [] {
    std::array<LargeInt, 2> result;
    lintSet(&result[0], 1);
    lintSet(&result[1], 1);
    // Starts at 11 because the wheel already passes over multiples of 2, 3, 5 and 7. Each product
    // has to stay within `kLintBits`, since `lintMul` drops what lies above.
    for (uint32_t p = 11; p <= 1471; p += 2) {
      bool prime = true;
      for (uint32_t q = 3; q * q <= p; q += 2) prime = prime && p % q != 0;
      if (!prime) continue;
      LargeInt factor;
      lintSet(&factor, p);
      LargeInt& product = result[p <= 743 ? 0 : 1];
      lintMul(&product, &product, &factor);
    }
    return result;
  }();
  return products;
}

// Words are copied in host byte order, so on a little-endian machine byte 0 is the least
// significant. `StoredExponent` counts on this when it puts the exponent in byte 0. Words above
// the block become zero.
void FromBytes(LargeInt& a, const uint8_t* bytes) {
  a = {};
  for (int k = 0; k < kRsaBlockSize / 4; ++k) std::memcpy(&a.w[k], bytes + 4 * k, 4);
}

void ToBytes(const LargeInt& a, uint8_t* bytes) {
  for (int k = 0; k < kRsaBlockSize / 4; ++k) std::memcpy(bytes + 4 * k, &a.w[k], 4);
}

/// The stored public exponent, of which the library keeps two copies.
const uint8_t* StoredExponent() {
  static const std::array<uint8_t, kRsaBlockSize> exponent = [] {
    std::array<uint8_t, kRsaBlockSize> bytes{};
    bytes[0] = kRsaPublicExponent;
    return bytes;
  }();
  return exponent.data();
}

}  // namespace

// The position of the highest set bit plus one, and 0 for zero: with w[1] = 1 and nothing above
// it, 32 + 32 - 31 = 33. The test for a non-zero word matters, as `__builtin_clz(0)` is undefined.
int lintGetBits(const LargeInt* a) {
  for (int k = kLintWords - 1; k >= 0; --k) {
    if (a->w[k]) return 32 * k + 32 - __builtin_clz(a->w[k]);
  }
  return 0;
}

namespace {

int Compare(const LargeInt& a, const LargeInt& b) {
  for (int k = kLintWords - 1; k >= 0; --k) {
    if (a.w[k] != b.w[k]) return a.w[k] > b.w[k] ? 1 : -1;
  }
  return 0;
}

}  // namespace

int lintGreater(const LargeInt* a, const LargeInt* b) { return Compare(*a, *b) > 0; }
int lintLess(const LargeInt* a, const LargeInt* b) { return Compare(*a, *b) < 0; }
int lintGreaterEq(const LargeInt* a, const LargeInt* b) { return Compare(*a, *b) >= 0; }
int lintLessEq(const LargeInt* a, const LargeInt* b) { return Compare(*a, *b) <= 0; }

void lintShiftRight(LargeInt* a, int n) {
  if (n <= 0) return;
  if (n >= kLintBits) {
    *a = {};
    return;
  }
  const int words = n / 32, bits = n % 32;
  const LargeInt in = *a;
  for (int k = 0; k < kLintWords; ++k) {
    const uint64_t low = k + words < kLintWords ? in.w[k + words] : 0;
    const uint64_t high = k + words + 1 < kLintWords ? in.w[k + words + 1] : 0;
    // Joining two neighbours in 64 bits also covers `bits` = 0, where shifting a 32-bit word by 32
    // - `bits` would be undefined. For n = 36, word 0 becomes the low half of (w[2]:w[1]) >> 4.
    a->w[k] = static_cast<uint32_t>(((high << 32 | low) >> bits));
  }
}

void lintShiftLeft(LargeInt* a, int n) {
  if (n <= 0) return;
  if (n >= kLintBits) {
    *a = {};
    return;
  }
  const int words = n / 32, bits = n % 32;
  const LargeInt in = *a;
  for (int k = kLintWords - 1; k >= 0; --k) {
    const uint64_t high = k - words >= 0 ? in.w[k - words] : 0;
    const uint64_t low = k - words - 1 >= 0 ? in.w[k - words - 1] : 0;
    a->w[k] = static_cast<uint32_t>(((high << 32 | low) << bits) >> 32);
  }
}

namespace {

// Adds the low `words` words; a carry out of the last one is dropped and the words above are left
// alone.
void AddWords(LargeInt& a, const LargeInt& b, int words) {
  uint64_t carry = 0;
  for (int k = 0; k < words; ++k) {
    carry += uint64_t{a.w[k]} + b.w[k];
    a.w[k] = static_cast<uint32_t>(carry);
    carry >>= 32;
  }
}

// When b is the larger, the result wraps modulo 2^(32 * words), so callers that need a true
// difference compare first.
void SubWords(LargeInt& a, const LargeInt& b, int words) {
  int64_t borrow = 0;
  for (int k = 0; k < words; ++k) {
    const int64_t difference = int64_t{a.w[k]} - b.w[k] - borrow;
    a.w[k] = static_cast<uint32_t>(difference);
    borrow = difference < 0;
  }
}

}  // namespace

void lintAddTo(LargeInt* a, const LargeInt* b) { AddWords(*a, LargeInt(*b), kLintWords); }
void lintAddToBits(LargeInt* a, const LargeInt* b, int n) { AddWords(*a, LargeInt(*b), WordsOf(n)); }
void lintSubFrom(LargeInt* a, const LargeInt* b) { SubWords(*a, LargeInt(*b), kLintWords); }
void lintSubFromBits(LargeInt* a, const LargeInt* b, int n) { SubWords(*a, LargeInt(*b), WordsOf(n)); }

// Shift-and-subtract remainder, in place. The divisor starts with its top bit under that of `a`,
// so the shift cannot push it out of range. For 100 mod 7 it takes 112, 56, 28, 14 and leaves 100,
// 44, 16, 2. A zero modulus leaves `a` as it was.
void lintReduce(LargeInt* a, const LargeInt* m) {
  const int mBits = lintGetBits(m);
  if (mBits == 0) return;
  int aBits = lintGetBits(a);
  if (aBits < mBits) return;
  LargeInt divisor = *m;
  int shift = aBits - mBits;
  lintShiftLeft(&divisor, shift);
  while (true) {
    if (lintGreaterEq(a, &divisor)) {
      SubWords(*a, divisor, WordsOf(aBits));
      aBits = lintGetBits(a);
      if (aBits < mBits) return;
    }
    if (shift == 0) return;
    // Line the divisor up with what is left, at least one bit lower.
    const int drop = std::max(1, std::min(shift, mBits + shift - aBits));
    lintShiftRight(&divisor, drop);
    shift -= drop;
  }
}

void lintMul(LargeInt* r, const LargeInt* a, const LargeInt* b) {
  // Copies, so that `r` may be the same object as either factor.
  const LargeInt x = *a, y = *b;
  const int xWords = (lintGetBits(&x) + 31) / 32, yWords = (lintGetBits(&y) + 31) / 32;
  LargeInt product;
  for (int i = 0; i < xWords; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < yWords && i + j < kLintWords; ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two further words of at most 2^32 - 1 is exactly 2^64 -
      // 1.
      carry += uint64_t{x.w[i]} * y.w[j] + product.w[i + j];
      product.w[i + j] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    for (int k = i + yWords; carry && k < kLintWords; ++k) {
      carry += product.w[k];
      product.w[k] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
  }
  *r = product;
}

// `r` is written before `m` is read, so the two must be different objects. The full product has to
// fit in `kLintBits`, or the remainder is that of a truncated number.
void lintMulMod(LargeInt* r, const LargeInt* a, const LargeInt* b, const LargeInt* m) {
  lintMul(r, a, b);
  lintReduce(r, m);
}

void lintSet(LargeInt* a, uint32_t v) {
  *a = {};
  a->w[0] = v;
}
int lintIsEven(const LargeInt* a) { return (a->w[0] & 1) == 0; }
int lintIsZero(const LargeInt* a) { return lintGetBits(a) == 0; }
int lintIsOne(const LargeInt* a) { return lintGetBits(a) == 1; }
int lintEqual(const LargeInt* a, const LargeInt* b) { return Compare(*a, *b) == 0; }
int lintTestBit(const LargeInt* a, int bit) {
  return bit >= 0 && bit < kLintBits && ((a->w[bit / 32] >> (bit % 32)) & 1);
}
void lintSetBit(LargeInt* a, int bit) {
  if (bit >= 0 && bit < kLintBits) a->w[bit / 32] |= 1u << (bit % 32);
}

void lintAddSmall(LargeInt* a, uint32_t v) {
  LargeInt b;
  lintSet(&b, v);
  AddWords(*a, b, kLintWords);
}

void lintSubSmall(LargeInt* a, uint32_t v) {
  LargeInt b;
  lintSet(&b, v);
  SubWords(*a, b, kLintWords);
}

// Keeps the low n bits, that is `a` mod 2^n; zero or a negative n clears everything.
void lintTruncate(LargeInt* a, int n) {
  for (int bit = std::max(n, 0); bit < kLintBits; ++bit) a->w[bit / 32] &= ~(1u << (bit % 32));
}

void lintAdd(LargeInt* r, const LargeInt* a, const LargeInt* b) {
  LargeInt sum = *a;
  lintAddTo(&sum, b);
  *r = sum;
}

void lintSub(LargeInt* r, const LargeInt* a, const LargeInt* b) {
  LargeInt difference = *a;
  lintSubFrom(&difference, b);
  *r = difference;
}

void lintMod(LargeInt* r, const LargeInt* a, const LargeInt* m) {
  LargeInt rest = *a;
  lintReduce(&rest, m);
  *r = rest;
}

// Binary long division, one quotient bit for each position of the divisor. For 13 / 3 the divisor
// starts at 12, which sets bit 2 and leaves 1; 6 and 3 no longer fit, so the result is 4 remainder
// 1. Dividing by zero gives quotient 0 and remainder `a`. Either output may be null.
void lintDivMod(const LargeInt* a, const LargeInt* b, LargeInt* quotient, LargeInt* remainder) {
  LargeInt rest = *a, divisor = *b, q;
  const int bBits = lintGetBits(&divisor);
  if (bBits > 0) {
    const int shift = std::max(0, lintGetBits(&rest) - bBits);
    lintShiftLeft(&divisor, shift);
    for (int bit = shift; bit >= 0; --bit) {
      if (lintGreaterEq(&rest, &divisor)) {
        lintSubFrom(&rest, &divisor);
        lintSetBit(&q, bit);
      }
      lintShiftRight(&divisor, 1);
    }
  }
  if (quotient) *quotient = q;
  if (remainder) *remainder = rest;
}

void lintDiv(LargeInt* r, const LargeInt* a, const LargeInt* b) { lintDivMod(a, b, r, nullptr); }

void lintGcd(LargeInt* r, const LargeInt* a, const LargeInt* b) {
  LargeInt x = *a, y = *b;
  while (!lintIsZero(&y)) {
    LargeInt rest;
    lintMod(&rest, &x, &y);
    x = y;
    y = rest;
  }
  *r = x;
}

namespace {

// Modular multiplication without division, for odd m. With R = 2^k, a number x is held as x * R
// mod m. For m = 5, k is 3, R is 8 and mPrime is 3, since 5 * 3 + 1 = 16 is a multiple of 8.
struct Montgomery {
  LargeInt m;
  LargeInt mPrime;  ///< -m^-1 mod R
  int k = 0;

  /// t mod R
  LargeInt Low(LargeInt t) const {
    lintTruncate(&t, k);
    return t;
  }

  // Gives x * y / R mod m by adding the multiple of m that clears the low k bits. With m = 5, 2
  // and 3 are held as 1 and 4: t = 4, u = 12 mod 8 = 4, um = 20, and 0 + 2 + 1 = 3, which is the
  // held form of 6 mod 5.
  LargeInt Product(const LargeInt& x, const LargeInt& y) const {
    LargeInt t, u, um;
    lintMul(&t, &x, &y);
    const LargeInt tLow = Low(t);
    lintMul(&u, &tLow, &mPrime);
    u = Low(u);
    lintMul(&um, &u, &m);
    // The shifts below discard both low halves, so their sum must be put back as 1. It is zero
    // only when the low half of t is zero.
    const bool carry = !lintIsZero(&tLow);  // the low halves then add up to exactly R
    lintShiftRight(&t, k);
    lintShiftRight(&um, k);
    lintAddTo(&t, &um);
    if (carry) lintAddSmall(&t, 1);
    // One subtraction is enough: with both factors below m, the sum is below 2m.
    if (lintGreaterEq(&t, &m)) lintSubFrom(&t, &m);
    return t;
  }

  // Takes a number out of the held form by dividing by R. With m = 5 and acc = 3: u = 9 mod 8 = 1,
  // 3 + 5 = 8, and 8 >> 3 = 1.
  LargeInt Leave(const LargeInt& acc) const {
    LargeInt u, um;
    const LargeInt low = Low(acc);
    lintMul(&u, &low, &mPrime);
    u = Low(u);
    lintMul(&um, &u, &m);
    LargeInt t = acc;
    lintAddTo(&t, &um);
    lintShiftRight(&t, k);
    if (lintGreaterEq(&t, &m)) lintSubFrom(&t, &m);
    return t;
  }
};

Montgomery SetUp(const LargeInt& m) {
  Montgomery mont{m, {}, lintGetBits(&m)};
  // m' bit by bit: t tracks m' * m + 1 shifted so far; a set bit of t asks for m at that position.
  LargeInt t;
  lintSet(&t, 1);
  for (int bit = 0; bit < mont.k; ++bit) {
    // m is odd, so adding it shifted by `bit` clears that bit of t without touching lower ones.
    // For m = 5, t goes 1, 6, 16 and mPrime becomes 3.
    if (lintTestBit(&t, bit)) {
      lintSetBit(&mont.mPrime, bit);
      LargeInt shifted = m;
      lintShiftLeft(&shifted, bit);
      lintAddTo(&t, &shifted);
    }
  }
  return mont;
}

}  // namespace

void lintModExp(LargeInt* r, const LargeInt* base, const LargeInt* exponent, const LargeInt* modulus) {
  const LargeInt b = *base, e = *exponent, m = *modulus;
  // The setup needs an odd modulus; the others take the plain square-and-multiply route.
  if (lintIsZero(&m) || lintIsEven(&m)) {
    lintModExpSimple(r, &b, &e, &m);
    return;
  }
  const Montgomery mont = SetUp(m);
  LargeInt x = b;
  // Reducing first keeps the shifted value within twice the modulus length.
  lintReduce(&x, &m);
  lintShiftLeft(&x, mont.k);
  lintReduce(&x, &m);
  LargeInt acc;
  // R mod m, the held form of 1, which is also the answer for a zero exponent once it has left
  // that form.
  lintSet(&acc, 1);
  lintShiftLeft(&acc, mont.k);
  lintReduce(&acc, &m);
  const int bits = lintGetBits(&e);
  for (int bit = 0; bit < bits; ++bit) {
    // Bit 0 uses the base itself, so the squaring starts with bit 1.
    if (bit > 0) x = mont.Product(x, x);
    if (lintTestBit(&e, bit)) acc = mont.Product(acc, x);
  }
  *r = mont.Leave(acc);
}

void lintModExpSimple(LargeInt* r, const LargeInt* base, const LargeInt* exponent, const LargeInt* modulus) {
  const LargeInt e = *exponent, m = *modulus;
  LargeInt x = *base, acc;
  lintSet(&acc, 1);
  lintReduce(&acc, &m);
  lintReduce(&x, &m);
  for (int bit = 0; bit < lintGetBits(&e); ++bit) {
    if (lintTestBit(&e, bit)) lintMulMod(&acc, &acc, &x, &m);
    lintMulMod(&x, &x, &x, &m);
  }
  *r = acc;
}

void lintRandom(LargeInt* a, int n) {
  static bool seeded = false;
  if (!seeded) {
    RtRandomSeed(kRandomSeed);
    seeded = true;
  }
  n = std::clamp(n, 0, kLintBits);
  if (n == 0) {
    *a = {};
    return;
  }
  const int top = (n - 1) / 32;
  // The draws are mixed into what `a` already holds below the top word, so its old content affects
  // the result.
  for (int k = 0; k < top; ++k) a->w[k] ^= RtMtNext();
  // Forces the top bit so that the number has exactly n bits: for n = 5 the shift is 27, leaving
  // five bits with bit 4 set.
  a->w[top] = (RtMtNext() | 0x80000000u) >> (31 - (n - 1) % 32);
  for (int k = top + 1; k < kLintWords; ++k) a->w[k] = 0;
}

// Miller-Rabin for one base: n - 1 is split into d * 2^s, and n passes if base^d is 1 or -1, or if
// squaring reaches -1 in time. For n = 13 and base 2, d = 3, s = 2, 2^3 = 8, and 8^2 = 64 is 12,
// or -1. Reaching 1 without passing -1 proves n composite.
int lintStrongPrimeTest(uint32_t base, const LargeInt* n) {
  LargeInt minusOne = *n;
  lintSubSmall(&minusOne, 1);
  LargeInt d = minusOne;
  int s = 0;
  while (!lintIsZero(&d) && lintIsEven(&d)) {
    lintShiftRight(&d, 1);
    ++s;
  }
  LargeInt b, x;
  lintSet(&b, base);
  lintModExp(&x, &b, &d, n);
  if (lintIsOne(&x) || lintEqual(&x, &minusOne)) return 1;
  if (s < 2) return 0;
  for (int k = 1; k < s; ++k) {
    lintMulMod(&x, &x, &x, n);
    if (lintEqual(&x, &minusOne)) return 1;
    if (lintIsOne(&x)) return 0;
  }
  return 0;
}

int lintEulerTest(uint32_t base, const LargeInt* n) {
  LargeInt half = *n;
  lintSubSmall(&half, 1);
  if (!lintIsEven(&half)) return 0;
  lintShiftRight(&half, 1);
  LargeInt b, x, square;
  lintSet(&b, base);
  lintModExp(&x, &b, &half, n);
  // A power of exactly 1 is turned down, which also rejects primes: 3^5 mod 11 is 1, so 11 fails
  // for base 3, while 3^3 mod 7 = 6 lets 7 pass.
  if (lintIsOne(&x)) return 0;
  lintMulMod(&square, &x, &x, n);
  return lintIsOne(&square);
}

void lintGeneratePrime(LargeInt* r, int n) {
  const std::vector<uint32_t>& steps = WheelSteps();
  while (true) {
    LargeInt candidate;
    lintRandom(&candidate, n);
    lintSetBit(&candidate, 0);
    if (n != lintGetBits(&candidate)) host::Halt("LargeInt: nBits == lintGetBits(&primeCandidate)");
    // With the two top bits set, each prime is at least 3/4 of 2^n, so the product of two has the
    // full 2n bits: 9/16 is above one half.
    lintSetBit(&candidate, n - 2);
    LargeInt wheel, rest;
    lintSet(&wheel, kWheel);
    lintMod(&rest, &candidate, &wheel);
    // Moves up to the next multiple of 210, where the wheel steps begin. A rest of 13 adds 197.
    lintAddSmall(&candidate, kWheel - rest.w[0]);
    size_t step = 0;
    for (int tested = 0; tested < kCandidatesPerDraw; ++tested) {
      lintAddSmall(&candidate, steps[step]);
      step = (step + 1) % steps.size();
      LargeInt divisor;
      bool coprime = true;
      for (const LargeInt& product : SmallPrimeProducts()) {
        // A divisor of 1 for both products means no prime factor from 11 to 1471, which spares
        // most composites the costlier exponentiations below.
        lintGcd(&divisor, &candidate, &product);
        coprime = coprime && lintIsOne(&divisor);
      }
      if (coprime && lintStrongPrimeTest(2, &candidate) && lintEulerTest(3, &candidate)) {
        *r = candidate;
        return;
      }
    }
  }
}

// The inputs are read in full before `out` is written, so a block may be transformed in place. An
// input not below the modulus is reduced first and cannot be recovered from the result.
void RtRsaBlock(const uint8_t* modulus, const uint8_t* exponent, const uint8_t* in, uint8_t* out) {
  LargeInt m, e, x, y;
  FromBytes(m, modulus);
  FromBytes(e, exponent);
  FromBytes(x, in);
  lintModExp(&y, &x, &e, &m);
  ToBytes(y, out);
}

void RtRsaBlockStored(const uint8_t* modulus, const uint8_t* in, uint8_t* out) {
  RtRsaBlock(modulus, StoredExponent(), in, out);
}

// Returns the number of bytes processed. A tail shorter than a block is neither read nor written:
// two and a half blocks give two.
int RtRsaEncryptBlocks(const uint8_t* modulus, const uint8_t* exponent, const uint8_t* in, uint8_t* out, int length) {
  int done = 0;
  for (; length - done >= kRsaBlockSize; done += kRsaBlockSize) {
    RtRsaBlock(modulus, exponent, in + done, out + done);
  }
  return done;
}

int RtRsaEncryptBlocksStored(const uint8_t* modulus, const uint8_t* in, uint8_t* out, int length) {
  return RtRsaEncryptBlocks(modulus, StoredExponent(), in, out, length);
}

namespace {

/// The inverse of e modulo phi, or zero when there is none.
LargeInt Inverse(const LargeInt& e, const LargeInt& phi) {
  LargeInt r0 = phi, r1 = e, t0, t1;
  lintSet(&t1, 1);
  while (!lintIsZero(&r1)) {
    LargeInt q, rest;
    lintDivMod(&r0, &r1, &q, &rest);
    LargeInt qt;
    lintMulMod(&qt, &q, &t1, &phi);
    LargeInt t2 = t0;
    // The numbers are unsigned, so phi is added before a subtraction that would go below zero.
    if (lintLess(&t2, &qt)) lintAddTo(&t2, &phi);
    lintSubFrom(&t2, &qt);
    r0 = r1;
    r1 = rest;
    t0 = t1;
    t1 = t2;
  }
  if (!lintIsOne(&r0)) return {};
  return t0;
}

}  // namespace

void lintTablePrime(LargeInt* r) {
  static bool seeded = false;
  if (!seeded) {
    RtRandomSeed(kTableSeed);
    seeded = true;
  }
  LargeInt prime;
  std::copy(kPrimeBase.begin(), kPrimeBase.end(), prime.w.begin());
  // The mask picks an evenly spread index only while `kPrimeOffsetCount` is a power of two.
  lintAddSmall(&prime, kPrimeOffsets[(RtMtNext() >> 5) & (kPrimeOffsetCount - 1)]);
  *r = prime;
}

namespace {

// Draws primes until e has an inverse modulo phi; a zero `d` means it has none. A retry keeps the
// latest prime as p and draws just one more. Both output buffers must hold `kRsaBlockSize` bytes.
void GenerateKey(uint8_t* modulus, uint8_t* privateExponent, void (*nextPrime)(LargeInt*), const char* source) {
  LargeInt d, p, q, n, phi, e;
  nextPrime(&q);
  lintSet(&e, kRsaPublicExponent);
  while (lintIsZero(&d)) {
    p = q;
    nextPrime(&q);
    // The formula for phi below holds for two different primes only.
    if (lintEqual(&p, &q)) continue;
    lintMul(&n, &p, &q);
    phi = n;
    // n + 1 - p - q equals (p - 1)(q - 1). For 5 and 11, 55 + 1 - 16 = 40, and with e = 3 the
    // inverse is 27, as 81 = 2 * 40 + 1.
    lintAddSmall(&phi, 1);
    lintSubFrom(&phi, &p);
    lintSubFrom(&phi, &q);
    d = Inverse(e, phi);
  }
  LargeInt check;
  lintMulMod(&check, &e, &d, &phi);
  if (!lintIsOne(&check)) host::Halt(std::string(source) + ": 0");
  ToBytes(n, modulus);
  ToBytes(d, privateExponent);
}

void NewPrime(LargeInt* prime) { lintGeneratePrime(prime, 256); }

}  // namespace

void RtRsaGenerateKey(uint8_t* modulus, uint8_t* privateExponent) {
  GenerateKey(modulus, privateExponent, NewPrime, "RSA");
}

// Differs from `RtRsaGenerateKey` just in its prime source: a table lookup replaces the search and
// its tests.
void RtRsaGenerateKeyFast(uint8_t* modulus, uint8_t* privateExponent) {
  GenerateKey(modulus, privateExponent, lintTablePrime, "RSA");
}
