#pragma once

// The requests of the disc menu's sound server, the module "tonvark": a sound bank played from MIDI notes, and one
// looping wave stream. Every payload is 32-bit words unless said otherwise; every reply is one word.

#include <cstdint>

namespace host::tonvark {

inline constexpr uint32_t kService = 0x69696969;

enum Command : uint32_t {
  kInit = 0,          ///< {buffer size}: answers the address of the MIDI buffer
  kShutDown = 16,     ///< stops everything
  kLoadBank = 32,     ///< a path with its terminator: answers a bank handle, 0 when it failed
  kBankSetting = 48,  ///< {1, handle}
  kNote = 96,         ///< {0, channel, note, velocity}
  kStreamOpen = 176,  ///< {stream} and a path with its terminator: answers 0, or a negative error
  kStreamMode = 192,  ///< {stream, StreamMode}
  kStreamStatus = 208,
  kStreamVolume = 224,   ///< {stream, 0 to 4095}
  kMasterSetting = 240,  ///< {volume 0 to 4095, 0}: the master volume of both cores
  kWideSetting = 241,    ///< six words
};

/// Requests that the menu never sends. The server accepts them and answers 0.
enum ReservedCommand : uint32_t {
  kReserved64 = 64,    ///< {a, b, c}
  kReserved80 = 80,    ///< {a, b}
  kReserved112 = 112,  ///< a string with its terminator
  kReserved128 = 128,  ///< {a, b}
  kReserved144 = 144,  ///< {a, k} with k 0 to 3
  kReserved160 = 160,  ///< {a}
  kReserved513 = 513,  ///< {a}
};

/// kFourth is accepted and changes nothing.
enum StreamMode : uint32_t { kPlay = 0, kPause = 1, kStop = 2, kFourth = 3 };

/// What kStreamStatus answers while the stream plays.
inline constexpr uint32_t kStreamPlaying = 4096;
inline constexpr uint32_t kMaxVolume = 4095;

/// The MIDI buffer takes blocks by DMA: a byte count, a waiting flag and then whole MIDI messages laid end to end.
/// Each block plays on arrival.
struct MidiBlockHeader {
  static constexpr uint32_t kBlockSize = 256;
  static constexpr uint32_t kSize = 8;
  uint32_t count = 0;
  uint32_t waiting = 0;
};

/// The wave stream is a RIFF file of 16-bit stereo PCM at 48 kHz.
inline constexpr int kStreamRate = 48000;

}  // namespace host::tonvark
