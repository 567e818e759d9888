// What the disc menu reads: its packed archive, resource sets, models and fonts.

#include <memory>

#include "host/disc/FileService.h"
#include "kioska/app/FfArchive.h"
#include "kioska/gfx/Font.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Vram.h"
#include "kioska/res/ResMan.h"
#include "kioska/vu/Model.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

std::unique_ptr<kioska::ResMan> gResources;

void Prepare() {
  kioska::VramReset();
  kioska::GsInit(640, 448);
  gResources = std::make_unique<kioska::ResMan>(kioska::ResMan::kMenuSlots);
  kioska::SetResMan(gResources.get());
  kioska::GsFlip();
}

void Read(const fuzz::Choice& choice) {
  const host::ByteView input = choice.input;
  switch (choice.which) {
    case 0: {
      // The first two bytes say where the table ends and the data begins.
      const size_t split = input.size() < 2 ? 0 : std::min<size_t>(input[0] | input[1] << 8, input.size() - 2);
      const host::ByteView rest = input.size() < 2 ? input : input.subspan(2);
      gResources->LoadFromMemory(rest.first(split), rest.subspan(split));
      gResources->DeleteByType(255, 0);
      break;
    }
    case 1: {
      kioska::Model model(input);
      break;
    }
    case 2: {
      kioska::txFont font(input, gResources.get());
      font.Draw("AB^BRU A\n^S2 2 B", 10, 10);
      // As every frame of the menu ends, or the drawing piles up.
      kioska::GsFlip();
      break;
    }
    default:
      if (host::file::Save("host0:fuzz.ff", input) >= 0 && kioska::FfMount("host0:fuzz.ff")) {
        kioska::FfLoad("menu.tbl");
        kioska::FfUnmount();
      }
  }
}

const fuzz::Define kTarget({.choices = 4, .prepare = Prepare, .read = Read});

}  // namespace
