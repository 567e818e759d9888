#pragma once

#include <vector>

#include "vorn/render/core/Ref.h"

namespace Rnd {

class Tex;

/// How a surface is drawn: its blending, its lighting, and one pass for each texture stage.
/// Without lighting a surface has its vertices' colours, and the material's own colours play no part.
class Mat : public Object {
 public:
  RND_OBJECT_CLASS(Mat);

  enum class Blend : int32_t {
    Dest,
    Src,
    Add,
    Multiply,
    Multiply2,
    SrcAlpha,
    SrcAlphaAdd,
    SrcAdd,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    SrcAlphaOpaque,
    SrcAlphaCutout,
  };
  using Cull = CullMode;
  enum class TexGen : int32_t { Fixed, Sphere, Planar, OrthoCube, LocalCube };
  enum class TexWrap : int32_t { Clamp, Repeat, Mirror };

  /// The `MultiPass` with which later passes modulate; with any other they replace.
  static constexpr int kModulatePasses = 2;

  struct Stage {
    explicit Stage(Mat* owner) : tex(owner) {}
    Stage(Stage&&) = default;
    /// Keeps its own material as the holder of the texture.
    Stage& operator=(const Stage&) = default;

    Tex* GetTex() const { return tex; }
    void SetTex(Tex* texture);

    Blend blend = Blend::Multiply;  ///< The texture function of the first stage; the frame blend of a later one.
    int coordIndex = 0;
    TexGen genMode = TexGen::Fixed;
    Transform xfm;
    bool useXfm = false;
    TexWrap wrap = TexWrap::Repeat;
    Ref<Tex> tex;
  };

  /// Each `vert` switch takes that colour from the vertices in place of the material's.
  struct Lighting {
    bool enable = true;
    bool vertAmbient = false;
    bool vertDiffuse = false;
    bool vertSpecular = false;
    bool vertEmissive = false;
    bool vertAlpha = false;
    bool normalize = false;
  };

  explicit Mat(const ZuStr& name);
  ~Mat() override;

  std::vector<Stage>& Stages() { return mStages; }
  const std::vector<Stage>& Stages() const { return mStages; }
  /// A stage that the material lacks stops the program.
  Stage& GetStage(int index);
  Stage& AddStage();
  void RemoveStage(int index);
  /// Calls `StageChanged` for each stage; it ends every load and copy.
  virtual void SyncStages();
  virtual void StageChanged(int /*index*/) {}

  const Vector4& Ambient() const { return mAmbient; }
  const Vector4& Diffuse() const { return mDiffuse; }
  const Vector4& Emissive() const { return mEmissive; }
  const Vector4& Specular() const { return mSpecular; }
  float Alpha() const { return mDiffuse.w; }
  float Power() const { return mSpecular.w; }
  virtual void SetAmbient(const Vector4& color) { mAmbient = color; }
  /// Leaves the alpha alone.
  virtual void SetDiffuse(const Vector4& color) { mDiffuse = {color.x, color.y, color.z, mDiffuse.w}; }
  virtual void SetEmissive(const Vector4& color) { mEmissive = color; }
  virtual void SetAlpha(float alpha) { mDiffuse.w = alpha; }
  virtual void SetSpecular(const Vector4& color, float power) { mSpecular = {color.x, color.y, color.z, power}; }

  const Lighting& GetLighting() const { return mLighting; }
  virtual void SetLighting(const Lighting& lighting) { mLighting = lighting; }

  Blend GetBlend() const { return mBlend; }
  void SetBlend(Blend blend) { mBlend = blend; }
  Cull GetCull() const { return mCull; }
  void SetCull(Cull cull) { mCull = cull; }
  /// A copy takes neither of these two.
  int MultiPass() const { return mMultiPass; }
  void SetMultiPass(int multiPass) { mMultiPass = multiPass; }
  bool Flat() const { return mFlat; }
  void SetFlat(bool flat) { mFlat = flat; }

 private:
  std::vector<Stage> mStages;
  Blend mBlend = Blend::SrcAlpha;
  Vector4 mEmissive{0, 0, 0, 1};
  Vector4 mAmbient{1, 1, 1, 1};
  Vector4 mDiffuse{1, 1, 1, 1};
  Vector4 mSpecular{0, 0, 0, 1};
  Lighting mLighting;
  Cull mCull = Cull::CW;
  int mMultiPass = 0;
  bool mFlat = false;
};

}  // namespace Rnd
