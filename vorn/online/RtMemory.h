#pragma once

// Every allocation of the online library goes through here, so that an application can hand the library an
// allocator of its own. Without hooks the standard allocator serves. Blocks come back zero-filled.

#include <cstddef>
#include <cstdint>

using RtAllocateHook = void* (*)(size_t size);
using RtFreeHook = void (*)(void* block);

/// Null restores the standard allocator. Returns 0.
int32_t JexSetMemoryHooks(RtAllocateHook allocate, RtFreeHook release);

/// A zero-filled block, or null (with a console line).
void* rt_memory_allocate(size_t size);
/// Frees the block the cell points at, if any, and clears the cell. Returns 0.
int32_t rt_memory_free(void** cell);

struct RtAlignedBlock {
  void* raw = nullptr;
  void* aligned = nullptr;
};

/// 0 on success, 1 for a null record, a zero size or no memory. The aligned bytes are zero-filled.
int32_t rt_memory_allocate_aligned(RtAlignedBlock* block, size_t size, uint16_t alignment);
/// 1 for a null record.
int32_t rt_memory_free_aligned(RtAlignedBlock* block);

/// The size that an aligned allocation asks the allocator for.
constexpr size_t RtAlignedRequest(size_t size, uint16_t alignment) {
  return alignment < 2 ? size : (size + alignment - 1) / alignment * alignment + alignment;
}

#include <map>
#include <memory>
#include <new>
#include <utility>

/// Destroys and frees what RtMake made.
template <class T>
struct RtDeleter {
  void operator()(T* object) const {
    object->~T();
    void* cell = object;
    rt_memory_free(&cell);
  }
};
template <class T>
using RtUnique = std::unique_ptr<T, RtDeleter<T>>;

/// An object in memory of the library's allocator; null when there is none.
template <class T, class... Arguments>
RtUnique<T> RtMake(Arguments&&... arguments) {
  void* block = rt_memory_allocate(sizeof(T));
  if (!block) return nullptr;
  return RtUnique<T>(new (block) T(std::forward<Arguments>(arguments)...));
}

/// Frees a block of the library's allocator.
struct RtBlockDeleter {
  void operator()(void* block) const { rt_memory_free(&block); }
};
/// Bytes of the library's allocator; null when there is no memory.
inline std::unique_ptr<uint8_t[], RtBlockDeleter> RtMakeBytes(size_t count) {
  return std::unique_ptr<uint8_t[], RtBlockDeleter>(static_cast<uint8_t*>(rt_memory_allocate(count)));
}

/// A standard-library allocator over the library's allocator, for the library's containers.
template <class T>
struct RtAllocator {
  using value_type = T;
  RtAllocator() = default;
  template <class U>
  RtAllocator(const RtAllocator<U>&) {}
  T* allocate(size_t count) {
    void* block = rt_memory_allocate(count * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) {
    void* cell = block;
    rt_memory_free(&cell);
  }
  template <class U>
  bool operator==(const RtAllocator<U>&) const {
    return true;
  }
};

/// An ordered map whose nodes come from the library's allocator.
template <class Key, class Value>
using RtMap = std::map<Key, Value, std::less<Key>, RtAllocator<std::pair<const Key, Value>>>;

/// A zero-filled byte buffer of the library's allocator.
struct RtBuffer {
  RtBuffer() = default;
  explicit RtBuffer(size_t size) : data(static_cast<uint8_t*>(rt_memory_allocate(size))), size(data ? size : 0) {}
  RtBuffer(RtBuffer&& other) noexcept : data(std::exchange(other.data, nullptr)), size(std::exchange(other.size, 0)) {}
  RtBuffer& operator=(RtBuffer&& other) noexcept {
    std::swap(data, other.data);
    std::swap(size, other.size);
    return *this;
  }
  ~RtBuffer() {
    void* cell = data;
    rt_memory_free(&cell);
  }
  explicit operator bool() const { return data != nullptr; }

  uint8_t* data = nullptr;
  size_t size = 0;
};
