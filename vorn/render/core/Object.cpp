#include "vorn/render/core/Object.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/Dump.h"

namespace Rnd {
namespace {

bool ClaimName(const ZuStr& name) {
  if (!Manager::Find(name)) return true;
  DebugNotify(TheDebug, "%s already exists\n", name.c_str());
  return false;
}

}  // namespace

Object::Object(const ZuStr& name) : mName(name) {
  if (!ClaimName(name)) DebugFail();
  Manager::Enter(*this);
}

Object::~Object() { Manager::Leave(*this); }

void Object::SetName(const ZuStr& name) {
  if (name == mName || !ClaimName(name)) return;
  Manager::Leave(*this);
  mName = name;
  Manager::Enter(*this);
}

void Object::AddRef(Object* referrer) {
  if (referrer != this) mReferences.push_back(referrer);
}

void Object::Release(Object* referrer) {
  if (mDeleting) return;
  const auto entry = std::ranges::find(mReferences, referrer);
  if (entry != mReferences.end()) mReferences.erase(entry);
}

void Object::NotifyDeleted() {
  mDeleting = true;
  mLifetime.reset();
  mReferences.unique();
  // Every entry is told, once for each place that it holds apart from its neighbours. A referrer may delete other
  // referrers as it lets go, so each is checked to be alive before it is called.
  std::vector<std::pair<Object*, std::weak_ptr<const void>>> referrers;
  for (Object* referrer : mReferences)
    referrers.emplace_back(referrer, referrer ? referrer->Lifetime() : std::weak_ptr<const void>{});
  for (const auto& [referrer, lifetime] : referrers) {
    if (!lifetime.expired()) referrer->Replace(this, nullptr);
  }
  mReferences.clear();
}

void Object::Print(Debug& out) const {
  out << "[Object]\nname:" << mName << " class:" << ClassName() << " internal:" << mInternal << " merge:" << mMerge
      << "\n";
  if (out.DetailLevel() > 0) PrintList(out << "references:", mReferences) << "\n";
}

}  // namespace Rnd
