#pragma once

#include <cstdint>
#include <string_view>

#include "host/base/Bytes.h"

class OBStream;

/// The head of a jam's remix block, as the game leaves it in the shared stream and as remix files hold it: the
/// block's length, a mark, the level's folder and the remix's name, each in a zero-padded field, and a second mark.
/// One phrase database a track follows.
namespace JamBlock {

inline constexpr int kNameField = 32;
inline constexpr uint8_t kMark = 1;
/// Where the remix's name lies in the block.
inline constexpr int kNameOffset = 4 + 1 + kNameField;
/// The head alone.
inline constexpr int kHeadSize = kNameOffset + kNameField + 1;

/// Writes the head with a length of 0. A text is cut to its field with a terminator.
void WriteHead(OBStream& out, std::string_view level, std::string_view name);
/// Puts the length of the finished block into its first four bytes.
void SetLength(uint8_t* block, int32_t length);
/// Whether the phrase databases after the head, one a track, read whole and end where the block does: a block with
/// a damaged phrase or count in it would play with the tracks from there on empty.
bool PhrasesReadWhole(host::ByteView block);

}  // namespace JamBlock
