/*
 * Seals short texts under a key kept in a file and opens them again, using ChaCha20-Poly1305.
 * SealSecret encrypts under a fresh random nonce and writes the version prefix followed by nonce,
 * ciphertext and tag in hex; OpenSecret takes that apart and gives the text back only if the tag
 * matches. Both get the key from ConsoleKey, which creates the file on first use. A text can
 * therefore be opened only while the same key file is in place.
 */
#include "host/net/Secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <random>

#include "host/kernel/Settings.h"

namespace host::net {
namespace {

// Goes in front of the hex digits and is also authenticated as associated data, so changing it
// makes existing sealed texts unreadable.
constexpr std::string_view kVersion = "1:";
constexpr char kHex[] = "0123456789abcdef";

uint32_t Load32(const uint8_t* p) { return LoadScalar<uint32_t>(p); }

// Each step uses the result of the one before, so the order of the statements and the rotation
// counts are part of the cipher.
void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  a += b, d ^= a, d = std::rotl(d, 16);
  c += d, b ^= c, b = std::rotl(b, 12);
  a += b, d ^= a, d = std::rotl(d, 8);
  c += d, b ^= c, b = std::rotl(b, 7);
}

std::array<uint8_t, 64> ChaChaBlock(const ChaChaKey& key, const ChaChaNonce& nonce, uint32_t counter) {
  // Words 0 to 3 are the cipher's constants, 4 to 11 the key, 12 the block counter and 13 to 15
  // the nonce.
  uint32_t state[16] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  for (int i = 0; i < 8; ++i) state[4 + i] = Load32(key.data() + 4 * i);
  state[12] = counter;
  for (int i = 0; i < 3; ++i) state[13 + i] = Load32(nonce.data() + 4 * i);
  uint32_t x[16];
  std::memcpy(x, state, sizeof x);
  // Each pass does four columns and then four diagonals, so 10 passes make the 20 rounds.
  for (int round = 0; round < 10; ++round) {
    QuarterRound(x[0], x[4], x[8], x[12]);
    QuarterRound(x[1], x[5], x[9], x[13]);
    QuarterRound(x[2], x[6], x[10], x[14]);
    QuarterRound(x[3], x[7], x[11], x[15]);
    QuarterRound(x[0], x[5], x[10], x[15]);
    QuarterRound(x[1], x[6], x[11], x[12]);
    QuarterRound(x[2], x[7], x[8], x[13]);
    QuarterRound(x[3], x[4], x[9], x[14]);
  }
  std::array<uint8_t, 64> block;
  // Adding the starting state keeps the block from being run backwards to the key; the rounds
  // alone can be undone.
  for (int i = 0; i < 16; ++i) StoreScalar<uint32_t>(block.data() + 4 * i, x[i] + state[i]);
  return block;
}

// Applying it twice with the same arguments restores the text, so it both encrypts and decrypts.
// The last block may be used in part: 100 bytes take 64 from the first block and 36 from the
// second.
void ChaChaXor(const ChaChaKey& key, const ChaChaNonce& nonce, uint32_t counter, ByteSpan text) {
  for (size_t at = 0; at < text.size(); at += 64, ++counter) {
    const auto stream = ChaChaBlock(key, nonce, counter);
    for (size_t i = 0; i < 64 && at + i < text.size(); ++i) text[at + i] ^= stream[i];
  }
}

/// Poly1305 over 26-bit limbs.
class Poly1305 {
 public:
  // Takes a 32-byte one-time key. The first half becomes the multiplier in 26-bit limbs, with
  // masks that also clear the bits Poly1305 requires to be zero; the second half is added at the
  // end.
  explicit Poly1305(const uint8_t* key) {
    const uint32_t t0 = Load32(key), t1 = Load32(key + 4), t2 = Load32(key + 8), t3 = Load32(key + 12);
    mR[0] = t0 & 0x3ffffff;
    mR[1] = ((t0 >> 26) | (t1 << 6)) & 0x3ffff03;
    mR[2] = ((t1 >> 20) | (t2 << 12)) & 0x3ffc0ff;
    mR[3] = ((t2 >> 14) | (t3 << 18)) & 0x3f03fff;
    mR[4] = (t3 >> 8) & 0x00fffff;
    for (int i = 0; i < 4; ++i) mPad[i] = Load32(key + 16 + 4 * i);
  }

