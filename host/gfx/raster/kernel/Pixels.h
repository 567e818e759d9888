#pragma once

// The way of a pixel: depth test, texture, fog, alpha test, blend, dither, and into the buffers.

#include "host/gfx/raster/kernel/Texturing.h"

namespace host::gfx {
namespace {

/// A value that changes evenly over a primitive.
struct Gradient {
  float start = 0, perColumn = 0, perRow = 0;

  Floats At(Floats column, float row) const { return (start + perRow * row) + perColumn * column; }
};

/// All that varies over a primitive, measured from the point (x, y).
struct Gradients {
  float x = 0, y = 0;
  /// The colour, unless it is shaded.
  uint32_t colour = 0;
  bool shaded = false;
  /// Kept apart from its gradient, because a float does not hold every depth.
  int32_t baseDepth = 0;
  Gradient depth, red, green, blue, alpha, s, t, q, fog;
};

/// The pixels of a row from `left` up to `right`.
struct Span {
  int y, left, right;
};

inline Words ToChannel(Floats values) { return As<Words>(Truncate(values + 0.5f, 0, 255)); }

inline Colours VertexColours(const Gradients& g, Floats column, float row) {
  if (!g.shaded) return Colours::Of(Words{} + g.colour);
  return {As<Pairs>(ToChannel(g.red.At(column, row)) | ToChannel(g.blue.At(column, row)) << 16),
          As<Pairs>(ToChannel(g.green.At(column, row)) | ToChannel(g.alpha.At(column, row)) << 16)};
}

inline Ints Depths(const Gradients& g, Floats column, float row, uint32_t greatest) {
  constexpr float kLimit = 0x7FFF'FF80;
  const Words depth =
      As<Words>(Truncate(g.depth.At(column, row), -kLimit, kLimit)) + static_cast<uint32_t>(g.baseDepth);
  return Min(Max(As<Ints>(depth), Ints{}), Ints{} + static_cast<int32_t>(greatest & INT32_MAX));
}

inline Colours ApplyFog(const Colours& colours, uint32_t fogColour, Words clearness) {
  return Mix(Colours::Of(Words{} + fogColour), colours, Both(clearness + (clearness >> 7))).WithAlphaOf(colours);
}

inline Ints PassesAlphaTest(const DrawState& state, Ints alpha) {
  switch (state.alphaTest) {
    case AlphaTest::Never:
      return Ints{};
    case AlphaTest::Always:
      break;
    case AlphaTest::Less:
      return alpha < state.alphaReference;
    case AlphaTest::LessEqual:
      return alpha <= state.alphaReference;
    case AlphaTest::Equal:
      return alpha == state.alphaReference;
    case AlphaTest::GreaterEqual:
      return alpha >= state.alphaReference;
    case AlphaTest::Greater:
      return alpha > state.alphaReference;
    case AlphaTest::NotEqual:
      return alpha != state.alphaReference;
  }
  return ~Ints{};
}

/// Channels may leave the range of a byte, as signed numbers. Alpha is not blended.
inline Colours Blend(const DrawState& state, const Colours& source, const Colours& frame) {
  const Alpha& equation = state.equation;
  const Words factor = equation.c == BlendFactor::SourceAlpha  ? source.Alpha()
                       : equation.c == BlendFactor::FrameAlpha ? frame.Alpha()
                                                               : Words{} + static_cast<uint32_t>(equation.fix);
  const auto channels = [&](Pairs ofSource, Pairs ofFrame) {
    const auto pick = [&](BlendColour which) {
      return which == BlendColour::Source ? ofSource : which == BlendColour::Frame ? ofFrame : Pairs{};
    };
    const SignedPairs difference = As<SignedPairs>((pick(equation.a) - pick(equation.b)) << 7);
    const Pairs blended = As<Pairs>(MultiplyHigh(difference, As<SignedPairs>(Both(factor << 2)))) + pick(equation.d);
    if (!state.blendOnlyHighAlpha) return blended;
    return As<Pairs>(Merge(As<Words>(As<Ints>(source.Alpha()) > 127), As<Words>(blended), As<Words>(ofSource)));
  };
  return Colours{channels(source.rb, frame.rb), channels(source.ga, frame.ga)}.WithAlphaOf(source);
}

/// A row of the 4 x 4 matrix of signed 3-bit numbers, for eight aligned pixels.
inline Colours DitherRow(uint64_t matrix, int y) {
  const Words row = Words{} + static_cast<uint32_t>(matrix >> 16 * (y & 3));
  const Words offsets = As<Words>(As<Ints>(row << As<Words>(29 - 4 * (kLaneIndex & 3))) >> 29) & 0xFFFF;
  return {Both(offsets), As<Pairs>(offsets)};
}

inline Pairs ToByte(Pairs channels, bool clamp) {
  return clamp ? Saturate(As<Pairs>(Max(As<SignedPairs>(channels), SignedPairs{}))) : channels & 0xFF;
}

inline Words Widen(Words pixels) {
  return (pixels & 0x1F) << 3 | (pixels & 0x3E0) << 6 | (pixels & 0x7C00) << 9 | (pixels & 0x8000) << 16;
}
inline Words Narrow(Words colours) {
  return (colours >> 3 & 0x1F) | (colours >> 6 & 0x3E0) | (colours >> 9 & 0x7C00) | (colours >> 16 & 0x8000);
}

/// Eight aligned pixels of a frame or depth buffer.
class PixelGroup {
 public:
  PixelGroup(uint32_t* row, const Layout& layout, int x)
      : mWords(row + layout.ColumnWord(x)), mShift(layout.ColumnShift(x)) {}

