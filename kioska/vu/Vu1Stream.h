#pragma once

// Immediate-mode 3-D drawing: Vu1Stream writes commands of the VU command language into one VIF1 DMA chain. The
// commands are unpacked into two input buffers in turn, of at most 127 quadwords each with the End that hands over to
// the other; the interpreter runs one buffer while the next fills. Triangles collect in batches of GS output, each in
// one of three output buffers, of at most 118 quadwords: thirteen textured triangles.
//
// The stream never checks its capacity: callers size it for what they draw. Unwritten words must be zero.

#include <array>
#include <cstdint>
#include <span>

#include "host/gfx/Quadword.h"
#include "host/gfx/VectorMath.h"
#include "host/memory/Memory.h"

namespace kioska {

/// What a batch draws.
enum class BatchKind : int { None = 0, Gouraud = 1, Textured = 2, SecondContext = 3 };

class Vu1Stream {
 public:
  /// Writes into `memory` of the main processor (which the caller zeroes), or into `capacity` quadwords of its own.
  explicit Vu1Stream(std::span<host::gfx::Quadword> memory);
  explicit Vu1Stream(size_t capacity);
  Vu1Stream(const Vu1Stream&) = delete;
  Vu1Stream& operator=(const Vu1Stream&) = delete;

  /// Begins a new chain. After `previous`, the input buffers go on alternating and no run calls the program afresh.
  void Reset(const Vu1Stream* previous = nullptr);

  /// Room for `count` quadwords in the current input block; writes `source` (or leaves zero) and returns it.
  host::gfx::Quadword& Reserve(const host::gfx::Quadword* source, int count);

  void SetMatrices(const host::gfx::Matrix& first, const host::gfx::Matrix& second);
  /// Returns `st` moved on by one vector (four floats): s is st[0], t is st[4].
  const float* TexVert(const float position[3], const float normal[3], const float* st, int vertex);
  void SpecTexVert(const float position[3], const float normal[3], const float stq[3], int vertex, float weight);
  /// The batch's output quadwords so far.
  int TexTri(int a, int b, int c);
  int SpecTri(int a, int b, int c);

  void Finish();
  /// Ends with a call of another chain, such as a texture's upload.
  void EndWithCall(uint32_t chainDmaAddress);
  void EndWithCnt();
  void Kick() const;
  /// Gives back the end of its own memory, keeping what was written and one quadword more; memory of the caller's
  /// is left alone. The stream writes nothing more after it.
  void Shrink();

  host::EeAddress Base() const { return mBase; }
  /// Quadwords written.
  size_t Size() const { return mWrite; }
  std::span<const host::gfx::Quadword> Written() const { return mMemory.first(mWrite); }
  int InputBuffer() const { return mInput; }
  int OutputIndex() const { return mOutputIndex; }
  BatchKind Batch() const { return mBatch; }

 private:
  static constexpr size_t kNone = SIZE_MAX;

  void BeginBatch(BatchKind kind);
  void FinishBatch();
  void OpenRun();
  /// Writes an End that hands over to the other buffer and closes the block's unpack.
  void CloseBlock();
  void Close(const host::gfx::Quadword& tag);
  host::gfx::Quadword& At(size_t index) { return mMemory[index]; }

  host::EeBuffer mOwned;
  std::span<host::gfx::Quadword> mMemory;
  host::EeAddress mBase;

  size_t mOpenUnpack = kNone;
  int mInput = 0;
  int mInputBase = 0;
  int mBlockQuadwords = 0;
  size_t mOpenCnt = kNone;
  BatchKind mBatch = BatchKind::None;
  int mOutputIndex = 0;
  int mOutputCount = 0;
  size_t mWrite = 0;
  bool mFirstKick = true;
};

/// A handler for the unit's interrupt that only says it handled it; nothing installs it.
int Vu1IntrHandler(int cause);

/// Loads the interpreter and its dispatch table, and the end-of-packet tag at 959.
void Vu1Start();
/// One quadword to entry `index` of the vector table at 960.
void SetVu1Vector(int index, float x, float y, float z, float w);
void SetVu1Vector(int index, const float vector[4]);

}  // namespace kioska
