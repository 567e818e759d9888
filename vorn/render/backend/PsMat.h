#pragma once

// The material as the console draws it. Selecting a pass writes the frame blend, dither and alpha test, binds the
// stage's texture, and publishes the material state that the camera, mesh, particles and environment read while they
// build a draw. Selecting the material already in place costs nothing when it has fewer than two stages.

#include "host/gfx/VectorMath.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {

class PsMat : public Mat {
 public:
  /// One set for the program, describing the pass selected last.
  struct State {
    const Mat* curMat = nullptr;  ///< whose pass is in place; null when none
    int curPass = 0;              ///< that the next selection of `curMat` applies
    TexGen genMode = TexGen::Fixed;
    bool flat = false;
    bool textured = false;
    bool alphaBlend = true;     ///< the pass blends with the frame
    bool doubleColour = false;  ///< the texture modulates at double brightness
    bool lit = false;
    bool blendOverridden = false;                  ///< `ForceAlphaBlend` has changed the frame blend under `curMat`
    const host::gfx::Matrix* texMatrix = nullptr;  ///< rows 0, 1 and 3 give the texture coordinates
    const Transform* sphereXfm = nullptr;
    host::gfx::Matrix sphereMap;
    host::gfx::Matrix uvXfm;
  };

  static constexpr int kBlendCount = 13;

  explicit PsMat(const ZuStr& name) : Mat(name) {}
  ~PsMat() override;

  static State& GetState();

  /// Points the creation of materials at this class.
  static void Init();
  /// Applies the material's next pass; true while another pass follows.
  static bool Select(Mat& mat);
  /// The state for drawing without a material, also put in place at the start of every frame.
  static void Reset();
  /// Ordinary alpha blending for one draw with this material.
  static void ForceAlphaBlend(Mat& mat);
  static void SetClamp(const Stage& stage);
  /// The texture function of a blend; modulation for a value outside the table.
  static int TexFunc(int blend);

  // The colours are also state: changing them makes the next selection take the full path.
  void SetAmbient(const Vector4& color) override;
  void SetDiffuse(const Vector4& color) override;
  void SetEmissive(const Vector4& color) override;
  void SetAlpha(float alpha) override;
  void SetSpecular(const Vector4& color, float power) override;

 private:
  static void ApplyBlend(const Mat& mat);
  static void ApplyTexture(const Mat& mat);
  static void ApplyTexGen(const Mat& mat);
  void Forget();
};

}  // namespace Rnd