  /// Whole 16-byte blocks; the last one zero-padded, as the AEAD pads its parts.
  void Padded(ByteView data) {
    // 20 bytes make two blocks, the second with 12 zeros at its end. Empty data adds no block.
    for (size_t at = 0; at < data.size(); at += 16) {
      uint8_t block[16] = {};
      std::memcpy(block, data.data() + at, std::min<size_t>(16, data.size() - at));
      Block(block);
    }
  }
  // Adds one block to the running sum, then multiplies by the key's first half modulo 2^130 - 5.
  void Block(const uint8_t* m) {
    const uint32_t t0 = Load32(m), t1 = Load32(m + 4), t2 = Load32(m + 8), t3 = Load32(m + 12);
    mH[0] += t0 & 0x3ffffff;
    mH[1] += ((t0 >> 26) | (t1 << 6)) & 0x3ffffff;
    mH[2] += ((t1 >> 20) | (t2 << 12)) & 0x3ffffff;
    mH[3] += ((t2 >> 14) | (t3 << 18)) & 0x3ffffff;
    // Limb 4 starts at bit 104, so bit 24 in it is bit 128: the marker Poly1305 puts above each
    // full 16-byte block.
    mH[4] += (t3 >> 8) | (1u << 24);
    const uint64_t r0 = mR[0], r1 = mR[1], r2 = mR[2], r3 = mR[3], r4 = mR[4];
    // 2^130 equals 5 in this modulus, so products that pass the top limb come back at the bottom
    // times 5.
    const uint64_t s1 = r1 * 5, s2 = r2 * 5, s3 = r3 * 5, s4 = r4 * 5;
    const uint64_t h0 = mH[0], h1 = mH[1], h2 = mH[2], h3 = mH[3], h4 = mH[4];
    uint64_t d0 = h0 * r0 + h1 * s4 + h2 * s3 + h3 * s2 + h4 * s1;
    uint64_t d1 = h0 * r1 + h1 * r0 + h2 * s4 + h3 * s3 + h4 * s2;
    uint64_t d2 = h0 * r2 + h1 * r1 + h2 * r0 + h3 * s4 + h4 * s3;
    uint64_t d3 = h0 * r3 + h1 * r2 + h2 * r1 + h3 * r0 + h4 * s4;
    uint64_t d4 = h0 * r4 + h1 * r3 + h2 * r2 + h3 * r1 + h4 * r0;
    // Carries are passed up once and the top one wraps round to limb 0. Limb 1 may stay slightly
    // above 26 bits, which the 64-bit products have room for and Finish clears up.
    uint64_t c = d0 >> 26;
    mH[0] = d0 & 0x3ffffff;
    d1 += c, c = d1 >> 26, mH[1] = d1 & 0x3ffffff;
    d2 += c, c = d2 >> 26, mH[2] = d2 & 0x3ffffff;
    d3 += c, c = d3 >> 26, mH[3] = d3 & 0x3ffffff;
    d4 += c, c = d4 >> 26, mH[4] = d4 & 0x3ffffff;
    mH[0] += static_cast<uint32_t>(c * 5);
    mH[1] += mH[0] >> 26;
    mH[0] &= 0x3ffffff;
  }
  PolyTag Finish() {
    uint32_t h0 = mH[0], h1 = mH[1], h2 = mH[2], h3 = mH[3], h4 = mH[4];
    uint32_t c = h1 >> 26;
    h1 &= 0x3ffffff;
    h2 += c, c = h2 >> 26, h2 &= 0x3ffffff;
    h3 += c, c = h3 >> 26, h3 &= 0x3ffffff;
    h4 += c, c = h4 >> 26, h4 &= 0x3ffffff;
    h0 += c * 5, c = h0 >> 26, h0 &= 0x3ffffff;
    h1 += c;
    // h - p, kept when it does not go below zero.
    uint32_t g0 = h0 + 5;
    c = g0 >> 26, g0 &= 0x3ffffff;
    uint32_t g1 = h1 + c;
    c = g1 >> 26, g1 &= 0x3ffffff;
    uint32_t g2 = h2 + c;
    c = g2 >> 26, g2 &= 0x3ffffff;
    uint32_t g3 = h3 + c;
    c = g3 >> 26, g3 &= 0x3ffffff;
    const uint32_t g4 = h4 + c - (1u << 26);
    // The top bit of g4 is set when the subtraction went below zero. The mask is then 0 and h
    // stays; otherwise it is all ones and g is taken. No branch depends on the value.
    const uint32_t mask = (g4 >> 31) - 1;
    h0 = (h0 & ~mask) | (g0 & mask);
    h1 = (h1 & ~mask) | (g1 & mask);
    h2 = (h2 & ~mask) | (g2 & mask);
    h3 = (h3 & ~mask) | (g3 & mask);
    h4 = (h4 & ~mask) | (g4 & mask);
    // Packs five 26-bit limbs into four 32-bit words. The two bits above 128 fall away, as the tag
    // is taken modulo 2^128.
    const uint32_t w0 = h0 | (h1 << 26), w1 = (h1 >> 6) | (h2 << 20), w2 = (h2 >> 12) | (h3 << 14),
                   w3 = (h3 >> 18) | (h4 << 8);
    // Adds the key's second half word by word, with the carry in the upper half of f. The last
    // carry is dropped.
    uint64_t f = static_cast<uint64_t>(w0) + mPad[0];
    PolyTag tag;
    StoreScalar<uint32_t>(tag.data(), static_cast<uint32_t>(f));
    f = static_cast<uint64_t>(w1) + mPad[1] + (f >> 32);
    StoreScalar<uint32_t>(tag.data() + 4, static_cast<uint32_t>(f));
    f = static_cast<uint64_t>(w2) + mPad[2] + (f >> 32);
    StoreScalar<uint32_t>(tag.data() + 8, static_cast<uint32_t>(f));
    f = static_cast<uint64_t>(w3) + mPad[3] + (f >> 32);
    StoreScalar<uint32_t>(tag.data() + 12, static_cast<uint32_t>(f));
    return tag;
  }

