// Sound banks, the sound module's MIDI blocks and stream headers.

#include "iop/717snd/banks/Bank.h"

#include "fuzz/Fuzz.h"
#include "host/modules/synth/SoundBank.h"
#include "iop/717snd/disc/StreamPart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Bytes 06 41 pick reader 2, as 6 % 4 = 2, and hand it the single byte 41; an empty input goes
  // to reader 0.
  const fuzz::Choice choice(data, size, 4);
  fuzz::Guard([&] {
    switch (choice.which) {
      case 0:
        host::SoundBank::Read(choice.input);
        break;
      case 1:
        // Parse can come back with nothing, so Place runs just for a bank that was accepted.
        if (auto bank = snd717::Bank::Parse(choice.input)) bank->Place(0x1000);
        break;
      case 2:
        snd717::MidiBlock::Parse(choice.input);
        break;
      default:
        snd717::StreamHeader::Parse(choice.input);
    }
  });
  return 0;
}
