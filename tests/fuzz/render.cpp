// vorn's render files, and the texture levels that they name.

#include <vector>

#include "tests/fuzz/support/Fuzz.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/Streams.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace {

// Feeds the input either to the render manager's loader or to the texture level reader, once the
// manager is initialised.
const fuzz::Define kTarget({
    .choices = 2,
    .prepare = [] { Rnd::Manager::Init(); },
    .read =
        [](const fuzz::Choice& choice) {
          // The seeds for 0 are .rnd files and those for 1 .abm files, both already unpacked from
          // gzip.
          if (choice.which == 0) {
            Rnd::BufStream in(choice.input);
            Rnd::Manager::Load(in);
          } else {
            // The reader gets its own copy, so nothing it does to the bytes reaches the input.
            std::vector<uint8_t> copy(choice.input.begin(), choice.input.end());
            Rnd::ReadTexLevel(copy);
          }
        },
    .finish = [] { Rnd::Manager::DeleteAll(); },
});

}  // namespace
