#pragma once

/// Menu texts that several online screens show.
namespace MetNetText {

inline constexpr int kOriginalDisc = 923;
inline constexpr int kCustom = 966;
inline constexpr int kConnecting = 1023;
inline constexpr int kRequesting = 1026;
inline constexpr int kVornNet = 1048;

}  // namespace MetNetText
