// What konfigo reads from outside: the access numbers' answer, the registration form, network records from the
// card, its settings file, keyboard layouts and GIF pictures.

#include <algorithm>

#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/access/GanParser.h"
#include "konfigo/setup/netcnf/NetIf.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/osk/Osk.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

using namespace konfigo;

void Read(const fuzz::Choice& choice) {
  const std::string_view text = host::AsText(choice.input);
  switch (choice.which) {
    case 0: {
      GANParser parser;
      parser.SetText(text);
      parser.Parse();
      int count = 0;
      parser.GetNumberCount("212", count);
      char related[8];
      parser.GetRelated(0, "212", related, sizeof related);
      break;
    }
    case 1: {
      static RpFormData form;
      form = {};
      RpParseForm(text, form);
      break;
    }
    case 2: {
      // A record always arrives whole, at its fixed size.
      host::Bytes record(NetCnfData::kSize);
      std::copy_n(choice.input.begin(), std::min(choice.input.size(), record.size()), record.begin());
      NetCnfData::Decode(record);
      break;
    }
    case 3:
      ParseSetupSettings(text);
      break;
    case 4: {
      OskLayout layout;
      OskParseLayout(text, layout);
      break;
    }
    default:
      GifDecode(choice.input, true);
  }
}

const fuzz::Define kTarget({.choices = 6, .read = Read});

}  // namespace
