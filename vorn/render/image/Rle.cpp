/*
 * Decodes, skips and encodes 8-bit run-length pictures. An RleReader carries the unread stream and
 * the rows left from call to call, so each call resumes where the last one stopped. ReadRow serves
 * decoding and skipping alike, and RleEncode writes packets that end with their row.
 */
#include "vorn/render/image/Rle.h"

#include <algorithm>

#include "vorn/render/image/ImageDesc.h"

namespace {

constexpr int kLiteralFlag = 0x80;
constexpr int kMaxCount = 0x7F;
// A run packet takes two bytes, so a mere pair gains nothing over staying in a literal.
constexpr int kShortestRun = 3;

/// Consumes one row, and stores its pixels unless `target` is null.
void ReadRow(RleReader& reader, uint8_t* target) {
  --reader.rows;
  for (int x = 0; x < reader.width && !reader.stream.empty();) {
    const int count = reader.stream.front() & kMaxCount;
    const bool literal = reader.stream.front() & kLiteralFlag;
    const std::span<const uint8_t> values = reader.stream.subspan(1);
    const size_t valueCount = literal ? count : 1;
    if (values.size() < valueCount) {
      // A packet cut off by the end of the stream is dropped whole, and the emptied stream makes
      // AtEnd true.
      reader.stream = {};
      return;
    }
    // What reaches past the row is discarded, not carried over: at x = 8 of 10, a count of 5
    // stores 2 pixels.
    for (int i = 0; target && i < std::min(count, reader.width - x); ++i) {
      const uint8_t value = values[literal ? i : 0];
      if (value != reader.key) target[x + i] = value;
    }
    reader.stream = values.subspan(valueCount);
    x += count;
  }
}

int RunLength(std::span<const uint8_t> pixels) {
  int length = 1;
  while (length < std::min<int>(pixels.size(), kMaxCount) && pixels[length] == pixels[0]) ++length;
  return length;
}

int LiteralLength(std::span<const uint8_t> pixels) {
  int length = 1;
  while (length < std::min<int>(pixels.size(), kMaxCount) && RunLength(pixels.subspan(length)) < kShortestRun) ++length;
  return length;
}

}  // namespace

RleReader::RleReader(const ImageDesc& image, int skipped)
    : stream(image.pixels, image.pixels ? std::max(image.size, 0) : 0),
      width(image.width),
      rows(image.height),
      key(skipped) {}

uint8_t* RleDecodeRow(RleReader& reader, uint8_t* target) {
  if (reader.AtEnd()) return target;
  ReadRow(reader, target);
  // Moves on by a full row even if the data ran short, which keeps later rows aligned.
  return target + reader.width;
}

int RleSkipRows(RleReader& reader, int n) {
  for (; n > 0 && !reader.AtEnd(); --n) ReadRow(reader, nullptr);
  return n;
}

void RleDecodeAll(RleReader& reader, uint8_t* target) {
  while (!reader.AtEnd()) target = RleDecodeRow(reader, target);
}

std::vector<uint8_t> RleEncode(const ImageDesc& image) {
  std::vector<uint8_t> stream;
  for (int y = 0; y < image.height; ++y) {
    // Counts are at least 1, so a row cannot begin with the zero that ends the picture. The pixels
    // 5 5 5 5 7 8 become 4, 5, 0x82, 7, 8.
    for (std::span<const uint8_t> rest(image.Row(y), image.width); !rest.empty();) {
      const bool literal = RunLength(rest) < kShortestRun;
      const int count = literal ? LiteralLength(rest) : RunLength(rest);
      stream.push_back(static_cast<uint8_t>(literal ? count | kLiteralFlag : count));
      stream.insert(stream.end(), rest.begin(), rest.begin() + (literal ? count : 1));
      rest = rest.subspan(count);
    }
  }
  stream.push_back(0);
  return stream;
}
