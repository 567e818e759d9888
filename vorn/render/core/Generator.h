#pragma once

#include <deque>
#include <list>

#include "vorn/render/core/View.h"

namespace Rnd {

class Cam;
class Mesh;
class MultiMesh;
class ParticleSys;
class TransAnim;
struct Particle;

/// Emits copies of one thing: a view, a mesh, the entries of a multimesh or the particles of a system. Each copy runs
/// once along the path, placed where the generator stood at its birth, with a random turn and size.
class Generator : public Composite<Transformable, Drawable, Animatable> {
 public:
  struct Instance {
    float frameOrg = 0;  ///< The frame for which the birth was due.
    Transform xfmMod;
    Vector3 scale = {1, 1, 1};
  };

  struct Range {
    float low, high;
  };

  /// For `SetPath`: the path's own first or last frame.
  static constexpr float kWholePath = -1;
  /// For `SetNextGenFrame`: the next update only starts the clock.
  static constexpr float kNotStarted = -9999999;

  RND_OBJECT_CLASS(Generator);

  explicit Generator(const ZuStr& name) : Object(name) {}
  ~Generator() override { NotifyDeleted(); }

  /// An `end` before `start` runs the path backwards.
  void SetPath(TransAnim* path, float start = kWholePath, float end = kWholePath);
  TransAnim* GetPath() const { return mPath; }
  float GetPathStartFrame() const { return mSettings.pathStartFrame; }
  float GetPathEndFrame() const { return mSettings.pathEndFrame; }

  /// Each of these four clears the other three.
  void SetMesh(Mesh* mesh) { SetSubject(nullptr, mesh, nullptr, nullptr); }
  void SetView(View* view) { SetSubject(view, nullptr, nullptr, nullptr); }
  void SetMultiMesh(MultiMesh* multiMesh) { SetSubject(nullptr, nullptr, multiMesh, nullptr); }
  void SetParticleSys(ParticleSys* system) { SetSubject(nullptr, nullptr, nullptr, system); }
  Mesh* GetMesh() const { return mMesh; }
  View* GetView() const { return mView; }
  MultiMesh* GetMultiMesh() const { return mMultiMesh; }
  ParticleSys* GetParticleSys() const { return mParticleSys; }
  /// Whether a view is drawn at each copy's age, or at the generator's frame.
  bool GetAnimateFromStart() const { return mSettings.animateFromStart; }
  void SetAnimateFromStart(bool fromStart) { mSettings.animateFromStart = fromStart; }

  /// A birth waits while the generator is behind this camera or too far from it, if those tests are on.
  Cam* GetBirthCam() const { return mBirthCam; }
  void SetBirthCam(Cam* cam);
  bool GetBirthFrontOnly() const { return mSettings.birthFrontOnly; }
  void SetBirthFrontOnly(bool on) { mSettings.birthFrontOnly = on; }
  bool GetBirthDistTest() const { return mBirthDistTest; }
  void SetBirthDistTest(bool on) { mBirthDistTest = on; }
  float GetBirthSquareDist() const { return mSettings.birthSquareDist; }
  void SetBirthSquareDist(float squared) { mSettings.birthSquareDist = squared; }

  /// The frames between two births. A negative `low` stops them.
  Range GetRateGen() const { return mSettings.rate; }
  void SetRateGen(float low, float high) { mSettings.rate = {low, high}; }
  Range GetScaleGen() const { return mSettings.scale; }
  void SetScaleGen(float low, float high) { mSettings.scale = {low, high}; }
  /// The largest turn about each axis, in degrees.
  const Vector3& GetPathVarMax() const { return mSettings.pathVarMax; }
  void SetPathVarMax(float x, float y, float z) { mSettings.pathVarMax = {x, y, z}; }
  void SetNextGenFrame(float frame) { mNextGenFrame = frame; }

  /// Newest first.
  const std::deque<Instance>& Instances() const { return mInstances; }
  int NumInstances() const { return static_cast<int>(mInstances.size()); }

  void UpdateFrame(float frame) override;
  bool DrawShowing() override;

 private:
  struct Settings {
    float pathStartFrame = 0;
    float pathEndFrame = 0;
    bool animateFromStart = true;
    bool birthFrontOnly = false;
    float birthSquareDist = 0;
    Range rate = {100, 100};
    Range scale = {1, 1};
    Vector3 pathVarMax;
  };

  void SetSubject(View* view, Mesh* mesh, MultiMesh* multiMesh, ParticleSys* system);
  /// The system's active particles pair with the instances, in order.
  void SyncParticles();
  void AddParticle();

  float Life() const { return std::abs(mSettings.pathEndFrame - mSettings.pathStartFrame); }
  void RemoveDead(float frame);
  bool MayGiveBirth() const;
  void GiveBirth();

  float Age(const Instance& instance) const { return FilteredFrame() - instance.frameOrg; }
  Transform Place(const Instance& instance) const;
  /// Each draws one copy; the last two move their cursor on.
  void DrawInstanceView(const Instance& instance);
  void DrawInstanceMesh(const Instance& instance);
  void DrawInstanceMultiMesh(const Instance& instance);
  void DrawInstanceParticle(const Instance& instance);

  void LoadBirthRules(Stream& in, int revision);

  std::deque<Instance> mInstances;
  Ref<TransAnim> mPath{this};
  Ref<Mesh> mMesh{this};
  Ref<View> mView{this};
  Ref<MultiMesh> mMultiMesh{this};
  Ref<ParticleSys> mParticleSys{this};
  Ref<Cam> mBirthCam{this};
  Settings mSettings;
  float mNextGenFrame = kNotStarted;
  bool mBirthDistTest = false;
  /// Walk the particles paired with the instances, or the multimesh's transforms, beside the instances.
  Particle* mParticleCursor = nullptr;
  std::list<Transform>::iterator mMultiMeshCursor;
  bool mInSubject = false;
};

}  // namespace Rnd
