#pragma once

#include "host/gfx/raster/Primitive.h"
#include "host/gfx/raster/kernel/Lanes.h"

namespace host::gfx {
namespace {

enum class Sampling { None, Nearest, Linear, Mipmapped };

inline Sampling SamplingOf(const Sampler& sampler) {
  if (!sampler.texture) return Sampling::None;
  if (sampler.lastLevel > 0) return Sampling::Mipmapped;
  return sampler.linear ? Sampling::Linear : Sampling::Nearest;
}

/// Texel coordinates are held with this many fraction bits.
constexpr int kTexelFraction = 8;
constexpr int kTexelOne = 1 << kTexelFraction;

inline Ints ToTexelUnits(Floats texels) {
  constexpr float kLimit = 1 << 30;
  // Rounded to the nearest unit, so that a coordinate that falls just short of a texel's edge still reaches it.
  const Floats units = texels * float{kTexelOne} + 0.5f;
  return Truncate(units, -kLimit, kLimit) + (units < 0.0f);
}

/// Each level's first texel, in the lanes of both chunks.
inline Ints LevelStarts(const Texture& texture) {
  const auto starts = As<IntChunk>(LoadChunk(texture.levelStart.data()));
  return {starts, starts};
}

/// A sampler as the span shaders read it: held by value, with the texture borrowed from the state.
struct TexelSource {
  explicit TexelSource(const Sampler& sampler)
      : texels(sampler.texture ? sampler.texture->texels.data() : nullptr),
        width(sampler.texture ? sampler.texture->width : 0),
        levelStart(sampler.texture ? LevelStarts(*sampler.texture) : Ints{}),
        u(sampler.u),
        v(sampler.v),
        lastLevel(sampler.lastLevel),
        levelScale(sampler.levelScale),
        linear(sampler.linear),
        perspective(sampler.perspective),
        fixedLevel(sampler.fixedLevel),
        hasAlpha(sampler.hasAlpha),
        function(sampler.function) {}

  const uint32_t* texels;
  int width;
  Ints levelStart;
  TexelRange u, v;
  int lastLevel;
  float levelScale;
  bool linear, perspective, fixedLevel, hasAlpha;
  TexFunction function;
};

/// One mip level. `Level` is int, or Ints when each pixel has its own.
template <class Level>
struct LevelReader {
  const TexelSource& source;
  Level level;
  Level start;

  Ints Fit(Ints texel, const TexelRange& range) const {
    return Min(Max(texel & (range.mask >> level), Ints{} + (range.min >> level)), Ints{} + (range.max >> level));
  }
  Ints Row(Ints v) const { return start + Fit(v, source.v) * Max(Level{} + (source.width >> level), Level{} + 1); }
  Colours Texels(Ints index) const { return Colours::Of(Gather(source.texels, index)); }

  Colours Nearest(Ints u, Ints v) const {
    return Texels(Row(v >> level >> kTexelFraction) + Fit(u >> level >> kTexelFraction, source.u));
  }

  Colours Linear(Ints u, Ints v) const {
    u = (u >> level) - kTexelOne / 2;
    v = (v >> level) - kTexelOne / 2;
    const Ints left = Fit(u >> kTexelFraction, source.u), right = Fit((u >> kTexelFraction) + 1, source.u);
    const Ints upper = Row(v >> kTexelFraction), lower = Row((v >> kTexelFraction) + 1);
    const Pairs across = Both(As<Words>(u & (kTexelOne - 1))), down = Both(As<Words>(v & (kTexelOne - 1)));
    Words upperLeft, upperRight, lowerLeft, lowerRight;
    if (Any(right != left + 1)) {
      // Some pixel's two columns are not neighbours in memory: the edge of a repeat or of a clamp.
      const uint32_t* texels = source.texels;
      upperLeft = Gather(texels, upper + left), upperRight = Gather(texels, upper + right);
      lowerLeft = Gather(texels, lower + left), lowerRight = Gather(texels, lower + right);
    } else {
      GatherPairs(source.texels, upper + left, upperLeft, upperRight);
      GatherPairs(source.texels, lower + left, lowerLeft, lowerRight);
    }
    return Mix(Mix(Colours::Of(upperLeft), Colours::Of(upperRight), across),
               Mix(Colours::Of(lowerLeft), Colours::Of(lowerRight), across), down);
  }
};

/// The texture at (s, t) * w.
template <Sampling kSampling>
inline Colours Sample(const TexelSource& source, Floats s, Floats t, Floats w) {
  const Ints u = ToTexelUnits(s * w), v = ToTexelUnits(t * w);
  if constexpr (kSampling == Sampling::Mipmapped) {
    const Floats scale = (source.fixedLevel ? Floats{} + 1.0f : w) * source.levelScale;
    const Ints exponent = (As<Ints>(scale) >> 23 & 0xFF) - 127;
    const Ints level = Min(Max(exponent, Ints{}), Ints{} + source.lastLevel);
    const LevelReader<Ints> reader{source, level, Choose(source.levelStart, level)};
    return source.linear ? reader.Linear(u, v) : reader.Nearest(u, v);
  } else {
    const LevelReader<int> reader{source, 0, 0};
    return kSampling == Sampling::Linear ? reader.Linear(u, v) : reader.Nearest(u, v);
  }
}

/// The highlight functions add the vertex alpha to the modulated colour, as white light.
inline Colours ApplyTexture(const TexelSource& source, const Colours& texel, const Colours& vertex) {
  Colours result = texel;
  if (source.function != TexFunction::Decal) {
    result = {Saturate(texel.rb * vertex.rb >> 7), Saturate(texel.ga * vertex.ga >> 7)};
  }
  if (source.function >= TexFunction::Highlight) {
    const Pairs light = Both(vertex.Alpha());
    const Colours alpha = source.function == TexFunction::Highlight ? Colours{{}, Saturate(texel.ga + light)} : texel;
    result = Colours{Saturate(result.rb + light), Saturate(result.ga + light)}.WithAlphaOf(alpha);
  }
  return source.hasAlpha ? result : result.WithAlphaOf(vertex);
}

}  // namespace
}  // namespace host::gfx
