#pragma once

#include <cstdint>

/// The numbers of an MPEG-2 program stream and of the video stream inside it.
namespace host::movie {

/// Every start code is these three bytes and one of the values below.
inline constexpr uint32_t kStartCodePrefix = 0x000001;
inline constexpr uint32_t kStartCodeBytes = 4;

inline constexpr uint8_t kPictureCode = 0x00;
inline constexpr uint8_t kSequenceCode = 0xB3;
inline constexpr uint8_t kSequenceEndCode = 0xB7;
inline constexpr uint8_t kGroupCode = 0xB8;
inline constexpr uint8_t kProgramEndCode = 0xB9;
inline constexpr uint8_t kPackCode = 0xBA;
inline constexpr uint8_t kPrivateStreamCode = 0xBD;
inline constexpr uint8_t kVideoStreamCode = 0xE0;  ///< plus the channel, 0 to 15

/// In a packet's second flag byte.
inline constexpr uint8_t kHasPts = 0x80, kHasDts = 0x40;
inline constexpr int64_t kTimeStampRate = 90'000;

/// A sound packet is a private packet whose data begins with these two bytes and a big-endian 16-bit channel.
inline constexpr uint16_t kPcmMark = 0xFFA0;
inline constexpr uint32_t kPcmPrefixBytes = 4;

/// Negative when absent.
struct TimeStamps {
  int64_t pts = -1, dts = -1;
};

}  // namespace host::movie
