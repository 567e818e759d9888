#pragma once

#include "vorn/render/core/Ref.h"

namespace Rnd {

class Font;
class Mat;
class Mesh;
class Text;

/// Gives a mesh and a text the material and the font of its state. It draws nothing itself.
/// A state outside a table has an empty entry that cannot be set. A copy has neither mesh nor text.
class Button : public Object {
 public:
  /// The states that the menus use.
  enum State { kPlain, kHighlighted, kMarked, kDisabled, kNumStates };

  RND_OBJECT_CLASS(Button);

  explicit Button(const ZuStr& name) : Object(name) {}
  ~Button() override { NotifyDeleted(); }

  int GetState() const { return mState; }
  /// The current state applies nothing, also straight after a load.
  void SetState(int state);
  void SetShowing(bool showing);

  Mesh* GetMesh() const { return mMesh; }
  void SetMesh(Mesh* mesh);
  Text* GetText() const { return mText; }
  void SetText(Text* text);
  Mat* GetStateMat(int state) const { return mMats.At(state); }
  void SetStateMat(int state, Mat* mat);
  Font* GetStateFont(int state) const { return mFonts.At(state); }
  void SetStateFont(int state, Font* font);

 private:
  void ApplyMat();
  void ApplyFont();

  int32_t mState = kPlain;
  Ref<Mesh> mMesh{this};
  Ref<Text> mText{this};
  RefVector<Mat> mMats{this, kNumStates};
  RefVector<Font> mFonts{this, kNumStates};
};

}  // namespace Rnd
