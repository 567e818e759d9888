#include "vorn/render/core/Object.h"

#include <algorithm>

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
  if (mDeleting) {
    // The referrer being told lets go of this object as it should; any other that lets go meanwhile, most often
    // because it is being deleted, is not told any more.
    if (referrer != mNotifying) {
      if (const auto entry = std::find(mNextToNotify, mReferences.end(), referrer); entry != mReferences.end())
        *entry = nullptr;
    }
    return;
  }
  const auto entry = std::ranges::find(mReferences, referrer);
  if (entry != mReferences.end()) mReferences.erase(entry);
}

void Object::NotifyDeleted() {
  mDeleting = true;
  mLifetime.reset();
  mReferences.unique();
  mNextToNotify = mReferences.end();
  for (auto entry = mReferences.begin(); entry != mReferences.end();) {
    Object* referrer = *entry;
    mNextToNotify = ++entry;
    if (!referrer) continue;
    const std::weak_ptr<const void> lifetime = referrer->Lifetime();
    const bool wasAlive = !lifetime.expired();
    mNotifying = referrer;
    referrer->Replace(this, nullptr);
    mNotifying = nullptr;
    // A referrer that deleted itself as it let go is not told again.
    if (wasAlive && lifetime.expired())
      std::replace(mNextToNotify, mReferences.end(), referrer, static_cast<Object*>(nullptr));
  }
  mReferences.clear();
  mNextToNotify = mReferences.end();
}

void Object::Print(Debug& out) const {
  out << "[Object]\nname:" << mName << " class:" << ClassName() << " internal:" << mInternal << " merge:" << mMerge
      << "\n";
  if (out.DetailLevel() > 0) PrintList(out << "references:", mReferences) << "\n";
}

}  // namespace Rnd
