#pragma once

#include <vector>

#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/core/anim/SharedKeys.h"
#include "vorn/render/objects/Keys.h"

namespace Rnd {

class Mat;
class Tex;

/// Animates a material's colours and alpha, and the texture and texture transform of each of its stages.
class MatAnim : public Animatable {
 public:
  RND_OBJECT_CLASS(MatAnim);

  /// A texture holds up to and including the frame of the next key.
  using TexKey = Key<Ref<Tex>>;

  /// The keys of the material's stage of the same index.
  struct Stage {
    explicit Stage(MatAnim* owner) : matAnim(owner) {}

    /// These keep the texture keys in the order of their frames.
    void AddTexKey(Tex* tex, float frame);
    void RemoveTexKey(int index);
    void SetTexKeyFrame(int index, float frame);

    Keys<Vector3> transKeys;
    Keys<Vector3> scaleKeys;  ///< Without rotation keys, each update scales the last one's result again.
    Keys<Vector3> rotKeys;    ///< Euler angles.
    std::vector<TexKey> texKeys;
    MatAnim* matAnim;
  };

  static constexpr int kCopyShareKeys = 0x04;

  explicit MatAnim(const ZuStr& name);
  ~MatAnim() override;

  float EndFrame() const override;
  void UpdateFrame(float frame) override;

  Mat* GetMat() const { return mMat; }
  void SetMat(Mat* mat);

  /// Whose keys are played and edited. Another owner empties this animation's own.
  MatAnim* KeysOwner() const { return mKeys.Owner(); }
  void SetKeysOwner(MatAnim* owner) { mKeys.SetOwner(owner); }

  std::vector<Stage>& Stages() { return mKeys.Played().stages; }
  void SetNumStages(int count);
  Keys<Vector4>& DiffuseKeys() { return mKeys.Played().colors.diffuse; }
  Keys<Vector4>& AmbientKeys() { return mKeys.Played().colors.ambient; }
  Keys<Vector4>& EmissiveKeys() { return mKeys.Played().colors.emissive; }
  Keys<Vector4>& SpecularKeys() { return mKeys.Played().colors.specular; }
  Keys<float>& AlphaKeys() { return mKeys.Played().colors.alpha; }

 private:
  struct ColorLists {
    Keys<Vector4> diffuse, ambient, emissive, specular;
    Keys<float> alpha;
  };

  struct KeyLists {
    /// Copies the lists of another animation, whose texture keys it makes its holder's own.
    void Adopt(const KeyLists& source, MatAnim* holder);

    std::vector<Stage> stages;
    ColorLists colors;
  };

  Ref<Mat> mMat{this};
  SharedKeys<MatAnim, KeyLists> mKeys{this, &MatAnim::mKeys};
};

}  // namespace Rnd