  Words Read() const { return Load(mWords) >> mShift; }
  void Write(Words pixels, Words mask) const { Store(mWords, Merge(mask << mShift, pixels << mShift, Load(mWords))); }

 private:
  uint32_t* mWords;
  uint32_t mShift;
};

/// Draws spans in one state. What costs most is settled at compile time; the other choices are branches that go the
/// same way for a whole primitive.
template <Sampling kSampling, bool kNarrow, bool kBlend>
class SpanShader {
 public:
  [[gnu::flatten]] static void Draw(const DrawState& state, const Gradients& gradients, const Span* spans, int count,
                                    uint32_t* memory) {
    const SpanShader shader(state, gradients, memory);
    for (int i = 0; i < count; ++i) shader.DrawSpan(spans[i]);
  }

 private:
  static constexpr uint32_t kAlphaBits = kNarrow ? 0x8000 : 0xFF00'0000;

  SpanShader(const DrawState& state, const Gradients& gradients, uint32_t* memory)
      : mState(state), mGradients(gradients), mMemory(memory), mDepthMask(state.depth.PixelMask()) {
    const Words writable = Words{} + ~state.keptBits;
    mWritable = (kNarrow ? Narrow(writable) : writable) & state.frame.PixelMask();
  }

  void DrawSpan(const Span& span) const {
    uint32_t* const frameRow = mMemory + mState.frame.RowWord(span.y);
    uint32_t* const depthRow = mState.UsesDepth() ? mMemory + mState.depth.RowWord(span.y) : nullptr;
    const Colours dither = kNarrow && mState.dither ? DitherRow(mState.ditherMatrix, span.y) : Colours{};
    const float row = static_cast<float>(span.y) - mGradients.y;

    for (int x = span.left & -kLanes; x < span.right; x += kLanes) {
      const Ints xs = kLaneIndex + x;
      const Floats column = __builtin_convertvector(xs, Floats) - mGradients.x;
      Ints visible = (xs >= span.left) & (xs < span.right);

      Ints depth{};
      if (depthRow) {
        depth = Depths(mGradients, column, row, mDepthMask);
        visible &= PassesDepthTest(depth, PixelGroup(depthRow, mState.depth, x));
        if (!Any(visible)) continue;
      }

      const Colours colours = Shade(column, row);
      Words colourMask = As<Words>(visible) & mWritable, depthMask = As<Words>(visible) & mDepthMask;
      if (mState.alphaTest != AlphaTest::Always) TestAlpha(colours, colourMask, depthMask);

      if (mState.writesDepth) PixelGroup(depthRow, mState.depth, x).Write(As<Words>(depth), depthMask);
      Output(colours, dither, PixelGroup(frameRow, mState.frame, x), colourMask);
    }
  }

