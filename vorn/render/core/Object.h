#pragma once

// The root of every render object. `View` is the shortest example of a concrete class, which
//
//  - states its `kClassName` and has a row in `Manager::Init`; `RND_OBJECT_CLASS` declares the name with the
//    overrides that most classes have,
//  - names `Object(name)` in its constructor when it has interfaces, since they share `Object` as a virtual base
//    (and so does a subclass of it),
//  - holds other objects through `Ref`s and passes `Replace` on to each of them, and
//  - calls `NotifyDeleted` in its destructor, after deleting any objects it owns.

#include <list>
#include <memory>

#include "vorn/core/ZuStr.h"

class Debug;

/// Declares, in a concrete render class's public section, its `kClassName` (the class's own name), its `Find` by
/// object name, and its overrides of `Object`: the class defines `Print`, `Save`, `Load`, `Copy` and `Replace`.
#define RND_OBJECT_CLASS(Class)                                                \
  static constexpr char kClassName[] = #Class;                                 \
  static Class* Find(const ZuStr& name) { return Manager::Find<Class>(name); } \
  ZuStr ClassName() const override { return kClassName; }                      \
  void Print(Debug& out) const override;                                       \
  void Save(Stream& out) const override;                                       \
  void Load(Stream& in) override;                                              \
  void Copy(const Object* source, int flags) override;                         \
  void Replace(Object* from, Object* to) override

namespace Rnd {

class Callback;
class Stream;

/// Flags of `Object::Copy`. Whatever is shared is referred to in the source instead of being copied.
inline constexpr int kCopyShareLightKeys = 0x002;
inline constexpr int kCopyShareTransKeys = 0x100;
/// Copies the child lists of the four interfaces; without it the copy keeps its own children.
inline constexpr int kCopyChildren = 0x200;

/// Has a unique name, under which the manager finds it, and knows who points at it. Main thread only.
class Object {
 public:
  struct Unnamed {};

  /// A name in use stops the program.
  explicit Object(const ZuStr& name);
  /// Stays out of the manager's directory.
  explicit Object(Unnamed) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  virtual ZuStr ClassName() const = 0;
  virtual void Print(Debug& out) const;
  virtual void Save(Stream& out) const = 0;
  virtual void Load(Stream& in) = 0;
  /// `source` is of the same class.
  virtual void Copy(const Object* source, int flags) = 0;
  /// Points at `to` wherever this object points at `from`. A null `to` means that `from` is being deleted.
  virtual void Replace(Object* from, Object* to) = 0;

  const ZuStr& Name() const { return mName; }
  /// A name in use is noticed and changes nothing.
  void SetName(const ZuStr& name);

  /// An internal object belongs to the code that made it: files neither hold it nor merge into it.
  bool Internal() const { return mInternal; }
  void SetInternal(bool internal) { mInternal = internal; }
  /// Whether a later file may overwrite this object.
  bool Merge() const { return mMerge; }
  void SetMerge(bool merge) { mMerge = merge; }
  /// The hook that draws in this object's stead. It is borrowed.
  Callback* GetCallback() const { return mCallback; }
  void SetCallback(Callback* callback) { mCallback = callback; }

  /// One entry for each pointer that another object holds to this one, oldest first. `Ref` keeps it up to date.
  const std::list<Object*>& References() const { return mReferences; }
  void AddRef(Object* referrer);
  /// Removes the first entry of `referrer`. While the object is being deleted it does nothing.
  void Release(Object* referrer);

  /// Expires when the object is deleted.
  std::weak_ptr<const void> Lifetime() const { return mLifetime; }

 protected:
  /// Makes every referrer let go through `Replace` with a null `to`: a referrer listed twice in a row is told once,
  /// one listed apart is told at each place. They may read this object as they do, so it must still be whole.
  void NotifyDeleted();

 private:
  Callback* mCallback = nullptr;
  std::list<Object*> mReferences;
  ZuStr mName;
  bool mInternal = false;
  bool mMerge = true;
  bool mDeleting = false;
  // While the referrers are told of a deletion: the one being told, and the first entry yet to be told.
  Object* mNotifying = nullptr;
  std::list<Object*>::iterator mNextToNotify;
  std::shared_ptr<const void> mLifetime = std::make_shared<char>();
};

/// A pointer for holders that are no render objects themselves. It turns null when its target is deleted.
template <class T>
class WeakRef {
 public:
  WeakRef(T* target = nullptr) : mTarget(target) {
    if (target) mLifetime = target->Lifetime();
  }

  T* Get() const { return mLifetime.expired() ? nullptr : mTarget; }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }

 private:
  T* mTarget;
  std::weak_ptr<const void> mLifetime;
};

}  // namespace Rnd
