// vorn's records on a memory card: profiles, settings, playlists, and the remix index and its entries.

#include "tests/fuzz/support/Fuzz.h"
#include "tests/fuzz/support/Scripts.h"
#include "tests/support/Files.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/JukeboxPlayList.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/remix/RemixInfo.h"

namespace {

const fuzz::Define kTarget({
    .choices = 5,
    // A profile takes its campaign's figures from the album's scripts, which the sample disc holds.
    .prepare = [] { fuzz::StartVornScripts(test::SampleDiscPath()); },
    .read =
        [](const fuzz::Choice& choice) {
          IOBMemStream in(host::Bytes(choice.input.begin(), choice.input.end()));
          switch (choice.which) {
            case 0: {
              // As the profile file holds them: a count, then the profiles.
              const int count = in.ReadCount(4 * 6);
              for (int i = 0; i < count && !in.Fail(); ++i) MetPersonaData().Load(in);
              break;
            }
            case 1:
              GlobalSettings().Load(in);
              break;
            case 2:
              JukeboxPlayList().Load(in);
              break;
            case 3:
              RemixIndex().Load(in);
              break;
            default:
              RemixInfo().Load(in);
          }
        },
});

}  // namespace
