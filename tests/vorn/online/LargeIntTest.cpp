/*
 * Holds the 1024-bit integer routines to results worked out in Python, then checks RSA key
 * generation and block encryption. Numbers come in as hex text through FromHex and go out through
 * Hex; both lean on the library's own shifts, so a broken shift upsets the arithmetic tests as
 * well. Generated keys have no fixed expected value, so their test checks properties instead: bit
 * length, small divisors, primality tests and plain text that comes back.
 */
#include <gmock/gmock.h>

#include <string>

#include "tests/support/TestConsole.h"
#include "vorn/online/LargeInt.h"

namespace {

// Takes the most significant digit first and shifts the sum up four bits before adding the next:
// "1f" gives 1, then 16 + 15 = 31. Relies on a new LargeInt being zero.
LargeInt FromHex(std::string_view hex) {
  LargeInt a;
  for (const char digit : hex) {
    lintShiftLeft(&a, 4);
    lintAddSmall(&a, static_cast<uint32_t>(std::stoul(std::string(1, digit), nullptr, 16)));
  }
  return a;
}

// Peels the low four bits off a copy until nothing is left, putting each digit in front. The text
// has lower-case letters and no leading zeros, so expected strings must be written the same way.
std::string Hex(const LargeInt& value) {
  LargeInt a = value;
  std::string text;
  while (!lintIsZero(&a)) {
    text.insert(text.begin(), "0123456789abcdef"[a.w[0] & 15]);
    lintShiftRight(&a, 4);
  }
  return text.empty() ? "0" : text;
}

// The expected values come from Python's integers and pow.
constexpr const char* kModulus =
    "f9cb9e86830c71c2cdcc69292f45e678309d6b79965eda32dae445508201e2bd73ab48767734d7c1c7fde805ec99108ddb5b5fab8f4d3e27dd"
    "a1494c73cf256d";
// Longer than the modulus, 150 digits against 128, so the power has to cope with a base that is
// not yet reduced.
constexpr const char* kBase =
    "f6fa5d656abd72fb710734986e86cb0ab8ab67a26b7f62b1852f27e3eff9c0cf44dd3f89e7d15f17362f25244caf9c4dabb4817253edc61818"
    "79932fa91425cb0088539d2c67eda13ffe79";
constexpr const char* kExponent =
    "3deffa38e12b2b8f30b17d0b09208a650f3ebdd3102b938b8743feb6d4ea65d003d716849f8558a628518867a66b0d389d95847ebd299753a7"
    "67779673f778aa";

TEST(LargeInt, ArithmeticAgreesWithPython) {
  const LargeInt a = FromHex(
      "fee5a5b8d1fe1daff6665896822a6b24735af1ca7a114907513923715c1d2dfa9964aef012d0ea67ff122294b4d8474a3ea284d3bd033468"
      "4e55160320094ead7a94ded97491e2370c6a5b85387f61376c468aec7321cc0");
  const LargeInt c = FromHex(
      "668091ba1192ec42b7170902a174f11fa2ac0079dd25a49fe85b0834c687a3acb6266c20ba2c250b601fc4105cca7b53302fc154cd2aad71"
      "85ddaee82ec3f");
  LargeInt r, q;
  // Factors of 175 and 125 hex digits give a product of about 300, of which the low 256 digits are
  // kept.
  lintMul(&r, &a, &c);  // cut to 1024 bits
  EXPECT_EQ(
      Hex(r),
      "8e3765f711d44d68c47f8ad694c60a99c5c8b8d06f2b336558e1c1d7a0b4dc0e86a83ebca4f1913b058617d53eb0def880c2837a31d6d040"
      "c58eee5e8480a0d00ff44e86547ba7e1bed30fe20627bb481ceaa0533ff4592b95c1470207d43638e5cd4795b2a80af3f4924cc525402a"
      "c3b1ff2befb66f66e1b7e6dc5251561340");
  lintDivMod(&a, &c, &q, &r);
  EXPECT_EQ(Hex(q), "27c9b6d7bd3eb65c892ab2658ff69efccfa76f66f2d84627205");
  EXPECT_EQ(Hex(r),
            "54fd5052af410510a582f96a6fc8bc67a7f61a5e7882f2c7a6458066411efee22bad471a069e3c0a8ec84f808d5ea3307118fd6aef"
            "c1ad8b7"
            "6d2fe5517185");
  lintMod(&q, &a, &c);
  EXPECT_EQ(Hex(q), Hex(r));
  const LargeInt g1 = FromHex("81790f32edda0a05a87d8348565008869dadf921d27d827658d1323c9cae132a6daed44ad5c4");
  const LargeInt g2 = FromHex("222f5c50e087f58cbc17df5906fe2f6a4dec2350474e9a225b55d25a95f62216ffada474a7");
  // 0x3039 is 12345, the largest number that divides both inputs.
  lintGcd(&r, &g1, &g2);
  EXPECT_EQ(Hex(r), "3039");

  LargeInt zero, one, top;
  lintSet(&one, 1);
  lintSetBit(&top, 1023);
  EXPECT_EQ(lintGetBits(&zero), 0);
  EXPECT_EQ(lintGetBits(&one), 1);
  EXPECT_EQ(lintGetBits(&top), 1024);
  lintSubSmall(&zero, 1);  // wraps
  EXPECT_EQ(lintGetBits(&zero), 1024);
  const LargeInt none;
  lintMod(&r, &a, &none);  // a zero modulus returns
}

TEST(LargeInt, ModularPowersAgreeWithPython) {
  const LargeInt m = FromHex(kModulus), b = FromHex(kBase), e = FromHex(kExponent);
  LargeInt r, simple;
  lintModExp(&r, &b, &e, &m);
  EXPECT_EQ(
      Hex(r),
      "ae73d4930cb95f9831b7a039d6cf487125467118ae8bc9edd8dca26c104e1610cbcbed36b8a70affaa43c623f70a3e82ae643d52dd042ce0"
      "4c76b8643429fa10");
  lintModExpSimple(&simple, &b, &e, &m);
  EXPECT_EQ(Hex(simple), Hex(r));
  const LargeInt small = FromHex("f66fc299809225");
  lintModExp(&r, &b, &e, &small);
  EXPECT_EQ(Hex(r), "f28f02f8a1557d");
  LargeInt zero, one, rest;
  lintSet(&one, 1);
  lintModExp(&r, &b, &zero, &m);
  EXPECT_EQ(Hex(r), "1");
  lintModExp(&r, &b, &one, &m);
  lintMod(&rest, &b, &m);
  EXPECT_EQ(Hex(r), Hex(rest));
}

TEST(Rsa, GeneratedKeysRoundTripBlocks) {
  test::TestConsole console;
  LargeInt prime, wheel, rest;
  lintGeneratePrime(&prime, 256);
  EXPECT_EQ(lintGetBits(&prime), 256);
  // With its two top bits set a 256-bit prime is at least 3/4 of 2^256, so two of them multiply to
  // at least 9/16 of 2^512, which is a full 512 bits.
  EXPECT_TRUE(lintTestBit(&prime, 254));
  lintSet(&wheel, 210);
  lintMod(&rest, &prime, &wheel);
  // 210 is 2 * 3 * 5 * 7, so the remainder has the same divisors among these four as the prime
  // itself, and it fits in the lowest word.
  EXPECT_TRUE(rest.w[0] % 2 && rest.w[0] % 3 && rest.w[0] % 5 && rest.w[0] % 7) << rest.w[0];

  // Blocks hold the least significant byte first, so the public exponent goes in byte 0 and the
  // other bytes stay zero.
  uint8_t modulus[kRsaBlockSize], secret[kRsaBlockSize], exponent[kRsaBlockSize] = {kRsaPublicExponent};
  uint8_t fastModulus[kRsaBlockSize], fastSecret[kRsaBlockSize];
  RtRsaGenerateKeyFast(fastModulus, fastSecret);
  for (int k = 0; k < 20; ++k) {
    lintTablePrime(&prime);
    EXPECT_TRUE(lintStrongPrimeTest(2, &prime) && lintStrongPrimeTest(3, &prime));
  }
  uint8_t probe[kRsaBlockSize] = {7, 1, 2}, sealedProbe[kRsaBlockSize], backProbe[kRsaBlockSize];
  RtRsaBlock(fastModulus, exponent, probe, sealedProbe);
  RtRsaBlock(fastModulus, fastSecret, sealedProbe, backProbe);
  EXPECT_TRUE(std::equal(probe, probe + kRsaBlockSize, backProbe));
  RtRsaGenerateKey(modulus, secret);
  EXPECT_GE(modulus[kRsaBlockSize - 1], 0x80);  // 512 bits
  uint8_t plain[130], sealed[130], back[130];
  for (int k = 0; k < 130; ++k) plain[k] = static_cast<uint8_t>(k * 29);
  // The last byte of a block is its most significant one; 0x10 lies under the modulus's 0x80 or
  // more, so decryption gives back the block itself and not a remainder.
  plain[63] = plain[127] = 0x10;  // below the modulus
  std::fill(std::begin(sealed), std::end(sealed), 0xEE);
  EXPECT_EQ(RtRsaEncryptBlocks(modulus, exponent, plain, sealed, 130), 128);
  EXPECT_EQ(sealed[128], 0xEE);  // the rest is left alone
  EXPECT_EQ(RtRsaEncryptBlocksStored(modulus, plain, back, 63), 0);
  EXPECT_EQ(RtRsaEncryptBlocksStored(modulus, plain, back, 128), 128);
  EXPECT_TRUE(std::equal(back, back + 128, sealed));
  EXPECT_EQ(RtRsaEncryptBlocks(modulus, secret, sealed, back, 128), 128);
  EXPECT_TRUE(std::equal(back, back + 128, plain));
}

}  // namespace
