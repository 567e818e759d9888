/*
 * Checks the SHA-1, stream cipher and Mersenne Twister routines against known outputs. The hash
 * and the cipher keep their progress in a context that the caller owns, so the tests feed the same
 * data whole and in pieces and expect equal results. The twister instead has one shared state, so
 * its results depend on the seeding and draws that came before within a test.
 */
#include <gmock/gmock.h>

#include <string>

#include "tests/support/TestConsole.h"
#include "vorn/online/RtCrypt.h"
#include "vorn/online/RtRandom.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  std::string text;
  // Two hex digits and the terminator that snprintf adds.
  char digits[3];
  for (size_t k = 0; k < size; ++k) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[k]);
    text += digits;
  }
  return text;
}

std::string Sha1(const std::vector<uint8_t>& data, size_t pieces = 1) {
  RtShaContext context;
  RtShaInit(&context);
  // The added 1 keeps the step above zero, so the loop ends, and lets one piece cover all the
  // data. 1000 bytes in 3 pieces go as 334, 334 and 332; empty data gets no update call at all.
  const size_t step = data.size() / pieces + 1;
  for (size_t at = 0; at < data.size(); at += step) {
    RtShaUpdate(&context, data.data() + at, static_cast<uint32_t>(std::min(step, data.size() - at)));
  }
  uint8_t digest[20];
  RtShaFinal(&context, digest, 20);
  return Hex(digest, 20);
}

