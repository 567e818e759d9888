/*
 * Ties the picture decoder to the video ring through callbacks that capture this object, so it
 * must stay in place while the decoder lives. Create makes the decoder first and the ring second,
 * and the callbacks use the ring unchecked, so decoding can start only after Create has succeeded.
 */
#include "vorn/media/CutsceneDecoder.h"

#include <array>

#include "host/kernel/System.h"
#include "vorn/core/Console.h"

namespace {

constexpr std::array<uint8_t, 4> kSequenceEnd = {0, 0, 1, host::movie::kSequenceEndCode};

}  // namespace

bool CutsceneDecoder::Create(uint32_t units, uint32_t stamps) {
  mLibrary = std::make_unique<host::movie::PictureDecoder>(host::movie::PictureDecoder::Callbacks{
      .error =
          [this](std::string_view message) {
            mLastError = message;
            ConsolePrintf("%.*s\n", static_cast<int>(message.size()), message.data());
          },
      .noData =
          [this] {
            host::Yield();
            mVideoRing->AddDma();
          },
      .timeStamp = [this] { return mVideoRing->GetStamp(mLibrary->InputState()); },
      .stopDma = [this] { mVideoRing->StopDma(mLibrary->InputState()); },
      .restartDma = [this] { return mVideoRing->RestartDma(); },
  });
  mState = CutsceneDecoderState::Playing;
  mVideoRing = std::make_unique<CutsceneVideoRing>(units, stamps, [](const char* text) { ConsolePrintf("%s", text); });
  return mVideoRing->Ok();
}

void CutsceneDecoder::Delete() {
  mVideoRing.reset();
  mLibrary.reset();
}

bool CutsceneDecoder::WriteEndCode() {
  // Nothing copied means no room: the state is unchanged and the caller can try again.
  if (mVideoRing->BeginPut().CopyIn({kSequenceEnd, {}}) == 0) return false;
  mVideoRing->EndPut(kSequenceEnd.size());
  mVideoRing->Flush();
  // Only Playing moves on, so a skip that was requested meanwhile is not overwritten.
  if (mState == CutsceneDecoderState::Playing) mState = CutsceneDecoderState::EndWritten;
  return true;
}

bool CutsceneDecoder::IsDrained() { return mVideoRing->PendingBytes() == 0 && mLibrary->ReferenceBuffersEmpty(); }