 private:
  uint32_t mR[5] = {};
  // The running sum is not reset by Finish, so an object serves one message.
  uint32_t mH[5] = {};
  uint32_t mPad[4] = {};
};

// Computes the tag over the ciphertext, not the plain text: sealing has to encrypt before calling
// it, and opening has to call it before decrypting.
PolyTag Tag(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView associated, ByteView cipher) {
  // Block 0 supplies the one-time Poly1305 key, which is why the text itself is encrypted from
  // counter 1.
  const auto first = ChaChaBlock(key, nonce, 0);
  Poly1305 poly(first.data());
  poly.Padded(associated);
  poly.Padded(cipher);
  // The lengths are authenticated too, because zero padding alone would not tell a short part from
  // one that really ends in zeros.
  uint8_t lengths[16];
  StoreScalar<uint64_t>(lengths, associated.size());
  StoreScalar<uint64_t>(lengths + 8, cipher.size());
  poly.Block(lengths);
  return poly.Finish();
}

std::filesystem::path KeyFile() {
  const Settings& settings = GetSettings();
  return settings.secretKeyFile.empty() ? settings.dataDirectory / "console.key" : settings.secretKeyFile;
}

/// The console's key, made on first use; nothing when the file cannot be read or made.
std::optional<ChaChaKey> ConsoleKey() {
  const std::filesystem::path path = KeyFile();
  ChaChaKey key;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // O_EXCL keeps an existing file from being replaced: if it is there but cannot be opened, this
    // fails too, and texts sealed under its key are not lost. The mode gives access to the owner
    // alone, as the check on later reads demands.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return std::nullopt;
    std::random_device random;
    for (size_t i = 0; i < key.size(); i += 4) StoreScalar<uint32_t>(key.data() + i, random());
    const bool written = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    close(fd);
    if (!written) return std::nullopt;
    return key;
  }
  struct stat status {};
  // A file shorter than the key counts as unreadable.
  const bool read = fstat(fd, &status) == 0 && ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  close(fd);
  // A key that others may read is no secret: it is not used.
  if (!read || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) return std::nullopt;
  return key;
}

