#pragma once

// The requests of the MIDI service, the module "ezmidi", which plays sound banks on the sound processor.

#include <array>
#include <cstdint>

namespace host::midi_service {

inline constexpr uint32_t kService = 0x12346;

/// Bits of a request number. Without `kWithBlock` the argument is one word.
inline constexpr uint32_t kWaits = 0x8000;
inline constexpr uint32_t kWithBlock = 0x1000;

enum Request : uint32_t {
  SREQ_MIDI_AREA = 0x8010,     ///< Takes a size, and answers the address of the area for `MidiBlock`s.
  SREQ_RELEASE_BANK = 0x8130,  ///< Takes a port.
  SREQ_BANK_OPEN = 0x1050,     ///< Attaches a bank to a port, before or after its body has been sent.
  SREQ_BANK_CHUNK = 0x1070,    ///< Copies a piece of a body into sound memory.
  SREQ_HARD_EFFECTS = 0x10E0,
  SREQ_STOP = 0x00C0,
  SREQ_STATUS_DUMP = 0x00D0,
  SREQ_PAUSE = 0x00F0,
  SREQ_JAM_MODE = 0x0100,
  SREQ_MONO = 0x0110,
};

inline constexpr uint32_t kWordRequestBytes = 16;
inline constexpr uint32_t kBlockBytes = 128;
inline constexpr uint32_t kReplyBytes = 64;
inline constexpr uint32_t kMaxHeaderBytes = 65536;

/// MIDI needs no request: the client transfers the used part of a block to the first and the second block of the MIDI
/// area in turn, and its messages play on arrival.
struct MidiBlock {
  static constexpr uint32_t kSize = 1024;
  static constexpr uint32_t kHeaderSize = 8;

  uint32_t capacity = kSize;
  uint32_t count = 0;
  std::array<uint8_t, kSize - kHeaderSize> bytes{};
};
static_assert(sizeof(MidiBlock) == MidiBlock::kSize);

/// The block of `SREQ_BANK_OPEN` and of `SREQ_BANK_CHUNK`.
struct BankBlock {
  uint32_t headerAddress = 0;  ///< Opening only.
  uint32_t pieceAddress = 0;   ///< Chunks only.
  uint32_t size = 0;           ///< Of the body (0 when it is yet to come), or of the piece.
  uint32_t soundAddress = 0;
  int32_t port = 0;
  std::array<char, 108> name{};  ///< Of the body's file, if there is one.
};
static_assert(sizeof(BankBlock) == kBlockBytes);

struct EffectsBlock {
  std::array<uint16_t, 2> startWords{};
  std::array<uint8_t, 2> startBytes{};
  std::array<uint8_t, 2> unused1{};
  std::array<int32_t, 2> chorusRate{};
  std::array<int32_t, 2> chorusDepth{};
  std::array<uint8_t, 2> chorusShape{};
  std::array<uint8_t, 6> unused2{};
  uint16_t noPauseChannels = 0;  ///< Bit n: channel n plays on in a pause.
  uint16_t unused3 = 0;
  std::array<uint32_t, 2> logBuffers{};  ///< On the I/O processor; 0 without an error log.
  std::array<uint32_t, 2> logQueues{};   ///< On the main processor: a count word and text each.
  std::array<uint8_t, 76> unused4{};
};
static_assert(sizeof(EffectsBlock) == kBlockBytes);

}  // namespace host::midi_service
