/*
 * Turns a material into register writes and a shared state, one pass at a time. Select applies the
 * blend, then the texture, then the texture coordinates, in that order, because each step reads
 * the pass number and the last also needs to know whether a texture was bound. The current
 * material pointer decides whether this work can be skipped, so whatever makes the registers or
 * colours stale has to clear it or raise the override flag.
 */
#include "vorn/render/backend/PsMat.h"

#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/PsTex.h"

namespace Rnd {
namespace {

using host::gfx::Reg;

constexpr uint64_t kFbaMask = 0x1;
constexpr uint64_t kAlphaMask = 0xFF;
constexpr uint64_t kAlphaAddMask = 0xFF000000FF;
constexpr uint64_t kAllBits = ~uint64_t{0};
// Covers bits 0 to 13, which leaves the depth test that PsMesh writes at bits 17 and 18 of the
// same register untouched.
constexpr uint64_t kTestMask = 0x3FFF;
constexpr uint64_t kAlphaTestMask = 0x1;
constexpr uint64_t kClampMask = 0xF;
constexpr uint64_t kClampBoth = 5;
constexpr uint64_t kRepeatBoth = 0;

/// The blend over the frame: (Cs - Cd) x As + Cd.
constexpr uint64_t kAlphaOver = 0x44;
/// Dither rows (3, 0, 3, 0), (2, 1, 2, 1), ... for blends that only add, and the signed one for the others.
constexpr uint64_t kPositiveDither = 0x1212303012120303;
constexpr uint64_t kSignedDither = 0x2435607135247160;
/// Alpha above 0 passes; a failing pixel writes depth only, or nothing.
constexpr uint64_t kAlphaTestDepthOnly = 0x200D;
constexpr uint64_t kAlphaTestDiscard = 0x000D;

enum TextureFunction : int { kModulate = 0, kDecal = 1, kHighlight = 2, kHighlight2 = 3 };

// Indexed by the numeric value of Mat::Blend, so the order must follow that enumeration.
constexpr int kTexFunc[PsMat::kBlendCount] = {kModulate, kDecal,     kHighlight2, kModulate, kModulate,
                                              kModulate, kHighlight, kModulate,   kModulate, kModulate,
                                              kModulate, kModulate,  kModulate};

struct BlendWrite {
  Mat::Blend blend;
  uint64_t value, mask;
};
// Add also writes the byte at bit 32, hence its wider mask. Src, Multiply, Multiply2 and SrcAdd
// have no entry, because ApplyBlend handles them before it searches here.
constexpr BlendWrite kBlendWrites[] = {
    {Mat::Blend::Dest, 0x4A, kAlphaMask},           {Mat::Blend::Add, 0x8000000068, kAlphaAddMask},
    {Mat::Blend::SrcAlpha, kAlphaOver, kAlphaMask}, {Mat::Blend::SrcAlphaCutout, kAlphaOver, kAlphaMask},
    {Mat::Blend::SrcAlphaAdd, 0x48, kAlphaMask},    {Mat::Blend::InvSrcAlpha, 0x01, kAlphaMask},
    {Mat::Blend::DestAlpha, 0x54, kAlphaMask},      {Mat::Blend::InvDestAlpha, 0x11, kAlphaMask},
    {Mat::Blend::SrcAlphaOpaque, 0x88, kAlphaMask},
};

// Pass 0 takes the blend of the material itself, not of its first stage; later passes take their
// stage's. A pass past the last stage falls back to the material's.
Mat::Blend PassBlend(const Mat& mat, int pass) {
  return pass == 0 || pass >= static_cast<int>(mat.Stages().size()) ? mat.GetBlend() : mat.Stages()[pass].blend;
}

void Set(Reg reg, uint64_t value, uint64_t mask) { Ps::Device().SetReg(reg, value, mask); }

}  // namespace

PsMat::State& PsMat::GetState() {
  static State state;
  return state;
}

PsMat::~PsMat() {
  // Without this, a new material created at the same address would pass for the one in place, and
  // Select would skip its setup.
  if (GetState().curMat == this) GetState().curMat = nullptr;
}

void PsMat::Init() {
  State& state = GetState();
  // Scales x by 0.5 and y by -0.5, then adds 0.5 to both, which maps -1..1 to 0..1 with y flipped:
  // (1, 1) becomes (1, 0).
  state.sphereMap = {{{{0.5f, 0, 0, 1}, {0, -0.5f, 0, 1}, {0, 0, 1, 1}, {0.5f, 0.5f, 0, 1}}}};
  state.curMat = nullptr;
  SetCreateHook<Mat, PsMat>();
}

int PsMat::TexFunc(int blend) { return blend >= 0 && blend < kBlendCount ? kTexFunc[blend] : kModulate; }

// Callers repeat the call until it returns false. With two stages, the first call applies pass 0
// and returns true, the second applies pass 1 and returns false, and a third starts again at 0.
// Selecting another material in between also restarts the count.
bool PsMat::Select(Mat& mat) {
  State& state = GetState();
  const int stages = static_cast<int>(mat.Stages().size());
  if (state.curMat == &mat && stages < 2) {
    if (state.blendOverridden) {
      // The last full selection left this one past the pass it applied, and ApplyBlend reads it.
      state.curPass = 0;
      ApplyBlend(mat);
      state.blendOverridden = false;
    }
    return false;
  }
  ++Ps::Device().FrameStats().mats;
  if (state.curMat != &mat || state.curPass >= stages) state.curPass = 0;
  state.flat = mat.Flat();
  ApplyBlend(mat);
  ApplyTexture(mat);
  ApplyTexGen(mat);
  state.curMat = &mat;
  return ++state.curPass < stages;
}

void PsMat::ApplyBlend(const Mat& mat) {
  State& state = GetState();
  const Blend mode = PassBlend(mat, state.curPass);
  Set(Reg::Fba_1, mode == Blend::Src ? 0 : 1, kFbaMask);
  if (mode == Blend::Src || mode == Blend::Multiply || mode == Blend::Multiply2 || mode == Blend::SrcAdd) {
    // Alpha_1 keeps its old value here, so this flag alone says that the pass does not blend.
    state.alphaBlend = false;
  } else {
    for (const BlendWrite& write : kBlendWrites) {
      if (write.blend != mode) continue;
      Set(Reg::Alpha_1, write.value, write.mask);
      state.alphaBlend = true;
    }
  }
  const bool positive = mode == Blend::Dest || mode == Blend::Add || mode == Blend::SrcAlphaAdd;
  Set(Reg::Dimx, positive ? kPositiveDither : kSignedDither, kAllBits);
  if (mode == Blend::SrcAlpha) {
    Set(Reg::Test_1, kAlphaTestDepthOnly, kTestMask);
  } else if (mode == Blend::SrcAlphaCutout) {
    Set(Reg::Test_1, kAlphaTestDiscard, kTestMask);
  } else {
    // Clears just the lowest bit, which both alpha test values above have set; the other bits may
    // stay, as those values rewrite them.
    Set(Reg::Test_1, 0, kAlphaTestMask);
  }
}

void PsMat::ApplyTexture(const Mat& mat) {
  State& state = GetState();
  const int pass = state.curPass;
  // Set ahead of the early returns, so a pass without a texture still follows the material's
  // lighting.
  state.lit = mat.GetLighting().enable;
  if (pass >= static_cast<int>(mat.Stages().size())) {
    state.textured = false;
    return;
  }
  const Stage& stage = mat.Stages()[pass];
  auto* tex = dynamic_cast<PsTex*>(stage.GetTex());
  if (!tex || stage.blend == Blend::Dest) {
    state.textured = false;
    return;
  }
  Blend function = stage.blend;
  // Later passes ignore their stage's blend when choosing the texture function; the material's
  // multi-pass mode decides it.
  if (pass > 0) function = mat.MultiPass() == kModulatePasses ? Blend::Multiply : Blend::Src;
  if (!tex->Select(TexFunc(static_cast<int>(function)))) {
    state.textured = false;
    return;
  }
  // With `lit` false, PsEnviron::SelectLight returns the unlit routine.
  if (function == Blend::Src) state.lit = false;
  state.textured = true;
  // Not updated on the early returns, so it has meaning only while `textured` is true.
  state.doubleColour = function == Blend::Multiply2;
  SetClamp(stage);
}

void PsMat::SetClamp(const Stage& stage) {
  Set(Reg::Clamp_1, stage.wrap == TexWrap::Clamp ? kClampBoth : kRepeatBoth, kClampMask);
}

void PsMat::ApplyTexGen(const Mat& mat) {
  State& state = GetState();
  if (!state.textured) {
    state.texMatrix = nullptr;
    return;
  }
  // The index needs no check, because ApplyTexture sets `textured` only when the pass has a stage.
  const Stage& stage = mat.Stages()[state.curPass];
  state.genMode = stage.genMode;
  if (stage.genMode == TexGen::Sphere) {
    state.texMatrix = &state.sphereMap;
    // Points into the material's stage, so it is good only as long as that stage stays where it
    // is.
    state.sphereXfm = stage.useXfm ? &stage.xfm : nullptr;
  } else if (stage.useXfm) {
    const Matrix3& m = stage.xfm.rot;
    const Vector3& t = stage.xfm.pos;
    // The transform turns and scales about the texture's centre, (0.5, 0.5). Doubling without a
    // move gives an offset of -0.5 * 2 + 0.5 = -0.5, so u = 0.5 stays at 0.5. An identity rotation
    // with t.x = 0.25 gives -0.25, which slides u back by a quarter.
    const float uOffset = (-t.x - 0.5f) * m.row0.x + (t.y - 0.5f) * -m.row1.x + 0.5f;
    const float vOffset = (-t.x - 0.5f) * -m.row0.y + (t.y - 0.5f) * m.row1.y + 0.5f;
    state.uvXfm = {
        {{{m.row0.x, -m.row0.y, 0, 1}, {-m.row1.x, m.row1.y, 0, 1}, {0, 0, 0, 1}, {uOffset, vOffset, 0, 1}}}};
    state.texMatrix = &state.uvXfm;
  } else {
    state.texMatrix = nullptr;
  }
}

void PsMat::Reset() {
  State& state = GetState();
  ++Ps::Device().FrameStats().mats;
  state.alphaBlend = true;
  state.textured = false;
  state.curMat = nullptr;
  state.flat = false;
  state.lit = false;
  state.blendOverridden = false;
  Set(Reg::Alpha_1, kAlphaOver, kAlphaMask);
  Set(Reg::Fba_1, 1, kFbaMask);
  Set(Reg::Dimx, kSignedDither, kAllBits);
}

void PsMat::ForceAlphaBlend(Mat& mat) {
  State& state = GetState();
  // A pass that already blends keeps its own blend, whichever it is.
  if (state.curMat == &mat && state.alphaBlend) return;
  ++Ps::Device().FrameStats().mats;
  Set(Reg::Alpha_1, kAlphaOver, kAlphaMask);
  // `curMat` stays as it is, so the short path of Select sees this flag and restores the
  // material's blend.
  state.blendOverridden = true;
}

// Clears the pointer even when another material is in place, which costs that one a full
// selection.
void PsMat::Forget() { GetState().curMat = nullptr; }

void PsMat::SetAmbient(const Vector4& color) {
  Mat::SetAmbient(color);
  Forget();
}
void PsMat::SetDiffuse(const Vector4& color) {
  Mat::SetDiffuse(color);
  Forget();
}
void PsMat::SetEmissive(const Vector4& color) {
  Mat::SetEmissive(color);
  Forget();
}
void PsMat::SetAlpha(float alpha) {
  Mat::SetAlpha(alpha);
  Forget();
}
void PsMat::SetSpecular(const Vector4& color, float power) {
  Mat::SetSpecular(color, power);
  Forget();
}

}  // namespace Rnd
