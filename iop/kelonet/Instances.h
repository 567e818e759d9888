#pragma once

// What crosses the request ring as a 32-bit word: texts and blocks by their I/O processor address, instances by a
// handle. A handle is the address of a record in I/O processor memory that the instance owns, so it is never 0 and
// never names two live instances; an unknown one finds nothing.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/memory/Memory.h"

namespace kelonet {

/// The text at an I/O processor address, at most `limit` bytes up to its zero. Empty for 0 or memory that is not there.
std::string TextAt(uint32_t address, size_t limit);
/// The `size` bytes at an I/O processor address, or nothing.
std::optional<host::ByteSpan> BlockAt(uint32_t address, size_t size);

template <class T>
class Instances {
 public:
  /// The handle of a new instance whose record takes `recordSize` bytes, or 0 when memory fails.
  uint32_t Add(std::unique_ptr<T> instance, size_t recordSize) {
    host::IopBuffer record(recordSize, host::HeapEnd::High);
    if (!record) return 0;
    const uint32_t handle = record.Start().value;
    mLive.emplace(handle, Entry{std::move(record), std::move(instance)});
    return handle;
  }
  T* Find(uint32_t handle) {
    const auto found = mLive.find(handle);
    return found == mLive.end() ? nullptr : found->second.instance.get();
  }
  host::ByteSpan Record(uint32_t handle) {
    const auto found = mLive.find(handle);
    return found == mLive.end() ? host::ByteSpan() : found->second.record.Span();
  }
  /// Gives a handle its instance, for one that needs its own record to be made.
  void Replace(uint32_t handle, std::unique_ptr<T> instance) {
    if (const auto found = mLive.find(handle); found != mLive.end()) found->second.instance = std::move(instance);
  }
  std::unique_ptr<T> Remove(uint32_t handle) {
    const auto found = mLive.find(handle);
    if (found == mLive.end()) return nullptr;
    std::unique_ptr<T> instance = std::move(found->second.instance);
    mLive.erase(found);
    return instance;
  }
  void Clear() { mLive.clear(); }

 private:
  struct Entry {
    host::IopBuffer record;
    std::unique_ptr<T> instance;
  };
  std::map<uint32_t, Entry> mLive;
};

}  // namespace kelonet
