#pragma once

// The graphics device. It owns the double buffer, builds packets in the two halves of the scratchpad, and sends a
// register only when its value changes. A frame is SwapBuffers, BeginFrame, drawing, CloseTags, EndFrame.
// Inside a frame packets go through the VIF, outside straight to the GIF. Every kick runs the draw callback.

#include <array>
#include <bitset>
#include <memory>
#include <string_view>
#include <vector>

#include "host/gfx/DoubleBuffer.h"
#include "host/kernel/Interrupts.h"
#include "vorn/render/core/math/Vector.h"

class VramMgr;

/// Zeroed by every buffer swap. The device counts tags and packets, the render back end the rest.
struct PsFrameStats {
  int points = 0, draws = 0, clippedTris = 0, splitTris = 0, tris = 0, clippedLines = 0, lines = 0;
  int clippedSprites = 0, sprites = 0, verts = 0, tags = 0, packets = 0, mats = 0, litVerts = 0;
};

/// What the device asks of the render back end. As it stands it does nothing, which leaves the portable classes.
class PsBackEnd {
 public:
  /// The entry that every reset of the device starts.
  static constexpr int kInitEntry = 960;

  virtual ~PsBackEnd() = default;

  /// Switches the render classes to their console forms and creates the default camera; Stop undoes it.
  virtual void Start() {}
  virtual void Stop() {}
  virtual void LoadMicroprogram();
  /// After each buffer swap: draws the default camera and resets the material state.
  virtual void StartFrame() {}
};

class Ps {
 public:
  using Quadword = host::gfx::Quadword;
  using Reg = host::gfx::Reg;

  static constexpr int kHalfSize = 512;
  /// A packet of this many quadwords is full. One more primitive may still reach past it.
  static constexpr int kFullMark = 480;

  struct Box {
    float x = 0, y = 0, width = 0, height = 0;
  };

  /// Blends the picture on the screen over each new frame.
  struct Fade {
    bool on = false;
    Box area{0, 0, 1, 1};  ///< in fractions of the screen
    float amount = 0.78f;
    int inset = 0;  ///< in sixteenths of a texel
  };

  /// The console's one device.
  static Ps& Device();
  Ps();
  ~Ps();

  /// The render engine hands in its console back end; the plain one leaves the portable classes.
  void Init(int width, int height, int bitsPerPixel,
            std::unique_ptr<PsBackEnd> backEnd = std::make_unique<PsBackEnd>());
  /// Does nothing the second time.
  void Deinit();
  /// Once Init has run.
  bool IsOpen() const { return mVram != nullptr; }
  /// Before a cutscene; ResetDevice follows it.
  void Suspend();
  void ResetDevice();
  /// Shows the drawing buffer and clears the other, as after a change of the clear colour.
  void ResetDisplay();
  void SetClearColor(const Vector4& colour);

  /// Waits for the vertical blank, running the draw callback meanwhile, and shows the frame just drawn.
  void SwapBuffers();
  void BeginFrame();
  /// Sends what is left of the frame and closes it.
  void CloseTags();
  void EndFrame(bool showNow);
  void DrawFade();

  /// Room for `count` quadwords at the end of the packet. Outgrowing the half is fatal.
  std::span<Quadword> Append(size_t count);
  void Add(const Quadword& quadword) { Append(1)[0] = quadword; }
  /// The tag's loop count is filled in when it is closed, which the next tag does too.
  void OpenGifTag(const host::gfx::GifTag& tag);
  void CloseGifTag(bool endOfPacket);
  /// True when it kicked. With `keepTag` the open tag carries on in the next packet.
  bool Flush(bool keepTag = false, bool onlyIfFull = false);
  /// Changes the bits of `mask`. The other bits of a register that was never written are sent as ones.
  void SetReg(Reg reg, uint64_t value, uint64_t mask = ~uint64_t{0});
  /// Makes the drawing buffer the target again after drawing into a texture.
  void SyncDrawEnv();

  /// Inside a frame, what is written from here to SwapReserved is set aside, and joins the packet at CommitReserved.
  void ReserveFront(int quadwords);
  void SwapReserved();
  void CommitReserved();

  void SavePacket();
  void RestorePacket();

  // The diagnostic overlay. Boxes are in window coordinates, whose middle is the screen's.

  /// Each into the tag that its Open call has opened. The box of a text is that of its first character.
  void OpenTextTag();
  void PrintText(std::string_view text, const Box& box, const Vector4& colour);
  void OpenRectTag();
  void DrawRect(const Box& box, const Vector4& colour);

  void PrintFrameStats();
  void PrintTimers(float fullScaleMs);
  void PrintFps();

  int Width() const { return mFormat.width; }
  int Height() const { return mFormat.height; }
  int BytesPerPixel() const { return mBytesPerPixel; }
  int DepthBytesPerPixel() const { return mFormat.depthPsm == host::gfx::Psm::Z24 ? 3 : 2; }
  bool FrameOpen() const { return mFrameOpen; }
  uint64_t CachedReg(Reg reg) const { return mRegCache[static_cast<size_t>(reg)]; }
  /// The first word of video memory behind the depth buffer.
  int TextureVramBase() const;
  /// Exists from Init on.
  VramMgr& Vram() { return *mVram; }
  PsFrameStats& FrameStats() { return mFrameStats; }
  Fade& FadeSettings() { return mFade; }

 private:
  static constexpr int kFramesPerAverage = 5;

  /// Memory that is being filled.
  struct Cursor {
    std::span<Quadword> memory;
    size_t size = 0;
  };

  struct FrameRate {
    int countdown = kFramesPerAverage;
    float frameMs = 0, syncMs = 0;
    int lastFps = 0, lastSync = 0;
  };

  static host::gfx::Rgbaq ToRgbaq(const Vector4& colour);

  /// The vertical-blank handler: it only counts, and all waiting is done on the count.
  void PsVSyncCallback() { ++mVblankCount; }
  void ChooseFormats();
  void StartMicroprogram();
  void UseHalf(host::EeAddress half);
  void ShowDrawBuffer();
  void ForgetReg(Reg reg);
  void DisableDepthTest();
  /// The overlay's top left corner, with the size of a character.
  Box OverlayCorner() const;

  std::unique_ptr<PsBackEnd> mBackEnd;
  std::unique_ptr<VramMgr> mVram;

  host::gfx::BufferFormat mFormat;
  int mBytesPerPixel = 0;
  host::gfx::DoubleBuffer mBuffers;
  int mDrawBuffer = 0;
  Vector4 mClearColour{0, 0, 0, 1};
  Fade mFade;

  host::InterruptHandler mVblankHandler;
  int64_t mVblankCount = 0;
  int64_t mVblankTarget = 0;

  host::EeAddress mHalf;
  Cursor mCursor;
  Cursor mOtherCursor;  ///< during a reservation, the one that is not being written
  std::vector<Quadword> mReserved;
  std::vector<Quadword> mSavedPacket;
  Quadword* mpGifTag = nullptr;
  Quadword* mpDirect = nullptr;  ///< the codes ahead of the open run of GIF data
  bool mFrameOpen = false;

  std::array<uint64_t, host::gfx::kRegisterCount> mRegCache{};
  std::bitset<host::gfx::kRegisterCount> mRegKnown;

  PsFrameStats mFrameStats;
  FrameRate mFrameRate;
};
