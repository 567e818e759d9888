// konfigo's data archive: its trailer and directory, and the members read by name through them.

#include <array>

#include "host/disc/FileService.h"
#include "host/memory/Memory.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/data/BigArchive.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

using namespace konfigo;

constexpr std::string_view kName = "fuzz.big";
/// Names that the sample archive holds, and one that it lacks.
constexpr std::string_view kMembers[] = {"xml/RpForm.xml", "pops/ATTlist.bin", "pops/ATT555.bin", "art/none.gif"};
constexpr size_t kBufferSectors = 8;

void Read(host::ByteView input) {
  if (host::file::Save(FilePath(kName), input) < 0) return;
  BigInit(kName);
  host::EeBuffer buffer(kBufferSectors * kBigSector);
  for (const std::string_view name : kMembers) BigLoad(buffer.Span(), name);
  size_t size = 0;
  BigMalloc(kMembers[0], &size);
  const BigMember member = BigOpen(kMembers[1]);
  BigRead(buffer.Span(), 1, BigSize(member, 0, static_cast<int>(host::file::Origin::End)), member, kBigSector);
  BigClose();
}

const fuzz::Define kTarget({
    // As konfigo reads it from the development host rather than from the disc.
    .prepare = [] { System().discMode = false; },
    .read = [](const fuzz::Choice& choice) { Read(choice.input); },
});

}  // namespace
