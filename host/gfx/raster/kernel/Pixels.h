#pragma once

// The way of a pixel: depth test, texture, fog, alpha test, blend, dither, and into the buffers.

#include "host/gfx/raster/kernel/Texturing.h"

namespace host::gfx {
namespace {

/// A value that changes evenly over a primitive.
struct Gradient {
  float start = 0, perColumn = 0, perRow = 0;

  /// Where a row meets column 0; from there it gains perColumn with each column.
  float InRow(float row) const { return start + perRow * row; }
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

/// The most spans that a shader is given at once.
constexpr int kMaxSpans = 32;

/// What a span shader reads of its state for each group of pixels. It is held by value, because the compiler must
/// assume that every store to video memory might change what it reaches through a pointer, and read that again.
struct PixelSettings {
  explicit PixelSettings(const DrawState& state)
      : frame(state.frame),
        depth(state.depth),
        sampler(state.sampler),
        equation(state.equation),
        ditherMatrix(state.ditherMatrix),
        fogColour(state.fogColour),
        forcedAlpha(state.forcedAlpha),
        alphaReference(state.alphaReference),
        alphaTest(state.alphaTest),
        alphaFail(state.alphaFail),
        depthTest(state.depthTest),
        usesDepth(state.UsesDepth()),
        writesDepth(state.writesDepth),
        fog(state.fog),
        blendOnlyHighAlpha(state.blendOnlyHighAlpha),
        dither(state.dither),
        clampColour(state.clampColour) {}

