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
  return tunnel ? tunnel->RingXfm(gem.track, gem.tick, gem.lane) : Transform{};
}

}  // namespace

TnlGem::TnlGem(int kind, int track, int colour, bool flash, float tick, float lane, float start)
    : kind(static_cast<uint8_t>(kind)),
      track(static_cast<int8_t>(track)),
      flash(flash ? Flash::Pending : Flash::None),
      colour(static_cast<uint8_t>(colour)),
      tick(tick),
      lane(lane),
      start(start) {}

void TnlGem::Unplace() {
  if (set) {
    set->multiMesh->Transforms().erase(instance);
    set = nullptr;
  } else if (particleSet) {
    particleSet->system->FreeParticle(particle);
    particleSet = nullptr;
    particle = nullptr;
  }
}

TnlGemMeshes::TnlGemMeshes(FlashAt flash, float budget) : mFlash(std::move(flash)), mBudget(budget) {}

TnlGemMeshes::~TnlGemMeshes() {
  for (TnlGem& gem : mGems) gem.Unplace();
}

int TnlGemMeshes::RegisterMeshKind(const char* name, float offset, float factor) {
  const int kind = static_cast<int>(mMeshSets.size());
  TnlMeshSet* previous = nullptr;
  for (int level = 0; static_cast<int>(mMeshSets.size()) < kMaxMeshLevels; ++level) {
    Rnd::MultiMesh* multi = Rnd::MultiMesh::Find(MakeString("%s%d.mm", name, level));
    if (!multi) break;
    multi->Transforms().clear();
    auto set = std::make_unique<TnlMeshSet>();
    set->multiMesh = multi;
    if (const Rnd::Mesh* mesh = multi->GetMesh()) {
      set->start = mesh->MinScreen() + offset;
      set->cost = static_cast<float>(mesh->Faces().size()) * factor;
    }
    if (previous) previous->next = set.get();
    previous = set.get();
    mMeshSets.push_back(std::move(set));
  }
  if (!previous) {
    ConsolePrint(MakeString("The gem \"%s0.mm\" is missing; its gems are not drawn", name));
    if (kind < kMaxMeshLevels) mMeshSets.push_back(std::make_unique<TnlMeshSet>());
  }
  return kind < kMaxMeshLevels ? kind : kMaxMeshLevels - 1;
}

int TnlGemMeshes::RegisterParticleKind(const char* name) {
  auto set = std::make_unique<TnlParticleSet>();
  set->system = Rnd::ParticleSys::Find(MakeString("%s.ps", name));
  if (set->system) {
    set->system->FreeAllParticles();
  } else {
    ConsolePrint(MakeString("The gem \"%s.ps\" is missing; its gems are not drawn", name));
  }
  mParticleSets.push_back(std::move(set));
  return kParticleKind + static_cast<int>(mParticleSets.size()) - 1;
}

void TnlGemMeshes::Add(const TnlGem& gem) {
  auto at = mGems.begin();
  while (at != mGems.end() && at->tick < gem.tick) ++at;
  for (; at != mGems.end() && at->tick == gem.tick; ++at) {
    if (at->track == gem.track && at->lane == gem.lane) at->expire = gem.start;
  }
  TnlGem copy = gem;
  copy.set = nullptr;
  copy.particleSet = nullptr;
  copy.particle = nullptr;
  mGems.insert(at, copy);
}

std::list<TnlGem>::iterator TnlGemMeshes::Erase(std::list<TnlGem>::iterator at) {
  at->Unplace();
  return mGems.erase(at);
}

void TnlGemMeshes::Remove(int track, float tick, float lane) {
  auto at = mGems.begin();
  while (at != mGems.end() && at->tick < tick) ++at;
  while (at != mGems.end() && at->tick == tick) {
    at = at->track == track && at->lane == lane ? Erase(at) : std::next(at);
  }
}

void TnlGemMeshes::RemoveSpan(int track, float from, float to) {
  auto at = mGems.begin();
  while (at != mGems.end() && at->tick < from) ++at;
  while (at != mGems.end() && at->tick < to) at = at->track == track ? Erase(at) : std::next(at);
}

void TnlGemMeshes::Update(float now) {
  while (!mGems.empty() && now - mGems.front().tick > kKeepBehind) Erase(mGems.begin());
  float cost = 0;
  int count = 0;
  for (auto at = mGems.begin(); at != mGems.end();) {
    TnlGem& gem = *at;
    if (gem.expire < now) {
      at = Erase(at);
      continue;
    }
    if (gem.flash == TnlGem::Flash::Pending && now - gem.tick > -kFlashLead) {
      if (gem.set) {
        mFlash(gem.instance->pos);
      } else if (gem.particleSet) {
        mFlash(gem.particle->pos);
      }
      gem.flash = TnlGem::Flash::Done;
    }
    if (cost < mBudget && count < mCountLimit) {
      if (gem.start < now) {
        cost += Place(gem, now);
        ++count;
      }
    } else {
      gem.Unplace();
    }
    ++at;
  }
  mCountLimit = count < mCountLimit ? count : mCountLimit + 1;
}

float TnlGemMeshes::Place(TnlGem& gem, float now) {
  if (gem.kind < kParticleKind) {
    if (gem.kind >= mMeshSets.size() || !mMeshSets[gem.kind]->multiMesh) return 0;
    if (!gem.set) {
      gem.set = mMeshSets[gem.kind].get();
      auto& list = gem.set->multiMesh->Transforms();
      gem.instance = list.insert(list.end(), GemXfm(gem));
    }
    for (TnlMeshSet* level = gem.set; level; level = level->next) {
      if (now + level->start < gem.tick) {
        if (level != gem.set) {
          auto& to = level->multiMesh->Transforms();
          to.splice(to.end(), gem.set->multiMesh->Transforms(), gem.instance);
          gem.set = level;
        }
        break;
      }
    }
    return gem.set->multiMesh->Showing() ? gem.set->cost : 0;
  }
  const size_t index = gem.kind - kParticleKind;
  if (gem.particleSet) return gem.particleSet->cost;
  if (index >= mParticleSets.size() || !mParticleSets[index]->system) return 0;
  TnlParticleSet* set = mParticleSets[index].get();
  Rnd::Particle* particle = set->system->AllocParticle();
  if (!particle) return 0;
  gem.particleSet = set;
  gem.particle = particle;
  particle->col = ParticleColour(gem.colour);
  particle->pos = GemXfm(gem).pos;
  particle->size = set->system->GetSettings().size.x;
  return set->cost;
}

void TnlGemMeshes::SetShowing(int kind, bool showing) {
  if (kind >= kParticleKind || kind >= static_cast<int>(mMeshSets.size())) return;
  for (TnlMeshSet* level = mMeshSets[kind].get(); level && level->multiMesh; level = level->next) {
    level->multiMesh->SetShowing(showing);
  }
}

void TnlGemMeshes::AddDrawsTo(int kind, Rnd::Drawable* drawable) {
  if (kind >= kParticleKind || kind >= static_cast<int>(mMeshSets.size())) return;
  for (TnlMeshSet* level = mMeshSets[kind].get(); level && level->multiMesh; level = level->next) {
    drawable->AddDraw(level->multiMesh);
  }
}

void TnlGemMeshes::ChangeKinds(const std::function<void(TnlGem&)>& change) {
  for (TnlGem& gem : mGems) {
    gem.Unplace();
    change(gem);
  }
}
