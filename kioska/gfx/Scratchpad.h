#pragma once

// The processor's 16 KB scratchpad, where the menu builds its GS packets before sending them by DMA.

#include <span>

#include "host/gfx/Dma.h"
#include "host/gfx/Packet.h"

namespace kioska {

inline constexpr size_t kScratchpadQuadwords = host::kScratchpadSize / host::gfx::kQuadwordSize;
/// The font batches use two halves of this size from the start on.
inline constexpr size_t kScratchpadHalfQuadwords = 256;

inline std::span<host::gfx::Quadword> Scratchpad(size_t firstQuadword = 0, size_t count = kScratchpadQuadwords) {
  return host::gfx::QuadwordsAt(host::kScratchpad + firstQuadword * host::gfx::kQuadwordSize, count);
}
inline host::EeAddress ScratchpadAddress(size_t quadword = 0) {
  return host::kScratchpad + quadword * host::gfx::kQuadwordSize;
}

/// Sends what a writer built at the scratchpad's start as plain GIF data.
inline void SendScratchpad(const host::gfx::PacketWriter& packet) {
  host::gfx::SendNormal(host::gfx::Channel::Gif, host::kScratchpad, packet.Size());
}

}  // namespace kioska
