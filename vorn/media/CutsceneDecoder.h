#pragma once

// A cutscene's decoder: the picture decoder, the video ring that feeds it, the splitter that the stream callbacks are
// registered with, and the state that the read loop, the decode thread and the skip buttons share. The decoder's
// callbacks report its errors, feed the ring to it, give it the time stamps of its pictures and stop and restart the
// ring around its other work.

#include <cstdint>
#include <memory>
#include <string>

#include "host/kernel/Interrupts.h"
#include "host/movie/PictureDecoder.h"
#include "host/movie/Splitter.h"
#include "vorn/media/CutsceneBuffers.h"

enum class CutsceneDecoderState : int { Playing = 0, SkipRequested = 1, EndWritten = 2, Finished = 3 };

class CutsceneDecoder {
 public:
  /// Creates the picture decoder with its callbacks, and a video ring of `units` of 2048 bytes with room for
  /// `stamps` time stamps; the state is Playing. False when memory is short.
  bool Create(uint32_t units, uint32_t stamps);
  /// Deletes the video ring, then the picture decoder.
  void Delete();

  void AddStream(host::movie::StreamType type, int channel, host::movie::Splitter::Handler handler) {
    mSplitter.AddStream(type, channel, std::move(handler));
  }
  host::movie::Splitter& Splitter() { return mSplitter; }

  void RequestSkip() { mState = CutsceneDecoderState::SkipRequested; }
  CutsceneDecoderState State() const { return mState; }
  void SetState(CutsceneDecoderState state) { mState = state; }

  /// Writes the sequence end code and hands the last partial unit over. False while the ring has no 4 bytes free.
  bool WriteEndCode();
  /// True once the ring has handed everything over and no picture is on its way through the decoder.
  bool IsDrained();

  host::movie::PictureDecoder& Library() { return *mLibrary; }
  CutsceneVideoRing& VideoRing() { return *mVideoRing; }
  /// What the picture decoder last reported.
  const std::string& LastError() const { return mLastError; }
  void ClearError() { mLastError.clear(); }

  host::InterruptHandler vblankHandler, gifHandler;

 private:
  std::unique_ptr<host::movie::PictureDecoder> mLibrary;
  std::unique_ptr<CutsceneVideoRing> mVideoRing;
  host::movie::Splitter mSplitter;
  CutsceneDecoderState mState = CutsceneDecoderState::Playing;
  std::string mLastError;
};
