#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

/// The base of shared objects. It starts with one reference, its maker's, and the last release destroys it.
/// Hold references in a `RefPtr`. Main thread only.
class Attachment {
 public:
  Attachment() = default;
  /// The count belongs to the object, not to its value.
  Attachment(const Attachment&) {}
  Attachment& operator=(const Attachment&) { return *this; }
  virtual ~Attachment() = default;

  /// Both return the new count.
  int AddRef() { return ++mRefCount; }
  int Release();

  int GetRefCount() const { return mRefCount; }
  bool IsShared() const { return static_cast<unsigned>(mRefCount) >= 2; }

 protected:
  virtual void Destroy() { delete this; }

 private:
  int mRefCount = 1;
};

/// One reference to an `Attachment`. A plain pointer converts by taking a new reference, so make new objects with
/// `MakeRef`, never with `new`.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  RefPtr(T* object) : mObject(object) {
    if (mObject) mObject->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.mObject) {}
  RefPtr(RefPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  template <std::derived_from<T> Derived>
  RefPtr(const RefPtr<Derived>& other) : RefPtr(other.get()) {}
  ~RefPtr() {
    if (mObject) mObject->Release();
  }

  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(mObject, other.mObject);
    return *this;
  }

  /// Takes over a reference that the caller owns.
  static RefPtr Adopt(T* object) {
    RefPtr ref;
    ref.mObject = object;
    return ref;
  }

  T* get() const { return mObject; }
  T& operator*() const { return *mObject; }
  T* operator->() const { return mObject; }
  explicit operator bool() const { return mObject != nullptr; }
  void reset() { *this = nullptr; }

  bool operator==(const RefPtr&) const = default;
  bool operator==(const T* object) const { return mObject == object; }
  bool operator==(std::nullptr_t) const { return !mObject; }

 private:
  T* mObject = nullptr;
};

template <class T, class... Args>
RefPtr<T> MakeRef(Args&&... args) {
  return RefPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}
