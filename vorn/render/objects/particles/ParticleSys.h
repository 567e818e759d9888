#pragma once

#include <vector>

#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"
#include "vorn/render/core/anim/Animatable.h"

namespace Rnd {

class Mat;

/// A record of a pool. Places are in world space, and rates are per frame.
struct Particle {
  Vector4 col;
  Vector4 colVel;
  Vector3 pos;
  Vector3 prevPos;
  Vector3 vel;
  Vector3 bubbleOffset;
  float bubbleSpeed = 0;
  float bubblePhase = 0;
  float size = 0;
  float deathFrame = 0;
  float birthFrame = 0;
  Particle* prev = nullptr;  ///< Null exactly when the record is free; the first active one points at itself.
  Particle* next = nullptr;
};

/// A cloud of points, streaks or sprites, which each change of its frame moves on and adds to. The back end draws it.
///
/// Particles come from a pool of fixed size, the system's own or another's, so none is ever allocated. Other code may
/// take and fill them by hand; its pointers last until the pool is rebuilt by a load, a copy or a change of size or
/// owner.
class ParticleSys : public Composite<Animatable, Transformable, Drawable> {
 public:
  RND_OBJECT_CLASS(ParticleSys);

  enum class Mode : int32_t { Point, Line, Sprite };

  /// Each new particle draws its values from these ranges; a `Vector2` is (low, high).
  struct Settings {
    Vector2 life{100, 100};
    Vector3 posLow, posHigh;
    Vector2 speed{1, 1};
    Vector2 pitch;  ///< Above the emitter's x-y plane.
    Vector2 yaw;    ///< From its y axis towards -x.
    Vector2 emitRate{10, 10};
    Vector2 size{1, 1};
    Vector4 startColorLow{1, 1, 1, 1}, startColorHigh{1, 1, 1, 1};
    Vector4 endColorLow{1, 1, 1, 1}, endColorHigh{1, 1, 1, 1};
    bool collide = false;  ///< Particles bounce off the plane's positive side.
    Plane collidePlane{0, 0, 1, 0};
    Vector3 force;
    Mode mode = Mode::Line;
    bool bubble = false;  ///< Particles wobble about their paths.
    Vector2 bubblePeriod{10, 10};
    Vector2 bubbleSize{1, 1};
    bool readZ = true;
  };

  static constexpr int kCopySharePool = 0x400;

  explicit ParticleSys(const ZuStr& name);
  ~ParticleSys() override;

  void StartAnim() override;
  /// The first call only notes the frame.
  void UpdateFrame(float frame) override;

  /// Puts a record, with whatever it held, at the head of the active list. Null when the pool is empty.
  Particle* AllocParticle();
  /// Draws a start colour and a size.
  void InitParticle(Particle* particle) const;
  /// Returns the active particle that followed it.
  Particle* FreeParticle(Particle* particle);
  void FreeAllParticles();
  Particle* FirstParticle() const { return mActiveHead; }
  int NumActiveParticles() const;

  /// The size of the pool in use. Setting it drops the particles of every system that draws from that pool.
  int NumParticles() const { return static_cast<int>(ParticlesOwner()->mParticles.size()); }
  void SetNumParticles(int count);
  ParticleSys* ParticlesOwner() const { return mParticlesOwner; }
  void SetParticlesOwner(ParticleSys* owner);

  Mat* GetMat() const { return mMat; }
  void SetMat(Mat* mat);
  /// How many earlier positions a particle keeps: 0 or 1. A copy does not take it.
  int LineLength() const { return mLineLength; }
  void SetLineLength(int length);

  Settings& GetSettings() { return mSettings; }
  const Settings& GetSettings() const { return mSettings; }
  void SetLife(float low, float high) { mSettings.life = {low, high}; }
  void SetSpeed(float low, float high) { mSettings.speed = {low, high}; }
  void SetPitch(float low, float high) { mSettings.pitch = {low, high}; }
  void SetYaw(float low, float high) { mSettings.yaw = {low, high}; }
  void SetEmitRate(float low, float high) { mSettings.emitRate = {low, high}; }
  void SetSize(float low, float high) { mSettings.size = {low, high}; }
  void SetBubblePeriod(float low, float high) { mSettings.bubblePeriod = {low, high}; }
  void SetBubbleSize(float low, float high) { mSettings.bubbleSize = {low, high}; }
  void SetPos(const Vector3& low, const Vector3& high);
  void SetStartColor(const Vector4& low, const Vector4& high);
  void SetEndColor(const Vector4& low, const Vector4& high);
  void SetCollide(bool collide) { mSettings.collide = collide; }
  void SetCollidePlane(const Plane& plane) { mSettings.collidePlane = plane; }
  void SetForce(const Vector3& force) { mSettings.force = force; }
  void SetMode(Mode mode) { mSettings.mode = mode; }
  void SetBubble(bool bubble) { mSettings.bubble = bubble; }
  void SetReadZ(bool read) { mSettings.readZ = read; }

 private:
  static constexpr float kNoFrame = -9999999.0f;

  /// Gives back this system's particles and starts afresh with `owner`'s pool, or, as its own owner, with its records
  /// resized to `count` or replaced by a copy of `records`. Every record of a new pool is free.
  void UsePool(ParticleSys* owner, size_t count, const std::vector<Particle>* records = nullptr);
  void LoadEmitter(Stream& in, int revision);

  void UpdateParticles(float step);
  void MoveParticle(Particle& particle, float step) const;
  void EmitParticles(float step);
  void Launch(Particle& particle) const;
  void StartBubbling(Particle& particle) const;

  Settings mSettings;
  Ref<Mat> mMat{this};
  int mLineLength = 1;
  float mLastFrame = kNoFrame;
  float mEmitCount = 0;  ///< Particles owed, with the fraction.
  Particle* mActiveHead = nullptr;

  OwnerRef<ParticleSys> mParticlesOwner{this};
  std::vector<Particle> mParticles;
  Particle* mFreeHead = nullptr;
};

}  // namespace Rnd
