#pragma once

// The main processor's DMA channels. A transfer to the VIF or the GIF is over when its send returns, so there is
// never a channel or a path to wait for; only the completion interrupt comes a moment later.
// A damaged chain is reported, and stops its channel.

#include <array>
#include <cstdint>

#include "host/gfx/Packet.h"
#include "host/memory/Memory.h"

namespace host::gfx {

enum class Channel { Vif0, Vif1, Gif, FromIpu, ToIpu };

/// With it, the two VIF codes in each tag are sent ahead of the tag's data.
enum class TagTransfer : bool { Off, On };

/// Sends `quadwords` of plain data to the VIF or the GIF.
void SendNormal(Channel channel, EeAddress data, size_t quadwords);
/// Sends the chain that begins with the tag at `firstTag`.
void SendChain(Channel channel, EeAddress firstTag, TagTransfer tags = TagTransfer::Off);

/// One channel's registers, and the walk along its chain. Addresses are in the form of ToDmaAddress.
/// A device that takes its input at its own pace pulls it from here.
class DmaChannel {
 public:
  // The bits of `control`. Its upper half repeats bits 16 to 31 of the last tag read.
  static constexpr uint32_t kFromMemory = 0x001;
  static constexpr uint32_t kChainMode = 0x004;
  static constexpr uint32_t kTagTransfer = 0x040;
  static constexpr uint32_t kRunning = 0x100;
  static constexpr int kTagIdShift = 28;

  uint32_t control = 0;
  uint32_t address = 0;  ///< of the next data
  uint32_t count = 0;    ///< quadwords left there
  uint32_t tagAddress = 0;

  bool Running() const { return control & kRunning; }

  /// The next piece of the transfer, at most `limit` quadwords; empty once the channel has stopped, which it does
  /// with the last data. A channel that is started with a count finishes that first, as the data of the tag that
  /// `control` names.
  ByteView Pull(size_t limit = SIZE_MAX);

  /// False when the chain, from here on, goes round in a circle.
  bool Ends() const;

 private:
  /// Moves on to the next tag's data and returns the tag's bytes; none when the chain is damaged.
  ByteView ReadTag();
  void StopAfterLastData();
  ByteView Fail(const char* problem);

  std::array<uint32_t, 2> mReturnAddresses{};
  size_t mCallDepth = 0;
  bool mReturnedFromTop = false;
};

DmaChannel& GetChannel(Channel channel);

/// The controller's own registers. Transfers run only while the controller is enabled; releasing cycles to the
/// processor changes nothing here. A channel's status bit (1 << its Channel) is set when its transfer ends, just
/// before its completion interrupt.
inline constexpr uint32_t kDmaEnable = 0x1;
inline constexpr uint32_t kDmaReleaseCycles = 0x2;
uint32_t DmaControl();
void SetDmaControl(uint32_t control);
uint32_t DmaStatus();
/// Clears the status bits that are set in `bits`.
void ClearDmaStatus(uint32_t bits);
/// Stops every channel, forgets their registers and pending completions, clears the status and enables the
/// controller.
void ResetDma();

}  // namespace host::gfx
