// The small text files that name a server: vorn's "VORN/SERVER.TXT" from the disc, and konfigo's "KONFIGO/IP.TXT" from
// the second memory card.

#include "konfigo/setup/netcnf/NetCnfManager.h"
#include "tests/fuzz/support/Fuzz.h"
#include "vorn/core/app/ServerFile.h"

namespace {

const fuzz::Define kTarget({
    .choices = 2,
    .read =
        [](const fuzz::Choice& choice) {
          const std::string_view text = host::AsText(choice.input);
          if (choice.which == 0) {
            ParseServerFile(text);
          } else {
            uint32_t address = 0;
            int port = 0;
            konfigo::NetParseServerText(text, address, port);
          }
        },
});

}  // namespace
