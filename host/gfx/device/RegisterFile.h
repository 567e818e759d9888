#pragma once

#include <array>
#include <optional>

#include "host/gfx/raster/TextureCache.h"

namespace host::gfx {

/// The values of the drawing registers, and what they mean for the rasteriser.
class RegisterFile {
 public:
  /// As after a reset.
  RegisterFile();

  uint64_t& operator[](Reg reg) { return mValues[static_cast<size_t>(reg) % kRegisterCount]; }
  uint64_t operator[](Reg reg) const { return mValues[static_cast<size_t>(reg) % kRegisterCount]; }
  template <BitFields T>
  T Get(Reg reg, Context context = Context::First) const {
    return Unpack<T>((*this)[InContext(reg, context)]);
  }

  /// PRIM, or PRMODE where PRMODECONT says so.
  Prim Attributes() const { return Get<Prim>((*this)[Reg::PrModeCont] & 1 ? Reg::Prim : Reg::PrMode); }

  /// All but the sampler. Settings with which nothing can be drawn give an empty scissor rectangle.
  DrawState MakeDrawState() const;
  /// The whole texture; none when its format is unknown.
  std::optional<TextureSource> MakeTextureSource() const;
  Sampler MakeSampler(std::shared_ptr<const Texture> texture) const;

 private:
  int LastLevel(Context context) const;

  std::array<uint64_t, kRegisterCount> mValues{};
};

/// A side of a texture in texels, from its field of TEX0.
constexpr int TextureSize(int log2) { return 1 << std::min(log2, 10); }

}  // namespace host::gfx
