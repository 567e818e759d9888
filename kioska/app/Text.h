#pragma once

// The text resource of the menu's tables, and the bounded page counter of the terms screens.

#include <cstdint>
#include <string>

#include "host/base/Bytes.h"
#include "kioska/res/Resource.h"

namespace kioska {

/// One string, copied from its data with a terminator added, so unterminated data works too.
class Text : public Resource {
 public:
  explicit Text(host::ByteView bytes) : mText(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
  ResType Type() const override { return ResType::Text; }
  const char* GetText() const { return mText.c_str(); }
  /// The length of the data, terminators within it included.
  size_t Length() const { return mText.size(); }

 private:
  std::string mText;
};

/// A counter within a range: mode 0 wraps, 2 clamps, any other leaves the value free.
class Iter {
 public:
  enum Mode : int { kWrap = 0, kClamp = 2, kFree = 1 };

  Iter() = default;
  explicit Iter(int maximum) : mMax(maximum) {}

  int SetRange(int minimum, int maximum) {
    mMin = minimum;
    mMax = maximum;
    return mValue;
  }
  Iter& operator=(int value);
  Iter& operator++();
  Iter& operator--();
  int SetMode(int mode) { return mMode = mode; }
  operator int() const { return mValue; }

 private:
  int mValue = 0;
  int mMin = 0;
  int mMax = 0;
  /// Two words that a counter carries, set to 1, which no operation reads.
  int mUnusedWords[2] = {1, 1};
  int mMode = kWrap;
};

}  // namespace kioska
