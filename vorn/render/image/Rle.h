#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct ImageDesc;

// The 8-bit run-length stream. A packet is a count from 0 to 127 and one value to repeat, or that count plus 128 and
// as many values; a zero where a row would begin ends the picture. However damaged the stream, decoding reads nothing
// past its end and writes at most `rows` rows of `width` pixels.

struct RleReader {
  static constexpr int kNoKey = -1;

  /// Pixels of the value `skipped` are passed over, leaving the target as it was.
  explicit RleReader(const ImageDesc& image, int skipped = kNoKey);

  bool AtEnd() const { return rows <= 0 || stream.empty() || stream.front() == 0; }

  std::span<const uint8_t> stream;  ///< What is still unread.
  int width;
  int rows;  ///< Rows still to come.
  int key;
};

/// Returns the position after the row: `target` itself at the end of the picture.
uint8_t* RleDecodeRow(RleReader& reader, uint8_t* target);
/// Returns how many of the `n` rows were not there to skip.
int RleSkipRows(RleReader& reader, int n);
void RleDecodeAll(RleReader& reader, uint8_t* target);

/// The stream of an `Indexed8` picture.
std::vector<uint8_t> RleEncode(const ImageDesc& image);
