/*
 * Keeps the gems in a list ordered by tick and gives the nearest of them an instance in a
 * multimesh or a particle. Kinds are registered first, and gems refer to them by number. Update
 * drops passed and expired gems, fires flashes and places gems until the cost or the count runs
 * out; Place also moves a mesh gem along its chain of detail levels. A gem's iterator or particle
 * belongs to the set it was placed in, so it must be unplaced before it is erased or changes its
 * kind.
 */
#include "vorn/playview/tunnel/track/TnlGemMeshes.h"

#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kFlashLead = 20;
constexpr int kMaxMeshLevels = TnlGemMeshes::kParticleKind;

// The numbers are those of TnlColourIndex; 0 and unknown ones give white.
Vector4 ParticleColour(int colour) {
  switch (colour) {
    case 1:
      return {0, 1, 0, 1};
    case 2:
      return {1, 0, 0, 1};
    case 3:
      return {1, 1, 0, 1};
    case 4:
      return {0.65f, 0, 1, 1};
    default:
      return {1, 1, 1, 1};
  }
}

Transform GemXfm(const TnlGem& gem) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  return tunnel ? tunnel->RingXfm(gem.mTrack, gem.mTick, gem.mLane) : Transform{};
}

}  // namespace

// Kind and colour must fit in 0 to 255 and the track in -128 to 127, as they are narrowed to a
// byte without a check.
TnlGem::TnlGem(int kind, int track, int colour, bool flash, float tick, float lane, float start)
    : mKind(static_cast<uint8_t>(kind)),
      mTrack(static_cast<int8_t>(track)),
      mFlash(flash ? Flash::Pending : Flash::None),
      mColour(static_cast<uint8_t>(colour)),
      mTick(tick),
      mLane(lane),
      mStart(start) {}

void TnlGem::Unplace() {
  if (mSet) {
    mSet->mMultiMesh->Transforms().erase(mInstance);
    mSet = nullptr;
  } else if (mPSet) {
    mPSet->mSystem->FreeParticle(mParticle);
    mPSet = nullptr;
    mParticle = nullptr;
  }
}

TnlGemMeshes::TnlGemMeshes(FlashAt flash, float budget) : mFlash(std::move(flash)), mBudget(budget) {}

// The multimeshes and particle systems are found by name and outlive this object, so the gems take
// their instances out of them.
TnlGemMeshes::~TnlGemMeshes() {
  for (TnlGem& gem : mGems) gem.Unplace();
}

// Each level takes a number of its own and the chain goes by its first: after a chain of three
// levels from 0, the next chain is kind 3.
int TnlGemMeshes::RegisterMeshKind(const char* name, float offset, float factor) {
  const int kind = static_cast<int>(mMeshSets.size());
  TnlMeshSet* previous = nullptr;
  for (int level = 0; static_cast<int>(mMeshSets.size()) < kMaxMeshLevels; ++level) {
    Rnd::MultiMesh* multi = Rnd::MultiMesh::Find(MakeString("%s%d.mm", name, level));
    if (!multi) break;
    // This would invalidate the iterators of gems already placed here, so kinds are registered
    // before gems are placed.
    multi->Transforms().clear();
    auto set = std::make_unique<TnlMeshSet>();
    set->mMultiMesh = multi;
    if (const Rnd::Mesh* mesh = multi->GetMesh()) {
      set->mStart = mesh->MinScreen() + offset;
      set->mCost = static_cast<float>(mesh->Faces().size()) * factor;
    }
    if (previous) previous->mNext = set.get();
    previous = set.get();
    mMeshSets.push_back(std::move(set));
  }
  // Without its first level a chain registers nothing, and its kind is the one that the next chain takes.
  return kind < kMaxMeshLevels ? kind : kMaxMeshLevels - 1;
}

int TnlGemMeshes::RegisterParticleKind(const char* name) {
  auto set = std::make_unique<TnlParticleSet>();
  set->mSystem = Rnd::ParticleSys::Find(MakeString("%s.ps", name));
  if (set->mSystem) set->mSystem->FreeAllParticles();
  // A set is added even when its system is missing, so that later kinds keep their numbers; Place
  // skips it.
  mParticleSets.push_back(std::move(set));
  return kParticleKind + static_cast<int>(mParticleSets.size()) - 1;
}

void TnlGemMeshes::Add(const TnlGem& gem) {
  auto at = mGems.begin();
  while (at != mGems.end() && at->mTick < gem.mTick) ++at;
  for (; at != mGems.end() && at->mTick == gem.mTick; ++at) {
    // The older gem in the same spot goes when the new one starts, so the two change places
    // without overlapping.
    if (at->mTrack == gem.mTrack && at->mLane == gem.mLane) at->mExpire = gem.mStart;
  }
  TnlGem copy = gem;
  // The placement belongs to the gem passed in; keeping it would make two gems release one
  // instance.
  copy.mSet = nullptr;
  copy.mPSet = nullptr;
  copy.mParticle = nullptr;
  mGems.insert(at, copy);
}

std::list<TnlGem>::iterator TnlGemMeshes::Erase(std::list<TnlGem>::iterator at) {
  at->Unplace();
  return mGems.erase(at);
}

