#pragma once

// The filters through which an animatable sees time. The three that have a `level` move it once for each `Apply`.

#include <cstdint>
#include <variant>

class Debug;

namespace Rnd {

class Stream;

struct ScaleOffset {
  float scale = 1;
  float offset = 0;

  float Apply(float frame) { return frame * scale + offset; }
  float Invert(float frame) const;
};

/// Wraps or clamps the frame into a range.
struct MinMaxLoop {
  float min = 0;
  float max = 0;
  bool loop = false;

  float Apply(float frame);
  float Invert(float frame) const { return frame; }
};

/// Follows the frame at a limited speed.
struct ZeroOrder {
  float level = 0;
  float maxDelta = 0;

  float Apply(float frame);
  float Invert(float frame) const;
};

/// Closes a fixed share of the gap to the frame.
struct FirstOrder {
  float level = 0;
  float ratio = 0;

  float Apply(float frame) { return level = (frame - level) * ratio + level; }
  float Invert(float frame) const;
};

/// Follows the frame on a damped spring. `vel` is not stored in files.
struct SecondOrder {
  float level = 0;
  float spring = 0;
  float damper = 0;
  float vel = 0;

  float Apply(float frame);
  float Invert(float) const { return level - vel; }
};

/// Any one of the five, as a value.
class FrameFilter {
 public:
  enum class Kind : int32_t { ScaleOffset, MinMaxLoop, ZeroOrder, FirstOrder, SecondOrder };
  using Variant = std::variant<ScaleOffset, MinMaxLoop, ZeroOrder, FirstOrder, SecondOrder>;

  FrameFilter(Variant filter = {}) : mFilter(filter) {}
  /// An unknown kind stops the program.
  static FrameFilter NewFilter(Kind kind);
  /// Empty for an unknown kind.
  static const char* NameOf(Kind kind);

  Kind Type() const { return static_cast<Kind>(mFilter.index()); }
  /// Null for a filter of another kind.
  template <class Filter>
  Filter* As() {
    return std::get_if<Filter>(&mFilter);
  }

  float Apply(float frame);
  /// Maps a filtered frame back towards an input frame.
  float Invert(float frame) const;

  friend Stream& operator<<(Stream& out, const FrameFilter& filter);
  friend Stream& operator>>(Stream& in, FrameFilter& filter);
  friend Debug& operator<<(Debug& out, const FrameFilter& filter);

 private:
  Variant mFilter;
};

}  // namespace Rnd
