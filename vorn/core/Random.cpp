/*
 * Holds two independent generators: a table whose words are combined by exclusive or, and a single
 * multiplied seed.
 */
#include "vorn/core/Random.h"

namespace {
uint32_t gQuickSeed = 1;
}

int32_t Rand::Next() {
  // The result is also stored back, so each draw alters the table for later ones.
  const uint32_t draw = mTable[mFirst] ^= mTable[mSecond];
  mFirst = (mFirst + 1) % kPositions;
  mSecond = (mSecond + 1) % kPositions;
  return static_cast<int32_t>(draw);
}

// In 32-bit arithmetic that wraps, as recorded games expect: a span wider than 2^31 turns negative.
int32_t Rand::Range(int32_t low, int32_t high) {
  const auto span = static_cast<int32_t>(static_cast<uint32_t>(high) - static_cast<uint32_t>(low));
  const int32_t draw = Next();
  // The draw is made even for an empty span, which therefore still advances the sequence; the test
  // avoids a remainder by zero.
  return span == 0 ? low : static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(draw % span));
}

float Rand::Unit() { return static_cast<float>(Next() & 0xFFFF) / 65536.0f; }

int32_t QuickRand() {
  gQuickSeed = gQuickSeed * 65539u & 0x7FFFFFFF;
  return static_cast<int32_t>(gQuickSeed);
}

void QuickRandSeed(int32_t seed) { gQuickSeed = static_cast<uint32_t>(seed); }
