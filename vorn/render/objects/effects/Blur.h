#pragma once

#include <deque>

#include "vorn/render/core/Drawable.h"

namespace Rnd {

class Mat;
class Mesh;
class Text;
class Transformable;

/// Draws a mesh or a text, and then fading copies of it where it stood at earlier draws.
/// Changing the source, the length or the rate empties the trail.
class Blur : public Drawable {
 public:
  RND_OBJECT_CLASS(Blur);

  explicit Blur(const ZuStr& name);
  ~Blur() override;

  bool DrawShowing() override;

  /// With both set, the text is drawn while the mesh's material fades.
  Mesh* GetMesh() const { return mMesh; }
  Text* GetText() const { return mText; }
  void SetMesh(Mesh* mesh);
  void SetText(Text* text);

  /// The number of copies, the draws from one to the next, and the share of the alpha with which they start.
  int Length() const { return mLength; }
  int Rate() const { return mRate; }
  float Falloff() const { return mFalloff; }
  void SetLength(int length);
  void SetRate(int rate);
  void SetFalloff(float falloff) { mFalloff = falloff; }

  void ClearTrail() { mTrail.clear(); }

 private:
  Mat* FadingMat() const;
  void DrawTrail(Drawable& source, Transformable& place, Mat& mat);

  Ref<Mesh> mMesh{this};
  Ref<Text> mText{this};
  int mLength = 0;
  int mRate = 1;
  float mFalloff = 1;
  std::deque<Transform> mTrail;  ///< Newest first.
  int mCountdown = 1;            ///< Draws until the next sample.
  bool mDrawing = false;
};

}  // namespace Rnd
