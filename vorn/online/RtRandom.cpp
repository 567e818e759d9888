/*
 * Produces random words from one shared state of 624 words, renewed as a whole when used up. Both
 * seedings leave the index on the last word, so the next draw triggers a renewal and no raw seed
 * word is returned.
 */
#include "vorn/online/RtRandom.h"

#include <array>
#include <cstring>

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "vorn/online/RtRuntime.h"

namespace {

constexpr uint32_t kWords = 624;
constexpr uint32_t kMiddle = 397;
constexpr uint32_t kMatrix = 0x9908B0DF;
constexpr uint32_t kUpper = 0x80000000;
constexpr uint32_t kLower = 0x7FFFFFFF;
constexpr uint32_t kMultiplier = 69069;
constexpr uint32_t kDefaultSeed = 4357;
constexpr uint32_t kSeedWords = 64;

struct RtMtState {
  std::array<uint32_t, kWords> words{};
  uint32_t index = kWords;  ///< never seeded
};

RtMtState& TheState() { return host::Device<RtMtState>(); }

void Renew(RtMtState& state) {
  // An unseeded state starts at index 624 and the draw makes it 625; after a seeding it is 624
  // here, so only the first case takes the default seed.
  if (state.index > kWords) RtMtSeed(kDefaultSeed);
  auto& w = state.words;
  for (uint32_t k = 0; k < kWords; ++k) {
    const uint32_t y = (w[k] & kUpper) | (w[(k + 1) % kWords] & kLower);
    // Works in place: from k = 227 on, the middle word is one already renewed in this pass.
    w[k] = w[(k + kMiddle) % kWords] ^ (y >> 1) ^ (y & 1 ? kMatrix : 0);
  }
  state.index = 0;
}

/// The count registers of the four hardware timers, which run at the bus clock in 16 bits.
uint32_t TimerCount(int timer) {
  const auto ticks = static_cast<uint64_t>(host::Now().count()) * 147456 / 1000000;
  // The shifts by 0, 3, 6 and 9 bits divide the ticks by 1, 8, 64 and 512.
  return static_cast<uint32_t>((ticks >> (timer * 3)) & 0xFFFF);
}

}  // namespace

void RtRandomSeed(uint32_t value) { RtRandomSeedFromClock(value); }

void RtRandomSeedFromClock(uint32_t value) {
  std::array<uint32_t, kSeedWords> seed{};
  seed[0] = value;
  if (RtTimeValue now; RtClockRead(&now) == 0) {
    seed[1] = now.seconds;
    seed[2] = now.microseconds;
  }
  // The text fills bytes 12 to 20, which end in word 5, so the timers start at word 6. A source
  // that fails leaves its words zero.
  if (char text[9]; RtTimeOfDayText(text) == 0) std::memcpy(reinterpret_cast<uint8_t*>(seed.data()) + 12, text, 9);
  for (int timer = 0; timer < 4; ++timer) seed[6 + timer] = TimerCount(timer);
  RtMtSeedArray(seed.data(), kSeedWords);
}

void RtMtSeedArray(const uint32_t* words, uint32_t count) {
  RtMtState& state = TheState();
  // Word 0 is fixed, so at most 623 array words can be mixed in.
  if (count >= kWords) count = kWords - 1;
  uint32_t x = 0xFFFFFFFF;
  state.words[0] = x;
  uint32_t used = 0;
  for (uint32_t k = 1; k < kWords; ++k) {
    if (used < count) x ^= words[used++];
    x *= kMultiplier;
    state.words[k] = x;
  }
  state.index = kWords - 1;
}

void RtMtSeed(uint32_t value) {
  RtMtState& state = TheState();
  // The low bit keeps a seed of 0 from making every word zero; it also makes seeds 4 and 5 equal.
  state.words[0] = value | 1;
  for (uint32_t k = 1; k < kWords; ++k) state.words[k] = state.words[k - 1] * kMultiplier;
  state.index = kWords - 1;
}

uint32_t RtMtNext() {
  RtMtState& state = TheState();
  if (++state.index >= kWords) Renew(state);
  uint32_t y = state.words[state.index];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680;
  y ^= (y << 15) & 0xEFC60000;
  y ^= y >> 18;
  return y;
}

void RtMtRandomText(char* buffer, uint32_t length) {
  if (!buffer || length == 0) return;
  for (uint32_t k = 0; k + 1 < length; ++k) {
    const uint32_t v = RtMtNext() % 94;
    // 0 to 4 give codes 32 to 36 and 5 to 93 give 38 to 126, skipping 37, the '%'.
    buffer[k] = static_cast<char>(v < 5 ? v + 32 : v + 33);
  }
  buffer[length - 1] = '\0';
}