// Accepts lower-case digits only, matching what SealSecret writes; anything else gives -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Encrypts in place and returns the tag. A nonce must not be used twice with the same key, or the
// two texts would share a key stream.
PolyTag ChaChaPolySeal(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView associated, ByteSpan text) {
  ChaChaXor(key, nonce, 1, text);
  return Tag(key, nonce, associated, text);
}

// Decrypts in place only after the tag has matched; on false the text is still the ciphertext.
bool ChaChaPolyOpen(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView associated, ByteSpan text,
                    const PolyTag& tag) {
  const PolyTag expected = Tag(key, nonce, associated, text);
  uint8_t difference = 0;
  // Goes through all the bytes instead of stopping at the first difference, so the time taken does
  // not tell how much of a tag was right.
  for (size_t i = 0; i < tag.size(); ++i) difference |= static_cast<uint8_t>(expected[i] ^ tag[i]);
  if (difference != 0) return false;
  ChaChaXor(key, nonce, 1, text);
  return true;
}

// Gives an empty string when there is no key. Five characters of text become 2 + 2 * (12 + 5 + 16)
// = 68, and sealing the same text again gives a different result because the nonce is new.
std::string SealSecret(std::string_view plain) {
  const auto key = ConsoleKey();
  if (!key) return {};
  ChaChaNonce nonce;
  std::random_device random;
  for (size_t i = 0; i < nonce.size(); i += 4) StoreScalar<uint32_t>(nonce.data() + i, random());
  Bytes sealed(nonce.begin(), nonce.end());
  sealed.insert(sealed.end(), plain.begin(), plain.end());
  const PolyTag tag = ChaChaPolySeal(*key, nonce, AsBytes(kVersion), ByteSpan(sealed).subspan(nonce.size()));
  sealed.insert(sealed.end(), tag.begin(), tag.end());
  std::string text(kVersion);
  for (const uint8_t byte : sealed) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::optional<std::string> OpenSecret(std::string_view sealed) {
  if (!sealed.starts_with(kVersion)) return std::nullopt;
  sealed.remove_prefix(kVersion.size());
  // The shortest valid input is 12 + 16 = 28 bytes, or 56 digits, which holds an empty text.
  // Anything shorter would make the length of the middle part below wrap round.
  if (sealed.size() % 2 != 0 || sealed.size() / 2 < sizeof(ChaChaNonce) + sizeof(PolyTag)) return std::nullopt;
  Bytes bytes(sealed.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexValue(sealed[2 * i]), low = HexValue(sealed[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  // Fetched only after the format checks, so malformed input does not cause a key file to be made.
  const auto key = ConsoleKey();
  if (!key) return std::nullopt;
  ChaChaNonce nonce;
  PolyTag tag;
  std::copy_n(bytes.begin(), nonce.size(), nonce.begin());
  std::copy_n(bytes.end() - static_cast<long>(tag.size()), tag.size(), tag.begin());
  ByteSpan text = ByteSpan(bytes).subspan(nonce.size(), bytes.size() - nonce.size() - tag.size());
  if (!ChaChaPolyOpen(*key, nonce, AsBytes(kVersion), text, tag)) return std::nullopt;
  return std::string(AsText(text));
}

}  // namespace host::net
