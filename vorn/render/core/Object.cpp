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
  const auto entry = std::ranges::find(mReferences, referrer);
  if (entry != mReferences.end()) mReferences.erase(entry);
}

void Object::NotifyDeleted() {
  mLifetime.reset();
  // A referrer may delete other referrers as it lets go, so no position in the list is kept across the call.
  while (!mReferences.empty()) {
    Object* referrer = mReferences.front();
    mReferences.pop_front();
    referrer->Replace(this, nullptr);
  }
}

void Object::Print(Debug& out) const {
  out << "[Object]\nname:" << mName << " class:" << ClassName() << " internal:" << mInternal << " merge:" << mMerge
      << "\n";
  if (out.DetailLevel() > 0) PrintList(out << "references:", mReferences) << "\n";
}

}  // namespace Rnd
