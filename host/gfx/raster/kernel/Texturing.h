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

/// One mip level. `Level` is int, or Ints when each pixel has its own.
template <class Level>
struct LevelReader {
  const Sampler& sampler;
  Level level;
  Level start;

  Ints Fit(Ints texel, const TexelRange& range) const {
    return Min(Max(texel & (range.mask >> level), Ints{} + (range.min >> level)), Ints{} + (range.max >> level));
  }
  Ints Row(Ints v) const {
    return start + Fit(v, sampler.v) * Max(Level{} + (sampler.texture->width >> level), Level{} + 1);
  }
  Colours Texels(Ints index) const { return Colours::Of(Gather(sampler.texture->texels.data(), index)); }

  Colours Nearest(Ints u, Ints v) const {
    return Texels(Row(v >> level >> kTexelFraction) + Fit(u >> level >> kTexelFraction, sampler.u));
  }

  Colours Linear(Ints u, Ints v) const {
    u = (u >> level) - kTexelOne / 2;
    v = (v >> level) - kTexelOne / 2;
    const Ints left = Fit(u >> kTexelFraction, sampler.u), right = Fit((u >> kTexelFraction) + 1, sampler.u);
    const Ints upper = Row(v >> kTexelFraction), lower = Row((v >> kTexelFraction) + 1);
    const Pairs across = Both(As<Words>(u & (kTexelOne - 1))), down = Both(As<Words>(v & (kTexelOne - 1)));
    return Mix(Mix(Texels(upper + left), Texels(upper + right), across),
               Mix(Texels(lower + left), Texels(lower + right), across), down);
  }
};

/// The texture at (s, t) * w.
template <Sampling kSampling>
inline Colours Sample(const Sampler& sampler, Floats s, Floats t, Floats w) {
  const Ints u = ToTexelUnits(s * w), v = ToTexelUnits(t * w);
  if constexpr (kSampling == Sampling::Mipmapped) {
    const Floats scale = (sampler.fixedLevel ? Floats{} + 1.0f : w) * sampler.levelScale;
    const Ints exponent = (As<Ints>(scale) >> 23 & 0xFF) - 127;
    const Ints level = Min(Max(exponent, Ints{}), Ints{} + sampler.lastLevel);
    const LevelReader<Ints> reader{sampler, level,
                                   __builtin_shuffle(As<Ints>(Load(sampler.texture->levelStart.data())), level)};
    return sampler.linear ? reader.Linear(u, v) : reader.Nearest(u, v);
  } else {
    const LevelReader<int> reader{sampler, 0, 0};
    return kSampling == Sampling::Linear ? reader.Linear(u, v) : reader.Nearest(u, v);
  }
}

/// The highlight functions add the vertex alpha to the modulated colour, as white light.
inline Colours ApplyTexture(const Sampler& sampler, const Colours& texel, const Colours& vertex) {
  Colours result = texel;
  if (sampler.function != TexFunction::Decal) {
    result = {Saturate(texel.rb * vertex.rb >> 7), Saturate(texel.ga * vertex.ga >> 7)};
  }
  if (sampler.function >= TexFunction::Highlight) {
    const Pairs light = Both(vertex.Alpha());
    const Colours alpha = sampler.function == TexFunction::Highlight ? Colours{{}, Saturate(texel.ga + light)} : texel;
    result = Colours{Saturate(result.rb + light), Saturate(result.ga + light)}.WithAlphaOf(alpha);
  }
  return sampler.hasAlpha ? result : result.WithAlphaOf(vertex);
}

}  // namespace
}  // namespace host::gfx