  Ints PassesDepthTest(Ints depth, const PixelGroup& buffer) const {
    if (mState.depthTest == DepthTest::Always) return ~Ints{};
    const Ints stored = As<Ints>(buffer.Read() & mDepthMask);
    return mState.depthTest == DepthTest::Greater ? depth > stored : depth >= stored;
  }

  Colours Shade(Floats column, float row) const {
    Colours colours = VertexColours(mGradients, column, row);
    if constexpr (kSampling != Sampling::None) {
      const Sampler& sampler = mState.sampler;
      const Floats w = sampler.perspective ? 1.0f / mGradients.q.At(column, row) : Floats{} + 1.0f;
      const Colours texel = Sample<kSampling>(sampler, mGradients.s.At(column, row), mGradients.t.At(column, row), w);
      colours = ApplyTexture(sampler, texel, colours);
    }
    return mState.fog ? ApplyFog(colours, mState.fogColour, ToChannel(mGradients.fog.At(column, row))) : colours;
  }

  void TestAlpha(const Colours& colours, Words& colourMask, Words& depthMask) const {
    const Words passed = As<Words>(PassesAlphaTest(mState, As<Ints>(colours.Alpha())));
    if (mState.alphaFail != AlphaFail::DepthOnly) depthMask &= passed;
    if (mState.alphaFail == AlphaFail::RgbOnly) {
      colourMask &= passed | ~kAlphaBits;
    } else if (mState.alphaFail != AlphaFail::ColourOnly) {
      colourMask &= passed;
    }
  }

  void Output(Colours colours, const Colours& dither, const PixelGroup& frame, Words mask) const {
    if constexpr (kBlend) {
      Words behind = kNarrow ? Widen(frame.Read()) : frame.Read();
      if (!kNarrow && mState.frame.Bits() == 24) behind = (behind & 0x00FF'FFFF) | 0x8000'0000;
      colours = Blend(mState, colours, Colours::Of(behind));
    }
    if constexpr (kNarrow) colours = {colours.rb + dither.rb, colours.ga + dither.ga};
    if constexpr (kBlend || kNarrow)
      colours = {ToByte(colours.rb, mState.clampColour), ToByte(colours.ga, mState.clampColour)};
    const Words packed = colours.Packed() | mState.forcedAlpha;
    frame.Write(kNarrow ? Narrow(packed) : packed, mask);
  }

  const DrawState& mState;
  const Gradients& mGradients;
  uint32_t* mMemory;
  uint32_t mDepthMask;
  Words mWritable;
};

using SpanFunction = void(const DrawState&, const Gradients&, const Span*, int, uint32_t*);

template <Sampling kSampling>
constexpr SpanFunction* kShaders[2][2] = {
    {SpanShader<kSampling, false, false>::Draw, SpanShader<kSampling, false, true>::Draw},
    {SpanShader<kSampling, true, false>::Draw, SpanShader<kSampling, true, true>::Draw},
};

inline SpanFunction* ShaderFor(const DrawState& state) {
  constexpr std::array kBySampling = {kShaders<Sampling::None>, kShaders<Sampling::Nearest>, kShaders<Sampling::Linear>,
                                      kShaders<Sampling::Mipmapped>};
  return kBySampling[static_cast<int>(SamplingOf(state.sampler))][state.frame.Bits() == 16][state.blend];
}

}  // namespace
}  // namespace host::gfx