TEST(Sha1, MatchesThePublishedAndReferenceDigests) {
  EXPECT_EQ(Sha1({'a', 'b', 'c'}), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Sha1(std::vector<uint8_t>(1000000, 'a'), 7), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // Lengths around the padding's edges, against Python's hashlib.
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {{0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},   {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},
               {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
               {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"}, {1000, "4231a8a50a10fa9758db8ec71fdef855b751048a"}};
  // SHA-1 pads with one byte and an eight-byte length to blocks of 64. 55 bytes just fill a block
  // with that, 56 need a second one, and 119 just fill two.
  for (const auto& c : cases) {
    std::vector<uint8_t> data(c.length);
    for (size_t k = 0; k < c.length; ++k) data[k] = static_cast<uint8_t>(k * 7 + 3);
    EXPECT_EQ(Sha1(data), c.digest) << c.length;
    EXPECT_EQ(Sha1(data, 3), c.digest) << c.length;
  }
}

TEST(Sha1, WritesWholeWordsOfTheDigest) {
  for (const uint32_t length : {4u, 6u, 32u}) {
    RtShaContext context;
    RtShaInit(&context);
    RtShaUpdate(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    // The 0xEE filling shows which bytes RtShaFinal leaves alone. A length of 6 is rounded up to
    // two words, so 8 bytes are written and the caller's buffer needs room for them; 32 gives the
    // 20 digest bytes and then 12 zeros.
    std::vector<uint8_t> out(32, 0xEE);
    RtShaFinal(&context, out.data(), length);
    const std::string expected = length == 4   ? "a9993e36eeee"
                                 : length == 6 ? "a9993e364706816aeeee"
                                               : "a9993e364706816aba3e25717850c26c9cd0d89d000000000000000000000000";
    EXPECT_EQ(Hex(out.data(), expected.size() / 2), expected) << length;
  }
}

TEST(StreamCipher, MatchesTheReferenceAndRoundTripsInPieces) {
  uint8_t key[kRtCryptKeySize];
  for (uint32_t k = 0; k < kRtCryptKeySize; ++k) key[k] = static_cast<uint8_t>(k * 11 + 5);
  const std::string text = "The quick brown fox jumps";
  const struct {
    bool withWord;
    const char* cipher;
  } cases[] = {{false, "6e996bf354809ea044b09df19e5a38611fa9e1ff26ae6bdffe"},
               {true, "801f56b62f8aa73b05df7753cdef1bd1d63afa630b4a9980b7"}};
  for (const auto& c : cases) {
    const auto setUp = [&](RtCryptState& state) {
      c.withWord ? RtCryptKeyScheduleIV(&state, key, 0x12345678) : RtCryptKeySchedule(&state, key);
    };
    // Wherever the text is split, the second call must carry on where the first stopped. Splits at
    // 0 and at the full 25 characters make one of the two calls empty.
    for (const size_t split : {size_t{0}, size_t{1}, size_t{10}, text.size()}) {
      std::vector<uint8_t> data(text.begin(), text.end());
      RtCryptState state;
      setUp(state);
      RtCryptEncrypt(&state, data.data(), static_cast<uint32_t>(split));
      RtCryptEncrypt(&state, data.data() + split, static_cast<uint32_t>(data.size() - split));
      EXPECT_EQ(Hex(data.data(), data.size()), c.cipher) << split;
      EXPECT_EQ(state.count, text.size());
      RtCryptState back;
      // Decryption needs a state set up afresh with the same key and word, since the one used
      // above has already moved on by 25 bytes.
      setUp(back);
      RtCryptDecrypt(&back, data.data(), static_cast<uint32_t>(data.size()));
      EXPECT_EQ(std::string(data.begin(), data.end()), text);
    }
  }
  RtCryptState state;
  RtCryptKeySchedule(&state, key);
  const RtCryptState before = state;
  // An empty call accepts a null pointer and must not move the cipher's position.
  RtCryptEncrypt(&state, nullptr, 0);
  EXPECT_EQ(state.i, before.i);
  EXPECT_EQ(state.j, before.j);
}

/// The twister's state lives on the console, so each test starts from one never seeded.
using Twister = test::ConsoleTest;

TEST_F(Twister, SeedsAsTheLibraryDoesAndTwistsAsTheReference) {
  // Expected outputs come from Python's own twister, given the state that each seeding makes.
  EXPECT_EQ(RtMtNext(), 0xd13c8af5u);  // never seeded: the default seed
  // The first two draws must come before any seeding in this test. Seeding with 4357 then gives
  // the first value again, so 4357 is the default seed.
  EXPECT_EQ(RtMtNext(), 0xffc27482u);
  RtMtSeed(4357);
  EXPECT_EQ(RtMtNext(), 0xd13c8af5u);
  RtMtSeedArray(nullptr, 0);
  EXPECT_EQ(RtMtNext(), 0x6a152a13u);
  const uint32_t words[] = {1, 2, 3};
  RtMtSeedArray(words, 3);
  std::vector<uint32_t> outputs;
  for (int k = 0; k < 1000; ++k) outputs.push_back(RtMtNext());
  EXPECT_EQ(outputs[0], 0xa483e669u);
  EXPECT_EQ(outputs[2], 0xa477d07au);
  EXPECT_EQ(outputs[999], 0x7905803eu);  // after a second renewal
  // A count beyond the state uses only the first 623 words.
  std::vector<uint32_t> many(700, 5), fewer(623, 5);
  // Index 650 lies past the 623 words used, so this odd value must make no difference to the first
  // draw.
  many[650] = 99;
  RtMtSeedArray(many.data(), 700);
  const uint32_t first = RtMtNext();
  RtMtSeedArray(fewer.data(), 623);
  EXPECT_EQ(RtMtNext(), first);
}

TEST_F(Twister, MakesPrintableTextWithoutPercentSigns) {
  RtMtSeed(1);
  // The size counts the terminator, so a buffer of one gets only '\0' and the 5001 below get 5000
  // characters of text.
  char one[1] = {'x'};
  RtMtRandomText(one, 1);
  EXPECT_EQ(one[0], '\0');
  std::vector<char> text(5001);
  RtMtRandomText(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(text.back(), '\0');
  // The bound leaves out the terminator, and a '\0' any earlier would fail the range check.
  for (size_t k = 0; k + 1 < text.size(); ++k) {
    EXPECT_TRUE(text[k] >= ' ' && text[k] <= '~' && text[k] != '%') << static_cast<int>(text[k]);
  }
}

}  // namespace
