#pragma once

#include <utility>
#include <vector>

#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/Dump.h"
#include "vorn/render/core/files/Stream.h"

namespace Rnd {

/// The part of a `Ref` that does not depend on the target's class.
class RefBase {
 public:
  /// Never true for null.
  bool Is(const Object* object) const { return mObject && mObject == object; }
  Object* AsObject() const { return mObject; }

 protected:
  explicit RefBase(Object* holder) : mHolder(holder) {}
  RefBase(RefBase&& other) noexcept : mHolder(other.mHolder), mObject(std::exchange(other.mObject, nullptr)) {}
  ~RefBase() { Point(nullptr); }

  void Point(Object* object) {
    if (mObject) mObject->Release(mHolder);
    mObject = object;
    if (mObject) mObject->AddRef(mHolder);
  }

  Object* mHolder;
  Object* mObject = nullptr;
};

/// A render object's pointer to another, listed in the target's references for as long as it is held. Declare it as
/// `Ref<Mat> mMat{this}`, for which a forward declaration of `Mat` is enough, and use it like a pointer.
/// Its record is the target's name; a name that finds no `T` reads as null.
template <class T>
class Ref : public RefBase {
 public:
  explicit Ref(Object* holder) : RefBase(holder) {}
  Ref(Object* holder, T* target) : RefBase(holder) { *this = target; }
  Ref(Ref&& other) noexcept : RefBase(std::move(other)), mTarget(std::exchange(other.mTarget, nullptr)) {}

  /// Every assignment takes the target and keeps the holder.
  Ref& operator=(T* target) {
    Point(target);
    mTarget = target;
    return *this;
  }
  Ref& operator=(const Ref& other) {
    Point(other.mObject);
    mTarget = other.mTarget;
    return *this;
  }
  /// Shuffling a holder's list leaves the order of the targets' references alone.
  Ref& operator=(Ref&& other) noexcept {
    if (mHolder != other.mHolder) return *this = other;
    std::swap(mObject, other.mObject);
    std::swap(mTarget, other.mTarget);
    return *this;
  }

  T* Get() const { return mTarget; }
  operator T*() const { return mTarget; }
  T* operator->() const { return mTarget; }

  /// Answers whether it pointed at `from`.
  bool Replace(Object* from, Object* to) {
    if (!Is(from)) return false;
    *this = dynamic_cast<T*>(to);
    return true;
  }

 private:
  T* mTarget = nullptr;
};

/// Names the object of the holder's class whose data the holder uses: `OwnerRef<Mesh> mVertsOwner{this}`.
/// It is never null; wherever it would be, it is the holder itself.
template <class T>
class OwnerRef {
 public:
  explicit OwnerRef(T* self) : mSelf(self), mOther(self) {}

  OwnerRef& operator=(T* owner) {
    mOther = owner == mSelf ? nullptr : owner;
    return *this;
  }
  OwnerRef& operator=(const OwnerRef& other) { return *this = other.Get(); }

  T* Get() const { return mOther ? mOther.Get() : mSelf; }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
  bool IsSelf() const { return !mOther; }

  /// When the owner is being deleted, answers it, so that the holder can take over its data; otherwise null.
  T* Replace(Object* from, Object* to) {
    if (!mOther.Is(from)) return nullptr;
    T* previous = mOther;
    *this = dynamic_cast<T*>(to);
    return to ? nullptr : previous;
  }

 private:
  T* mSelf;
  Ref<T> mOther;
};

/// A table of `Ref`s with one holder, in which entries may be null or repeat. Its record is a count and the names.
template <class T>
class RefVector {
 public:
  explicit RefVector(Object* holder, size_t size = 0) : mHolder(holder) { resize(size); }

  RefVector& operator=(const RefVector& other) {
    resize(other.size());
    for (size_t index = 0; index < size(); ++index) mRefs[index] = other.mRefs[index];
    return *this;
  }

  auto begin() const { return mRefs.begin(); }
  auto end() const { return mRefs.end(); }
  auto begin() { return mRefs.begin(); }
  auto end() { return mRefs.end(); }
  size_t size() const { return mRefs.size(); }
  bool empty() const { return mRefs.empty(); }
  Ref<T>& operator[](size_t index) { return mRefs[index]; }
  const Ref<T>& operator[](size_t index) const { return mRefs[index]; }

  void push_back(T* target) { mRefs.emplace_back(mHolder, target); }
  void clear() { mRefs.clear(); }
  void resize(size_t size) {
    while (mRefs.size() > size) mRefs.pop_back();
    while (mRefs.size() < size) mRefs.emplace_back(mHolder);
  }

  /// Null for an index outside the table.
  T* At(int index) const { return index >= 0 && index < std::ssize(mRefs) ? mRefs[index].Get() : nullptr; }
  /// Removes every entry that equals `target`, which may be null.
  void Remove(const T* target) {
    std::erase_if(mRefs, [&](const Ref<T>& entry) { return entry.Get() == target; });
  }
  /// The entries of a deleted object stay, as null.
  void Replace(Object* from, Object* to) {
    for (Ref<T>& entry : mRefs) entry.Replace(from, to);
  }

 private:
  Object* mHolder;
  std::vector<Ref<T>> mRefs;
};

/// Passes `Replace` on to each of a holder's references.
template <class... Refs>
void ReplaceRefs(Object* from, Object* to, Refs&... refs) {
  (refs.Replace(from, to), ...);
}

/// The name, which is empty for null.
inline Stream& operator<<(Stream& out, const Object* object) { return out << (object ? object->Name() : ZuStr()); }

/// The object that the next name stands for, or null.
template <class T>
T* ReadObject(Stream& in) {
  const auto name = ReadValue<ZuStr>(in);
  return name.Empty() ? nullptr : Manager::Find<T>(name);
}

template <class T>
Stream& operator<<(Stream& out, const Ref<T>& ref) {
  return out << ref.AsObject();
}

template <class T>
Stream& operator>>(Stream& in, Ref<T>& ref) {
  ref = ReadObject<T>(in);
  return in;
}

template <class T>
Stream& operator>>(Stream& in, OwnerRef<T>& owner) {
  owner = ReadObject<T>(in);
  return in;
}

template <class T>
Stream& operator<<(Stream& out, const RefVector<T>& refs) {
  return WriteList(out, refs);
}

template <class T>
Stream& operator>>(Stream& in, RefVector<T>& refs) {
  return ReadList(in, refs, 1);
}

template <class T>
Debug& operator<<(Debug& out, const Ref<T>& ref) {
  return out << ref.AsObject();
}

template <class T>
Debug& operator<<(Debug& out, const RefVector<T>& refs) {
  return PrintList(out, refs);
}

}  // namespace Rnd
