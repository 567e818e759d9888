#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "host/sound/Adpcm.h"
#include "host/sound/Envelope.h"
#include "host/sound/Gain.h"

namespace host {

/// One of the sound processor's voices: it plays ADPCM blocks from sound memory at a pitch, under an envelope.
/// Addresses are rounded down to a block and wrap at the end of sound memory.
class Voice {
 public:
  Voice() { SetEnvelope({}); }

  /// Each side from -`kFullVolume` to `kFullVolume`.
  void SetVolume(StereoVolume volume) { mGain.Set(volume); }
  StereoVolume Volume() const { return mGain.Volume(); }
  /// 0, which holds the voice where it is, to `kMaxPitch`.
  void SetPitch(int pitch);
  int Pitch() const { return mPitch; }
  void SetEnvelope(Envelope envelope) { mEnvelope.Set(envelope); }
  /// Whether the voice goes to its core's output (at first it does) and to its reverb (at first it does not).
  void SetDry(bool dry) { mDry = dry; }
  void SetReverb(bool reverb) { mReverb = reverb; }
  bool IsDry() const { return mDry; }
  bool HasReverb() const { return mReverb; }

  /// Puts a resonant low-pass filter with this cutoff in Hz after the sample; 0, as at first, takes it out.
  void SetLowPass(float cutoff);

  /// Where the next `KeyOn` starts.
  void SetStartAddress(uint32_t address);
  uint32_t StartAddress() const { return mStartAddress; }
  /// Where the voice goes after a block with the end flag. Until the next `KeyOn`, loop-start flags do not move it.
  void SetLoopAddress(uint32_t address);
  /// Moves a playing voice to the start of a block.
  void SetPlayAddress(uint32_t address);
  /// The block being played.
  uint32_t PlayAddress() const { return mPlayAddress; }

  void KeyOn();
  /// Begins the release.
  void KeyOff() { mEnvelope.KeyOff(); }
  /// Ends the voice without a release.
  void Stop();

  /// The envelope's level, 0 to `kFullLevel`.
  int Level() const { return mEnvelope.Level(); }
  /// True from `KeyOn` until the envelope or the sample has ended.
  bool IsSounding() const { return !mEnvelope.IsOff(); }

  /// Adds the next frames to its core's two buses, which have the same length.
  void Mix(std::span<const uint8_t> memory, std::span<MixFrame> dry, std::span<MixFrame> wet);

 private:
  MixFrame NextFrame(std::span<const uint8_t> memory);
  void ShiftInSample(std::span<const uint8_t> memory);
  void LoadBlock(std::span<const uint8_t> memory);
  void LeaveBlock();
  float Interpolate() const;
  float LowPass(float sample);

  Gain mGain{kFullVolume};
  EnvelopeGenerator mEnvelope;
  int mPitch = 0;
  float mFilterStep = 0;
  float mFilterLow = 0, mFilterBand = 0;
  bool mDry = true;
  bool mReverb = false;

  uint32_t mStartAddress = 0;
  uint32_t mLoopAddress = 0;
  uint32_t mPlayAddress = 0;
  bool mLoopAddressPinned = false;

  adpcm::History mHistory;
  std::array<int16_t, adpcm::kBlockSamples> mBlock{};
  uint8_t mBlockFlags = 0;
  uint32_t mNextSample = 0;        ///< In `mBlock`; 0 means that the block is still to be loaded.
  std::array<float, 4> mWindow{};  ///< The latest samples. The voice is between the middle two.
  int mFraction = 0;               ///< How far between them, in units of pitch.

  MixFrame mLastFrame;
  MixFrame mTail;  ///< What was sounding when the voice was cut off, fading out so that the cut does not click.
};

}  // namespace host
