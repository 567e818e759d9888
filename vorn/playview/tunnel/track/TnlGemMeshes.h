#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "vorn/render/core/math/Transform.h"

namespace Rnd {
class Drawable;
class MultiMesh;
class ParticleSys;
struct Particle;
}  // namespace Rnd

/// One level of detail of a mesh gem kind.
struct TnlMeshSet {
  Rnd::MultiMesh* mMultiMesh = nullptr;
  float mStart = 0;  ///< ticks ahead of now from which this level is used
  TnlMeshSet* mNext = nullptr;
  float mCost = 0;  ///< faces of one gem
};

/// A particle gem kind; a kind whose system is missing has no system and places nothing.
struct TnlParticleSet {
  Rnd::ParticleSys* mSystem = nullptr;
  float mCost = 2;
};

/// One gem on the tunnel: a transform in its level's multimesh, or a particle of its kind's system, once placed.
struct TnlGem {
  TnlGem(int kind, int track, int colour, bool flash, float tick, float lane, float start);

  enum class Flash : int8_t { None = 0, Pending = 1, Done = 2 };

  uint8_t mKind;
  int8_t mTrack;
  Flash mFlash;
  uint8_t mColour;  ///< of particle gems: 1 green, 2 red, 3 yellow, 4 purple, any other white
  float mTick;
  float mLane;
  float mStart;  ///< placed once now has passed this tick
  float mExpire = 1.0e9f;
  TnlMeshSet* mSet = nullptr;
  TnlParticleSet* mPSet = nullptr;
  std::list<Transform>::iterator mInstance;
  Rnd::Particle* mParticle = nullptr;

  /// Gives the transform or the particle back; the record stays.
  void Unplace();
};

/// Draws every gem of the tunnel through a few multimeshes and particle systems of the level's render files.
///
/// Gems are kept in tick order. Each update places the due gems from the near end outwards until the frame's face
/// budget is spent (the budget is tested before each gem, so the last one may exceed it), moves them to finer levels
/// as they come nearer, flashes those that ask for it as they reach the now line, and drops them 240 ticks after it.
/// Kinds 0 to 63 are the first levels of mesh kinds; 64 and above are particle kinds.
class TnlGemMeshes {
 public:
  static constexpr int kParticleKind = 64;
  static constexpr float kKeepBehind = 240;

  using FlashAt = std::function<void(const Vector3& position)>;

  TnlGemMeshes(FlashAt flash, float budget);
  TnlGemMeshes(const TnlGemMeshes&) = delete;
  TnlGemMeshes& operator=(const TnlGemMeshes&) = delete;
  ~TnlGemMeshes();

  /// The chain "<name>0.mm", "<name>1.mm", ... from far to near. `offset` moves each level's threshold, `factor`
  /// scales its cost. A chain without its first level registers nothing and answers the kind that the next chain
  /// registered takes.
  int RegisterMeshKind(const char* name, float offset, float factor);
  /// The system "<name>.ps", whose particles go back to its pool; a missing system is an empty kind.
  int RegisterParticleKind(const char* name);

  void Add(const TnlGem& gem);
  void Remove(int track, float tick, float lane);
  /// The track's gems with `from` <= tick < `to`.
  void RemoveSpan(int track, float from, float to);
  void Update(float now);

  void SetShowing(int kind, bool showing);
  /// Makes every level of a mesh kind part of `drawable`'s draws.
  void AddDrawsTo(int kind, Rnd::Drawable* drawable);
  /// Unplaces every gem and lets `change` give it another kind.
  void ChangeKinds(const std::function<void(TnlGem&)>& change);

  const std::list<TnlGem>& Gems() const { return mGems; }
  int CountLimit() const { return mCountLimit; }

 private:
  float Place(TnlGem& gem, float now);
  std::list<TnlGem>::iterator Erase(std::list<TnlGem>::iterator at);

  std::vector<std::unique_ptr<TnlMeshSet>> mMeshSets;
  std::vector<std::unique_ptr<TnlParticleSet>> mParticleSets;
  std::list<TnlGem> mGems;
  FlashAt mFlash;
  float mBudget;
  float mKeepBehind = kKeepBehind;
  int mCountLimit = 1000;
};
