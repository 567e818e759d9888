#pragma once

// A cutscene's pictures on the screen. The decode thread decodes into one of two picture slots; the vertical blank
// shows each picture for two fields by sending the slot's prepared packet on the GIF channel: in the first field the
// packet uploads the picture as a texture and draws it, in the second it draws it again. The end of the second send
// frees the slot. The display shows two 640 x 240 buffers, one a field.

#include <array>
#include <cstdint>
#include <span>

#include "host/gfx/DoubleBuffer.h"
#include "host/memory/Memory.h"

/// Of a picture slot, and of its packets.
enum class SlotState : int { Free = 0, FirstFieldShown = 1, Decoded = 2 };

class CutscenePictureQueue {
 public:
  static constexpr int kSlots = 2;
  static constexpr int kMaxWidth = 720, kMaxHeight = 480;
  static constexpr uint32_t kPictureBytes = kMaxWidth * kMaxHeight * 4;

  /// False when memory is short.
  bool Create();
  void Reset() { mWrite = mCount = 0; }
  bool IsFull() const { return mCount == kSlots; }
  int Count() const { return mCount; }
  /// Null when full.
  host::ByteSpan GetFree();
  void Commit();
  /// The slot to show next, or -1.
  int Oldest() const { return mCount == 0 ? -1 : (mWrite - mCount + kSlots) % kSlots; }
  void Release() {
    if (mCount > 0) --mCount;
  }

  /// Writes both packets of every slot for pictures of this size, in pixels. False when it is too large.
  bool BuildPackets(int width, int height);
  host::EeAddress FirstFieldPacket(int slot) const { return mPackets[slot][0].Start(); }
  host::EeAddress SecondFieldPacket(int slot) const { return mPackets[slot][1].Start(); }
  SlotState& State(int slot) { return mStates[slot]; }

 private:
  std::array<host::EeBuffer, kSlots> mPictures;
  std::array<std::array<host::EeBuffer, 2>, kSlots> mPackets;
  std::array<SlotState, kSlots> mStates{};
  int mWrite = 0;
  int mCount = 0;
};

/// Writes the packet of one field for a picture of `width` x `height` at `picture` into `out`: unless `drawOnly`, the
/// upload of its macroblocks as a texture, then the sprite that stretches it over the field. Returns the quadwords
/// used.
size_t CutsceneBuildPicturePacket(std::span<host::gfx::Quadword> out, host::EeAddress picture, bool drawOnly, int width,
                                  int height);

/// The display of a cutscene, which the vertical-blank and GIF handlers drive while it is on.
class CutsceneDisplay {
 public:
  CutsceneDisplay();

  /// Fills the frame memory of both buffers and the texture area with one colour, for a frame of `width` x `height`
  /// pixels, and shows buffer 0.
  void ClearScreen(uint8_t red, uint8_t green, uint8_t blue, int width, int height);
  /// Waits for an even field and starts showing pictures.
  void StartDisplay();
  void EndDisplay() { mDisplaying = false; }

  /// The handlers' bodies.
  void VBlankHandler(CutscenePictureQueue& queue);
  void GifDmaHandler(CutscenePictureQueue& queue);

 private:
  host::gfx::DoubleBuffer mBuffers;
  /// The drawing offset that centres a field, in sixteenths.
  int mCentreY = 0;
  bool mDisplaying = false;
  bool mReleasePending = false;
};
