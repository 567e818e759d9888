// Sound banks, the sound module's MIDI blocks and stream headers.

#include "iop/717snd/banks/Bank.h"

#include "host/modules/synth/SoundBank.h"
#include "iop/717snd/disc/StreamPart.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

const fuzz::Define kTarget({
    .choices = 4,
    .read =
        [](const fuzz::Choice& choice) {
          // One input goes to one parser, and no result is looked at except the bank's.
          switch (choice.which) {
            case 0:
              host::SoundBank::Read(choice.input);
              break;
            case 1:
              // Only a bank that parsed is placed; an input that Parse turns down ends here.
              if (auto bank = snd717::Bank::Parse(choice.input)) bank->Place(0x1000);
              break;
            case 2:
              snd717::MidiBlock::Parse(choice.input);
              break;
            // Takes choice 3, the last of the four.
            default:
              snd717::StreamHeader::Parse(choice.input);
          }
        },
});

}  // namespace
