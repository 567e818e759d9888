#pragma once

#include "vorn/render/core/Drawable.h"

namespace Rnd {

class Light;

/// The lights, ambient colour and fog of a scene. Drawing it makes it current for everything drawn after it.
class Environ : public Drawable {
 public:
  RND_OBJECT_CLASS(Environ);

  enum class FogMode : int32_t { None, VertExp, VertExp2, VertLinear, PixelExp, PixelExp2, PixelLinear };

  struct Fog {
    float start = 0;
    float end = 1;
    float density = 1;
    Vector4 color{1, 1, 1, 1};
    FogMode mode = FogMode::None;
  };

  static constexpr int kCopyKeepLights = 0x01;

  explicit Environ(const ZuStr& name);
  ~Environ() override;

  /// The environment drawn last; null at the start and once that one is deleted.
  static Environ* Current();

  bool DrawShowing() override;

  /// A name in a file that was no light leaves a null entry.
  const RefVector<Light>& Lights() const { return mLights; }
  void AddLight(Light* light);
  void RemoveLight(Light* light);
  void ClearLights();

  const Vector4& Ambient() const { return mAmbient; }
  void SetAmbient(const Vector4& color) { mAmbient = color; }
  const Fog& GetFog() const { return mFog; }
  void SetFog(const Fog& fog) { mFog = fog; }
  const Vector4& FogColor() const { return mFog.color; }

 private:
  RefVector<Light> mLights{this};
  Vector4 mAmbient{0, 0, 0, 0};
  Fog mFog;
};

}  // namespace Rnd
