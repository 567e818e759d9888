/*
 * Writes the head of a jam block and checks what follows it. WriteHead comes first with a length
 * of 0, and SetLength patches the real length in once the finished block's size is known.
 */
#include "vorn/game/JamBlock.h"

#include <algorithm>
#include <cstring>

#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"

namespace JamBlock {
namespace {

void WriteField(OBStream& out, std::string_view text) {
  char field[kNameField] = {};
  // At most 31 characters are copied, so the zeroed last byte stays as the terminator.
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), kNameField - 1));
  out.Write(field, kNameField);
}

}  // namespace

void WriteHead(OBStream& out, std::string_view level, std::string_view name) {
  out << int32_t{0} << kMark;
  WriteField(out, level);
  WriteField(out, name);
  out << kMark;
}

void SetLength(uint8_t* block, int32_t length) { std::memcpy(block, &length, sizeof length); }

bool PhrasesReadWhole(host::ByteView block) {
  if (block.size() < static_cast<size_t>(kHeadSize)) return false;
  IOBMemStream in(block.data(), static_cast<int>(block.size()));
  in.Seek(kHeadSize);
  // A block of exactly 70 bytes, the head alone, has nothing to skip and passes.
  while (in.Remaining() > 0) {
    if (!PhraseDatabase::Skip(in)) return false;
  }
  return true;
}

}  // namespace JamBlock