  Layout frame, depth;
  TexelSource sampler;
  Alpha equation;
  uint64_t ditherMatrix;
  uint32_t fogColour, forcedAlpha;
  int alphaReference;
  AlphaTest alphaTest;
  AlphaFail alphaFail;
  DepthTest depthTest;
  bool usesDepth, writesDepth, fog, blendOnlyHighAlpha, dither, clampColour;
};

inline Words ToChannel(const Floats& values) { return As<Words>(Truncate(values + 0.5f, 0, 255)); }

inline Colours ApplyFog(const Colours& colours, uint32_t fogColour, Words clearness) {
  return Mix(Colours::Of(Words{} + fogColour), colours, Both(clearness + (clearness >> 7))).WithAlphaOf(colours);
}

inline Ints PassesAlphaTest(const PixelSettings& state, Ints alpha) {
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
inline Colours Blend(const PixelSettings& state, const Colours& source, const Colours& frame) {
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

/// Rows of the 4 x 4 matrix of signed 3-bit numbers, for the chunks of rows `first` and `second`.
inline Colours DitherRows(uint64_t matrix, int first, int second) {
  const Words rows(static_cast<uint32_t>(matrix >> 16 * (first & 3)),
                   static_cast<uint32_t>(matrix >> 16 * (second & 3)));
  const Words offsets = As<Words>(As<Ints>(rows << As<Words>(29 - 4 * (kLaneIndex & 3))) >> 29) & 0xFFFF;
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

/// A row's pixels from `left` up to `right`, and what drawing them begins with.
struct Row {
  int y, left, right;
  uint32_t* frame;
  uint32_t* depth;
  /// The gradients where the row meets column 0.
  float depthAt, redAt, greenAt, blueAt, alphaAt, sAt, tAt, qAt, fogAt;
};

/// Eight aligned pixels of a row.
struct Chunk {
  const Row* row;
  int x;
};

/// Two chunks of a frame or depth buffer.
class PixelGroup {
 public:
  PixelGroup(const Layout& layout, uint32_t* firstRow, int firstX, uint32_t* secondRow, int secondX)
      : mFirst(firstRow + layout.ColumnWord(firstX)),
        mSecond(secondRow + layout.ColumnWord(secondX)),
        mShift(layout.ColumnShift(firstX), layout.ColumnShift(secondX)) {}

  Words Read() const { return Words(LoadChunk(mFirst), LoadChunk(mSecond)) >> mShift; }
  void Write(const Words& pixels, const Words& mask) const {
    const Words bits = pixels << mShift, chosen = mask << mShift;
    // The second chunk may lie in the first one's words, so they are read again once the first is stored.
    StoreChunk(mFirst, Merge(chosen.first, bits.first, LoadChunk(mFirst)));
    StoreChunk(mSecond, Merge(chosen.second, bits.second, LoadChunk(mSecond)));
  }

 private:
  uint32_t* mFirst;
  uint32_t* mSecond;
  Words mShift;
};

/// Draws spans in one state, two chunks at a time. What costs most is settled at compile time; the other choices are
/// branches that go the same way for a whole primitive.
template <Sampling kSampling, bool kNarrow, bool kBlend>
class SpanShader {
 public:
  [[gnu::flatten]] static void Draw(const DrawState& state, const Gradients& gradients, const Span* spans, int count,
                                    uint32_t* memory) {
    const SpanShader shader(state, gradients, memory);
    Row rows[kMaxSpans];
    for (int i = 0; i < count; ++i) rows[i] = shader.RowOf(spans[i]);
    shader.DrawRows(rows, count);
  }

 private:
  static constexpr uint32_t kAlphaBits = kNarrow ? 0x8000 : 0xFF00'0000;

  SpanShader(const DrawState& state, const Gradients& gradients, uint32_t* memory)
      : mState(state),
        mGradients(gradients),
        mMemory(memory),
        mDepthMask(state.depth.PixelMask()),
        mFrameBits(state.frame.Bits()),
        mPaired(!state.UsesDepth() || !state.frame.SharesWordsWith(state.depth, state.scissor.bottom)) {
    const Words writable = Words{} + ~state.keptBits;
    mWritable = (kNarrow ? Narrow(writable) : writable) & state.frame.PixelMask();
  }

  Row RowOf(const Span& span) const {
    const Gradients& g = mGradients;
    const float row = static_cast<float>(span.y) - g.y;
    return {span.y,
            span.left,
            span.right,
            mMemory + mState.frame.RowWord(span.y),
            mState.usesDepth ? mMemory + mState.depth.RowWord(span.y) : nullptr,
            g.depth.InRow(row),
            g.red.InRow(row),
            g.green.InRow(row),
            g.blue.InRow(row),
            g.alpha.InRow(row),
            g.s.InRow(row),
            g.t.InRow(row),
            g.q.InRow(row),
            g.fog.InRow(row)};
  }

  // Where a frame and its depth buffer share words, a pixel must be done before the next one reads them, and so the
  // chunks go one at a time; the second of each pair is then an empty copy of the first.
  void DrawRows(const Row* rows, int count) const {
    const Row* row = rows;
    const Row* const end = rows + count;
    int x = row->left & -kChunk;
    const auto next = [&](Chunk& chunk) {
      for (; row != end; x = ++row == end ? 0 : row->left & -kChunk) {
        if (x >= row->right) continue;
        chunk = {row, x};
        x += kChunk;
        return true;
      }
      return false;
    };
    Chunk first, second;
    while (next(first)) {
      if (!mPaired || !next(second)) second = {nullptr, first.x};
      DrawChunks(first, second);
    }
  }

  /// The value of a gradient in both chunks.
  static Floats Value(const Gradient& gradient, float firstAt, float secondAt, const Floats& column) {
    return Floats(firstAt, secondAt) + gradient.perColumn * column;
  }

  void DrawChunks(const Chunk& first, const Chunk& second) const {
    const Row& a = *first.row;
    const Row& b = second.row ? *second.row : a;
    const Ints xs = kLaneIndex + Ints(first.x, second.x);
    const Floats column = Convert<Floats>(xs) - mGradients.x;
    Ints visible = (xs >= Ints(a.left, b.left)) & (xs < Ints(a.right, second.row ? b.right : 0));

    Ints depth;
    if (a.depth) {
      const PixelGroup buffer(mState.depth, a.depth, first.x, b.depth, second.x);
      depth = Depths(Value(mGradients.depth, a.depthAt, b.depthAt, column));
      visible &= PassesDepthTest(depth, buffer);
      if (!Any(visible)) return;
    }

    const Colours colours = Shade(a, b, column);
    Words colourMask = As<Words>(visible) & mWritable, depthMask = As<Words>(visible) & mDepthMask;
    if (mState.alphaTest != AlphaTest::Always) TestAlpha(colours, colourMask, depthMask);

    if (mState.writesDepth) {
      PixelGroup(mState.depth, a.depth, first.x, b.depth, second.x).Write(As<Words>(depth), depthMask);
    }
    const Colours dither = kNarrow && mState.dither ? DitherRows(mState.ditherMatrix, a.y, b.y) : Colours{};
    Output(colours, dither, PixelGroup(mState.frame, a.frame, first.x, b.frame, second.x), colourMask);
  }

  Ints Depths(const Floats& values) const {
    constexpr float kLimit = 0x7FFF'FF80;
    const Words depth = As<Words>(Truncate(values, -kLimit, kLimit)) + static_cast<uint32_t>(mGradients.baseDepth);
    return Min(Max(As<Ints>(depth), Ints{}), Ints{} + static_cast<int32_t>(mDepthMask & INT32_MAX));
  }

  Ints PassesDepthTest(const Ints& depth, const PixelGroup& buffer) const {
    if (mState.depthTest == DepthTest::Always) return ~Ints{};
    const Ints stored = As<Ints>(buffer.Read() & mDepthMask);
    return mState.depthTest == DepthTest::Greater ? depth > stored : depth >= stored;
  }

  Colours VertexColours(const Row& a, const Row& b, const Floats& column) const {
    const Gradients& g = mGradients;
    if (!g.shaded) return Colours::Of(Words{} + g.colour);
    return {As<Pairs>(ToChannel(Value(g.red, a.redAt, b.redAt, column)) |
                      ToChannel(Value(g.blue, a.blueAt, b.blueAt, column)) << 16),
            As<Pairs>(ToChannel(Value(g.green, a.greenAt, b.greenAt, column)) |
                      ToChannel(Value(g.alpha, a.alphaAt, b.alphaAt, column)) << 16)};
  }

  Colours Shade(const Row& a, const Row& b, const Floats& column) const {
    Colours colours = VertexColours(a, b, column);
    if constexpr (kSampling != Sampling::None) {
      const TexelSource& sampler = mState.sampler;
      const Floats w = sampler.perspective ? 1.0f / Value(mGradients.q, a.qAt, b.qAt, column) : Floats{} + 1.0f;
      const Colours texel = Sample<kSampling>(sampler, Value(mGradients.s, a.sAt, b.sAt, column),
                                              Value(mGradients.t, a.tAt, b.tAt, column), w);
      colours = ApplyTexture(sampler, texel, colours);
    }
    if (!mState.fog) return colours;
    return ApplyFog(colours, mState.fogColour, ToChannel(Value(mGradients.fog, a.fogAt, b.fogAt, column)));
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

  void Output(Colours colours, const Colours& dither, const PixelGroup& frame, const Words& mask) const {
    if constexpr (kBlend) {
      Words behind = kNarrow ? Widen(frame.Read()) : frame.Read();
      if (!kNarrow && mFrameBits == 24) behind = (behind & 0x00FF'FFFF) | 0x8000'0000;
      colours = Blend(mState, colours, Colours::Of(behind));
    }
    if constexpr (kNarrow) colours = {colours.rb + dither.rb, colours.ga + dither.ga};
    if constexpr (kBlend || kNarrow)
      colours = {ToByte(colours.rb, mState.clampColour), ToByte(colours.ga, mState.clampColour)};
    const Words packed = colours.Packed() | mState.forcedAlpha;
    frame.Write(kNarrow ? Narrow(packed) : packed, mask);
  }

  const PixelSettings mState;
  const Gradients mGradients;
  uint32_t* const mMemory;
  const uint32_t mDepthMask;
  const int mFrameBits;
  const bool mPaired;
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
