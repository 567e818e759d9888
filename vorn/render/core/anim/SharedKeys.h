#pragma once

#include "vorn/render/core/Ref.h"

namespace Rnd {

/// The key lists of an animation that may play those of another animation of its class, its owner. While another
/// owns them, the holder's own lists stay empty; when that owner is deleted, the holder keeps a copy of its lists.
/// Declare it as `SharedKeys<MeshAnim, KeyLists> mKeys{this, &MeshAnim::mKeys}`.
///
/// `Lists` is copied by assignment, or, where its entries refer to their holder, by its
/// `Adopt(const Lists& source, Holder* holder)`.
template <class Holder, class Lists>
class SharedKeys {
 public:
  SharedKeys(Holder* holder, SharedKeys Holder::*member) : mHolder(holder), mMember(member), mOwner(holder) {}
  SharedKeys(const SharedKeys&) = delete;
  SharedKeys& operator=(const SharedKeys&) = delete;

  /// Never null: the holder, when it owns its keys.
  Holder* Owner() const { return mOwner; }
  bool OwnsKeys() const { return mOwner.IsSelf(); }
  /// Any owner but the holder itself costs it its own lists.
  void SetOwner(Holder* owner) {
    mOwner = owner;
    if (!mOwner.IsSelf()) mOwn = {};
  }

  /// Empties the holder's own lists while another owns the keys.
  void ClearUnowned() {
    if (!OwnsKeys()) mOwn = {};
  }

  /// The owner's lists, which play and are edited.
  Lists& Played() const { return (mOwner.Get()->*mMember).mOwn; }
  /// The holder's own lists, which its file stores.
  Lists& Own() { return mOwn; }
  const Lists& Own() const { return mOwn; }

  /// Follows `Object::Copy`: a source that owns its keys gives a copy of them, unless they are to be shared; any
  /// other source gives its owner.
  void Copy(const SharedKeys& source, bool share) {
    if (source.OwnsKeys() && !share) {
      mOwner = mHolder;
      Assign(source.mOwn);
    } else {
      SetOwner(source.Owner());
    }
  }

  /// Follows `Object::Replace`, keeping a copy of a deleted owner's lists.
  void Replace(Object* from, Object* to) {
    if (const Holder* deleted = mOwner.Replace(from, to)) Assign((deleted->*mMember).mOwn);
  }

 private:
  void Assign(const Lists& source) {
    if constexpr (requires { mOwn.Adopt(source, mHolder); }) {
      mOwn.Adopt(source, mHolder);
    } else {
      mOwn = source;
    }
  }

  Holder* mHolder;
  SharedKeys Holder::*mMember;
  OwnerRef<Holder> mOwner;
  Lists mOwn;
};

}  // namespace Rnd
