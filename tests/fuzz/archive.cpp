// vorn's archives and gzip members, as they come from the disc.

#include <algorithm>
#include <vector>

#include "tests/fuzz/support/Fuzz.h"
#include "vorn/platform/file/Gzip.h"
#include "vorn/platform/file/OpenArkObject.h"

namespace {

const fuzz::Define kTarget({
    .choices = 2,
    .read =
        [](const fuzz::Choice& choice) {
          if (choice.which == 0) {
            // The tables always arrive as a whole block, as the block fetcher reads it.
            std::vector<uint8_t> block(kArkBlockSize);
            std::ranges::copy(choice.input.first(std::min<size_t>(choice.input.size(), kArkBlockSize)), block.begin());
            OpenArkObject archive("fuzz.ark", 1, 0);
            if (!archive.ReadTables(block, 8 * kArkBlockSize)) return;
            archive.Find(ArkName(archive.Root() + "/a/b.rnd"));
            for (int block = 0; block < 4; ++block) archive.PhysicalBlock(block);
          } else {
            std::vector<uint8_t> out(1 << 16);
            GzipUnpackMemory(choice.input.data(), static_cast<int>(choice.input.size()), out.data(),
                             static_cast<int>(out.size()));
          }
        },
});

}  // namespace
