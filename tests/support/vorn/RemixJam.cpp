/*
 * Builds a jam's block field by field in the application's shared memory stream, and reads that
 * stream back as bytes.
 */
#include "tests/support/vorn/RemixJam.h"

#include <cstdio>
#include <cstring>

#include "host/card/Card.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/MemStream.h"

namespace test {

void PutJam(const std::string& level, const std::string& phrases) {
  constexpr int kField = 32;
  IOBPreallocMemStream& stream = *TheApp().ResetMemStream();
  char field[kField] = {};
  // Copies at most 31 characters, so the zeroed field still ends in a zero byte.
  level.copy(field, kField - 1);
  const char noName[kField] = {};
  // The leading zero keeps room for the length, which is known after the last section.
  stream << int32_t{0} << uint8_t{1};
  stream.Write(field, kField);
  stream.Write(noName, kField);
  stream << uint8_t{1};
  // One track's phrase database with no slots, and a section a byte of the text.
  stream << uint8_t{1} << int32_t{0} << static_cast<int32_t>(phrases.size());
  // Goes through `uint8_t` so that a byte such as 0xE9 is stored as 233 and not as a negative
  // number.
  for (const char byte : phrases) stream << int32_t{static_cast<uint8_t>(byte)};
  // The length counts its own four bytes too.
  const int32_t length = stream.Size();
  std::memcpy(stream.Data(), &length, sizeof length);
}

std::string SharedStreamBytes() {
  const host::ByteView view = TheApp().GetMemStream()->View();
  return std::string(reinterpret_cast<const char*>(view.data()), view.size());
}

std::filesystem::path RemixFolder(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "BAQZRT-40412r%02d", number);
  return host::card::Folder({0, 0}) / name;
}

}  // namespace test
