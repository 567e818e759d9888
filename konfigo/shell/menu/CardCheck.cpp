#include "konfigo/shell/menu/CardCheck.h"

#include <array>
#include <string>

#include "host/card/Card.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {
namespace {

namespace card = host::card;

constexpr int kListEntries = 32;
constexpr int kFormatPollFrames = 30;

card::Slot Current() { return {Card().port, Card().slot}; }

std::string WithSize(std::string_view text) {
  std::string result(text);
  const size_t at = result.find("%i");
  if (at != std::string::npos) result.replace(at, 2, std::to_string(kSpaceNeededKb));
  return result;
}

enum class FormatStep { Ask = 0, Answer = 1, Formatting = 2 };

struct CardPage {
  int page;
  std::string_view title;
  std::array<std::string_view, 4> captions;
  std::string_view body;
  std::string_view help;
};

constexpr CardPage kFull{
    240,
    "Memory Card Full",
    {"HELP", "MAIN MENU", "", "CONTINUE"},
    "Unable to find a memory card (DZ2)\nin MEMORY CARD slot 1 with enough\nfree space.\n\nPlease insert a memory card "
    "(DZ2)\nwith at least %iKB free and press\nthe [X] button to continue.",
    "The memory card (DZ2) that you have\ninserted is full.\nYou will need to insert a new\nmemory card (DZ2) with at "
    "least\n%iKB free to proceed.\n\n\nPress the [T1] button to exit Help."};
constexpr CardPage kNone{
    241,
    "No Memory Card",
    {"HELP", "MAIN MENU", "", "CONTINUE"},
    "Unable to find a memory card (DZ2) in\nMEMORY CARD slot 1.\n\nPlease insert a memory card (DZ2) with\nat least "
    "%iKB and press the [X] button\nto continue.",
    "No memory card (DZ2) was detected\nin MEMORY CARD slot 1.\nYou will need to insert a memory\ncard (DZ2) into "
    "MEMORY CARD slot 1\nto proceed.\n\n\nPress the [T1] button to exit Help."};
constexpr CardPage kUnformatted{
    242,
    "Unformatted Memory Card",
    {"HELP", "MAIN MENU", "", "OK"},
    "Your memory card (DZ2) in MEMORY\nCARD slot 1 is unformatted.\n\nSelect FORMAT and press the [X] button\nto "
    "format or insert a different memory\ncard (DZ2) and select DO NOT FORMAT.",
    "The memory card (DZ2) that you have\ninserted is unformatted. To format\nyour memory card (DZ2), press the\n[T] "
    "button to exit help, select FORMAT\nand press the [X] button.\n\n\nPress the [T1] button to exit Help."};
constexpr CardPage kFormatting{243,
                               "Formatting Memory Card",
                               {"", "", "", ""},
                               "Formatting the memory card (DZ2).\n\nPlease do not remove the memory card\n(DZ2) from "
                               "MEMORY CARD slot 1.",
                               ""};
constexpr CardPage kFailed{244,
                           "Could Not Format Memory Card",
                           {"", "MAIN MENU", "", "CONTINUE"},
                           "Failed to format memory card (DZ2).\n\n\n\n\n\n\n\nPress the [X] button to continue.",
                           ""};

void BuildPage(const CardPage& page) {
  MenuCreate(page.page, page.title, page.captions[0], page.captions[1], page.captions[2], page.captions[3]);
  MenuStr(WithSize(page.body), 100, 130, Align::Left).substitute = true;
  if (!page.help.empty()) MenuHelp(0, WithSize(page.help), 40, 60, Align::Left);
}

void InvisibleButton() {
  MenuAddButton("", 0, 0, Align::Centre, 0, [](TControl&) { MCCheckAndContinue(); });
}

bool NoUsableCard(int result, const card::Info& info) {
  return result < card::kUnformatted || info.type != card::Type::Card;
}

}  // namespace

CardState& Card() { return host::Device<CardState>(); }

void MCInit() {
  Card() = {};
  for (const char* module : {"sio2man.irx", "mcman.irx", "mcserv.irx"}) QivLoadModule(module, {}, true);
  if (card::GetInfo(Current(), nullptr)) card::Wait();
}

bool MCFileExists(std::string_view path, size_t* size) {
  if (!card::GetInfo(Current(), nullptr)) return false;
  if (card::Wait() < card::kChanged) return false;
  std::array<card::DirectoryEntry, kListEntries> entries;
  if (!card::List(Current(), path, false, entries)) return false;
  if (card::Wait() < 1) return false;
  if (size) *size = entries[0].size;
  return true;
}

bool MCNetConfigExists() { return MCFileExists(kNetConfigPath); }

