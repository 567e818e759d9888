#pragma once

#include <array>
#include <cstdint>

/// The game's generator. Seeded games and recordings depend on its exact sequence.
class Rand {
 public:
  constexpr explicit Rand(int32_t seed = 0) { Seed(seed); }

  constexpr void Seed(int32_t seed) {
    auto step = [state = static_cast<uint32_t>(seed)]() mutable { return state = state * 1103515245u + 12345u; };
    for (uint32_t& word : mTable) {
      word = step() >> 16;
      word += step() & 0x7FFF0000;
    }
    mFirst = 0;
    mSecond = kLag;
  }

  /// Never negative.
  int32_t Next();
  /// From `low` up to but not including `high`; `low` when they are equal.
  int32_t Range(int32_t low, int32_t high);
  /// From 0 up to but not including 1, in steps of 1/65536.
  float Unit();

 private:
  /// Draws use the first 249 words; the last seven are filled and never drawn.
  static constexpr int kTableWords = 256;
  static constexpr int kPositions = 249;
  static constexpr int kLag = 103;

  int mFirst = 0;
  int mSecond = kLag;
  std::array<uint32_t, kTableWords> mTable{};
};

inline constinit Rand SharedRand;

/// A cheap generator for visual variety, which leaves the game's sequence alone. Never negative.
int32_t QuickRand();
void QuickRandSeed(int32_t seed);