void TnlGemMeshes::Remove(int track, float tick, float lane) {
  auto at = mGems.begin();
  while (at != mGems.end() && at->mTick < tick) ++at;
  while (at != mGems.end() && at->mTick == tick) {
    at = at->mTrack == track && at->mLane == lane ? Erase(at) : std::next(at);
  }
}

// The span includes `from` but not `to`.
void TnlGemMeshes::RemoveSpan(int track, float from, float to) {
  auto at = mGems.begin();
  while (at != mGems.end() && at->mTick < from) ++at;
  while (at != mGems.end() && at->mTick < to) at = at->mTrack == track ? Erase(at) : std::next(at);
}

void TnlGemMeshes::Update(float now) {
  while (!mGems.empty() && now - mGems.front().mTick > mKeepBehind) Erase(mGems.begin());
  float cost = 0;
  int count = 0;
  for (auto at = mGems.begin(); at != mGems.end();) {
    TnlGem& gem = *at;
    if (gem.mExpire < now) {
      at = Erase(at);
      continue;
    }
    if (gem.mFlash == TnlGem::Flash::Pending && now - gem.mTick > -kFlashLead) {
      if (gem.mSet) {
        mFlash(gem.mInstance->pos);
      } else if (gem.mPSet) {
        mFlash(gem.mParticle->pos);
      }
      // The flash is used up even if the gem was not placed and nothing fired. A gem at tick 1000
      // gets its turn once `now` is past 980.
      gem.mFlash = TnlGem::Flash::Done;
    }
    // The list runs by tick, so the earliest gems are served first and those beyond the limits
    // lose their places. The gem that crosses the budget is still placed.
    if (cost < mBudget && count < mCountLimit) {
      if (gem.mStart < now) {
        cost += Place(gem, now);
        ++count;
      }
    } else {
      gem.Unplace();
    }
    ++at;
  }
  // The limit grows by one gem a frame: if all 10 allowed were placed the next frame may place 11,
  // but if only 7 were it drops to 7. A sudden crowd of gems is thus spread over many frames.
  mCountLimit = count < mCountLimit ? count : mCountLimit + 1;
}

float TnlGemMeshes::Place(TnlGem& gem, float now) {
  if (gem.mKind < kParticleKind) {
    if (gem.mKind >= mMeshSets.size() || !mMeshSets[gem.mKind]->mMultiMesh) return 0;
    if (!gem.mSet) {
      gem.mSet = mMeshSets[gem.mKind].get();
      auto& list = gem.mSet->mMultiMesh->Transforms();
      gem.mInstance = list.insert(list.end(), GemXfm(gem));
    }
    // The search takes the first level whose start is less than the gem's distance ahead. With
    // starts of 3000 and 1500, a gem 2500 ahead moves to the second. It begins at the current
    // level, so a gem does not go back while placed, and it stays put if no level fits.
    for (TnlMeshSet* level = gem.mSet; level; level = level->mNext) {
      if (now + level->mStart < gem.mTick) {
        if (level != gem.mSet) {
          auto& to = level->mMultiMesh->Transforms();
          // Splicing keeps the gem's iterator valid in the new list.
          to.splice(to.end(), gem.mSet->mMultiMesh->Transforms(), gem.mInstance);
          gem.mSet = level;
        }
        break;
      }
    }
    // Hidden meshes keep their instances but use none of the budget.
    return gem.mSet->mMultiMesh->Showing() ? gem.mSet->mCost : 0;
  }
  const size_t index = gem.mKind - kParticleKind;
  if (gem.mPSet) return gem.mPSet->mCost;
  if (index >= mParticleSets.size() || !mParticleSets[index]->mSystem) return 0;
  TnlParticleSet* set = mParticleSets[index].get();
  Rnd::Particle* particle = set->mSystem->AllocParticle();
  // With no particle to be had the gem stays unplaced and is tried again at a later update.
  if (!particle) return 0;
  gem.mPSet = set;
  gem.mParticle = particle;
  particle->col = ParticleColour(gem.mColour);
  particle->pos = GemXfm(gem).pos;
  particle->size = set->mSystem->GetSettings().size.x;
  return set->mCost;
}

void TnlGemMeshes::SetShowing(int kind, bool showing) {
  if (kind >= kParticleKind || kind >= static_cast<int>(mMeshSets.size())) return;
  for (TnlMeshSet* level = mMeshSets[kind].get(); level && level->mMultiMesh; level = level->mNext) {
    level->mMultiMesh->SetShowing(showing);
  }
}

void TnlGemMeshes::AddDrawsTo(int kind, Rnd::Drawable* drawable) {
  if (kind >= kParticleKind || kind >= static_cast<int>(mMeshSets.size())) return;
  for (TnlMeshSet* level = mMeshSets[kind].get(); level && level->mMultiMesh; level = level->mNext) {
    drawable->AddDraw(level->mMultiMesh);
  }
}

// Each gem leaves its old set before the change, and the next Update places it by its new kind.
// The change must leave the tick alone, as the list is not sorted again.
void TnlGemMeshes::ChangeKinds(const std::function<void(TnlGem&)>& change) {
  for (TnlGem& gem : mGems) {
    gem.Unplace();
    change(gem);
  }
}