bool MCLoad(std::string_view path, host::ByteSpan buffer) {
  const std::string text(path);
  if (!card::Open(Current(), path, card::kRead)) return false;
  const int descriptor = card::Wait();
  if (descriptor < 0) {
    host::Printf("MCLoad() error: Can't open %s\n", text.c_str());
    return false;
  }
  // The file is closed whatever the read gave, or a failed read would keep it open for the rest of the run.
  const int read = card::Read(descriptor, buffer) ? card::Wait() : -1;
  if (card::Close(descriptor)) card::Wait();
  if (read < 0) return false;
  return static_cast<size_t>(read) == buffer.size();
}

bool MCFormat() {
  CardState& state = Card();
  if (!state.formatPending) state.formatPending = card::Format(Current());
  return state.formatPending;
}

void MCPoll() {
  CardState& state = Card();
  ++state.frames;
  if (state.formatPending && state.frames % kFormatPollFrames == 0 && card::Poll()) state.formatPending = false;
}

bool MCCheckSpace() {
  host::Print("Started Checking Memory Card....\n");
  Card().port = 0;
  int needed = kSpaceNeededKb;
  if (MCNetConfigExists()) {
    needed = kSpaceWithConfigKb;
    host::Print("net config exists\n");
  }
  if (MCFileExists(kRegistrationPath)) {
    needed -= kRegistrationKb;
    host::Print("registration exists\n");
  }
  card::Info info;
  int result = card::kNoCard;
  if (card::GetInfo(Current(), &info)) {
    std::optional<int> answer;
    while (!(answer = card::Poll())) host::Idle();
    result = *answer;
  }
  host::Printf("mc_free = %d  memneeded = %d\n", info.freeKb, needed);
  int page = 0;
  if (NoUsableCard(result, info)) {
    page = kPageNoCard;
  } else if (!info.formatted) {
    page = kPageUnformatted;
  } else if (info.freeKb < needed) {
    host::Printf("mc_free = %d   needed = %d\n", info.freeKb, needed);
    page = kPageCardFull;
  }
  host::Print("Finished Checking Memory Card....\n");
  if (page) MenuGoto(page, true, true);
  return page != 0;
}

void MCCheckAndContinue() {
  if (MCCheckSpace()) return;
  // The buttons follow the card in the slot now, not one that an earlier check or load found.
  const bool configured = MCNetConfigExists();
  if (configured) NetManager().cnf_on_card = 1;
  const bool registered = MCFileExists(kRegistrationPath);
  if (registered) {
    RpLoad();
    SpSetUserDataKeys();
  }
  MenuGoto(registered ? kPageSetupSplash : kPageRegistrationSplash, true, true);
  if (configured) MainShowNetworkButtons(true);
}

void MCStartupCheck() {
  Card().slot = 0;
  const bool configured = MCNetConfigExists();
  if (configured) NetManager().cnf_on_card = 1;
  const bool failed = MCCheckSpace();
  const bool registered = MCFileExists(kRegistrationPath);
  if (registered) {
    RpLoad();
    SpSetUserDataKeys();
  }
  if (!failed) MenuGoto(registered ? kPageSetupSplash : kPageRegistrationSplash, true, true);
  if (configured) MainShowNetworkButtons(true);
}

void MCFormatFrame() {
  if (MenuInTransition()) return;
  MenuPage& page = MenuCurrentPage();
  switch (static_cast<FormatStep>(page.entryState)) {
    case FormatStep::Ask:
      if (card::GetInfo(Current(), &Card().info)) page.entryState = static_cast<int>(FormatStep::Answer);
      break;
    case FormatStep::Answer: {
      const auto answer = card::Poll();
      if (!answer) break;
      if (NoUsableCard(*answer, Card().info)) {
        MenuGoto(kPageNoCard, true, true);
      } else if (Card().info.formatted) {
        MenuGoto(kPageFormatFailed, true, true);
      } else {
        MCFormat();
        page.entryState = static_cast<int>(FormatStep::Formatting);
      }
      break;
    }
    case FormatStep::Formatting:
      host::Printf("mc called = %d\n", Card().formatPending ? 1 : 0);
      if (!Card().formatPending) MCCheckAndContinue();
      break;
  }
}

void MCBuildPages() {
  for (const CardPage* page : {&kFull, &kNone}) {
    BuildPage(*page);
    InvisibleButton();
  }
  BuildPage(kUnformatted);
  MenuAddButton("DO NOT FORMAT", 320, 280, Align::Centre, 0, [](TControl&) { MCCheckAndContinue(); });
  MenuAddButton("FORMAT", 320, 310, Align::Centre, kPageFormatting, MenuGotoTarget);
  BuildPage(kFormatting);
  MenuBuildingPage().screen->callback = [](TComponent&) { MCFormatFrame(); };
  BuildPage(kFailed);
  InvisibleButton();
}

}  // namespace konfigo
