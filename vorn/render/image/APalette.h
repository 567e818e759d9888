#pragma once

#include <array>
#include <cstdint>

/// The colours of an indexed picture, in 32-bit form. Entries that would lie past the last are dropped.
struct APalette {
  static constexpr int kSize = 256;
  /// The size in a file: the colours, four unused bytes and the count.
  static constexpr int kStoredSize = 1032;
  using InverseTable = std::array<uint8_t, 32768>;

  std::array<uint32_t, kSize> colours{};
  const InverseTable* inverse = nullptr;  ///< From a 15-bit colour to its index; optional.
  int count = 0;

  /// Each of these three leaves `count` at `first + n`.
  void SetEntries(const uint32_t* values, int first, int n);
  void SetEntriesRGB(const uint8_t* rgb, int first, int n);
  /// Unlike the other two, this one reads `values` from index `first` on.
  void SetEntries15(const uint16_t* values, int first, int n);

  /// The entry from `first` to `last` inclusive that is nearest in red, green and blue; the lowest of equals.
  uint8_t FindNearest(uint32_t colour, int first, int last) const;
  /// The index for a colour: by the inverse table when there is one, else the nearest of all entries.
  uint8_t Match(uint32_t colour) const;
};
