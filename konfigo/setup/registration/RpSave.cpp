// The registration save: the card check before the detection, the save after the form pages, and formatting. Every
// card request is made in one frame and polled in the next ones, so the page keeps drawing.

#include "host/card/Card.h"
#include "host/disc/FileService.h"
#include "host/kernel/System.h"
#include "konfigo/setup/registration/RpCardFiles.h"
#include "konfigo/setup/registration/RpPages.h"
#include "konfigo/setup/registration/RpUpload.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/menu/CardCheck.h"

namespace konfigo {
namespace {

namespace card = host::card;

constexpr card::Slot kSlot1{0, 0};
// Bytes per card write for the icon and the document. A write that moves fewer is also the sign
// that the file has ended.
constexpr size_t kPiece = 1024;
constexpr int kCardWaitFrames = 181;
/// The steps of the save: a step that opens a file goes on to the next one once the request is made. A file is
/// opened, written and closed in six steps; the icon and the document go piece by piece.
enum SaveStep : int {
  // The values matter: open() moves on with ++step, so an opening step must be followed directly
  // by its opened step. The case numbers in the log lines are these values too, such as 12 for
  // kIconSysClosed.
  kSaveStart = 0,
  kAskCardInfo = 1,
  kCardInfoAnswer = 2,
  kListFolder = 3,
  kFolderListed = 4,
  kMakeFolder = 5,
  kFolderMade = 6,
  kOpenIconSys = 7,
  kIconSysOpened = 8,
  kWriteIconSys = 9,
  kIconSysWritten = 10,
  kCloseIconSys = 11,
  kIconSysClosed = 12,
  kOpenIcon = 13,
  kIconOpened = 14,
  kWriteIconPiece = 15,
  kIconPieceWritten = 16,
  kCloseIcon = 17,
  kIconClosed = 18,
  kOpenMarker = 19,
  kMarkerOpened = 20,
  kWriteMarker = 21,
  kMarkerWritten = 22,
  kCloseMarker = 23,
  kMarkerClosed = 24,
  kOpenData = 25,
  kDataOpened = 26,
  kWriteData = 27,
  kDataWritten = 28,
  kCloseData = 29,
  kDataClosed = 30,
  kOpenDocument = 31,
  kDocumentOpened = 32,
  kWriteDocumentPiece = 33,
  kDocumentPieceWritten = 34,
  kCloseDocument = 35,
  kDocumentClosed = 36,
  kAbort = 99,
  kDone = 100,
};
constexpr std::string_view kMarker = "Marrow Works";
constexpr std::string_view kIconDiscFile = "conf/QIV.ICO";
constexpr int kCreateReadWrite = card::kCreate | card::kRead | card::kWrite;
/// A file whose old contents must not outlive a shorter new one.
constexpr int kCreateTruncated = card::kCreate | card::kWrite;

std::string InFolder(std::string_view name) { return std::string(kRpSaveFolder) + "/" + std::string(name); }

// Results from kUnformatted upwards pass, so an unformatted card counts as usable here. Callers
// have to test info.formatted afterwards.
bool NoUsableCard(int result, const card::Info& info) {
  return result < card::kUnformatted || info.type != card::Type::Card;
}

// With a network configuration already there, the demand falls from 137 KB to 85 KB.
int NeededKb() {
  if (!MCNetConfigExists()) return kRpNeededKb;
  host::Print("net config exists\n");
  return kRpNeededWithConfigKb;
}

/// The answer of the request in flight, once there is one.
std::optional<int> Answer() { return card::Poll(); }

struct Info {
  card::Info info;
};
// The card information arrives after GetInfo has returned, so its place must outlive the
// requesting frame and cannot be a local of the handler. The card check, the save and the
// formatting share it, and each asks anew before reading it.
Info& CardInfo() {
  static Info info;
  return info;
}

}  // namespace

// Takes the edits of pages 121 and 122 in page order. Entries on later screens reach the card
// through the document alone.
std::string RpDataFromPages() {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const int page : {int{kRpFirstFormPage}, kRpFirstFormPage + 1}) {
    for (TEdit* edit : MenuPageNumber(page).edits) fields.emplace_back(edit->key, edit->Value());
  }
  return RpDataText(fields);
}

// entryState 0 waits for the button, 1 sets up, 2 asks for the card information, 3 judges it and 4
// is finished. A request that cannot be made leaves the state as it is and is tried again in the
// next frame.
void RpCardCheck(MenuPage& page) {
  RpPagesState& state = RpPages();
  switch (page.entryState) {
    case 0:
      return;
    case 1:
      // Tells the shared card pages where to go: back to this check after a missing or full card
      // or a declined formatting, on to the detection after a formatting.
      state.formattedPage = kRpDetect, state.noFormatPage = kRpCardCheck, state.cardReturnPage = kRpCardCheck;
      Card().port = 0, Card().slot = 0;
      state.neededKb = NeededKb();
      page.entryState = 2;
      return;
    case 2:
      if (card::GetInfo(kSlot1, &CardInfo().info)) page.entryState = 3;
      return;
    case 3: {
      const auto answer = Answer();
      if (!answer) return;
      page.entryState = 4;
      const card::Info& info = CardInfo().info;
      // The order matters, as free space counts for something only on a formatted card. With 100
      // KB free, a card passes when 85 are needed and ends at the card-full page when 137 are.
      if (NoUsableCard(*answer, info)) return MenuGoto(kRpNoCard, true, true);
      if (!info.formatted) return MenuGoto(kRpUnformatted, true, true);
      host::Printf("card has %d, needs %d\n", info.freeKb, state.neededKb);
      if (info.freeKb >= state.neededKb) return MenuGoto(kRpDetect, true, true);
      host::Printf("MC FULL in rp, card has %d, needs %d\n", info.freeKb, state.neededKb);
      MenuGoto(kRpCardFull, true, true);
      return;
    }
    default:
      return;
  }
}

// Takes one step per frame, so what must last between frames is kept in RpPagesState and the
// page's entryState. A negative answer to a file request leads to kAbort and from there to the
// error page.
void RpSave(MenuPage& page) {
  RpPagesState& state = RpPages();
  ++page.entryState2;
  int& step = page.entryState;
  // A step that waits for its request: false while it runs; a failure aborts with its log line.
  const auto wait = [&](const char* failure) -> bool {
    const auto answer = Answer();
    if (!answer) return false;
    state.lastResult = *answer;
    if (*answer < 0) {
      if (failure) host::Printf(failure, *answer);
      step = kAbort;
      return false;
    }
    return true;
  };
  const auto open = [&](std::string_view name) {
    // RPDATA and XML vary in length and are truncated. The marker's text has one fixed length, so
    // a rewrite covers it, and icon.sys is written just when the save makes its folder.
    if (card::Open(kSlot1, InFolder(name), name == "RPDATA" || name == "XML" ? kCreateTruncated : kCreateReadWrite)) {
      ++step;
    }
  };
  const auto opened = [&](std::string_view name, const char* failure) {
    const auto answer = Answer();
    if (!answer) return false;
    state.lastResult = *answer;
    if (*answer < 0) {
      host::Printf(failure, InFolder(name).c_str(), *answer);
      step = kAbort;
      return false;
    }
    // A good answer to an open is the file's number, which the write and close steps of later
    // frames need.
    state.cardFile = *answer;
    return true;
  };
  switch (step) {
    case kSaveStart:
      // A card problem from here on leads back to the save and not to the earlier card check.
      state.cardReturnPage = state.noFormatPage = state.formattedPage = kRpSaving;
      if (!RpBuildDocument()) host::Print("RpSave(): the registration document is too long\n");
      state.neededKb = NeededKb();
      state.cardAnswered = false;
      Card().port = 0, Card().slot = 0;
      step = kAskCardInfo;
      return;
    case kAskCardInfo:
      if (card::GetInfo(kSlot1, &CardInfo().info)) step = kCardInfoAnswer;
      return;
    case kCardInfoAnswer: {
      // The answer is judged in the frame it comes; a card that cannot take the save is told only once the page has
      // been up for a while, and until then the step holds the answer it has.
      if (!state.cardAnswered) {
        const auto answer = Answer();
        if (!answer) return;
        state.lastResult = *answer;
        state.cardAnswered = true;
      }
      const card::Info& info = CardInfo().info;
      int problem = 0;
      if (NoUsableCard(state.lastResult, info)) {
        problem = kRpNoCard;
      } else if (!info.formatted) {
        problem = kRpUnformatted;
      } else if (info.freeKb < state.neededKb) {
        problem = kRpCardFull;
      }
      if (!problem) {
        step = kListFolder;
        return;
      }
      // A problem is held back until the page's frame count reaches 181; a good card has gone on
      // above without waiting.
      if (page.entryState2 < kCardWaitFrames) return;
      step = kDone;
      MenuGoto(problem, true, true);
      return;
    }
    case kListFolder: {
      static std::array<card::DirectoryEntry, 32> entries;
      // The path is that of the marker file, named like the folder without its first character.
      // The list is static because it must outlive this frame; the next step uses the count alone.
      if (card::List(kSlot1, InFolder(kRpSaveFolder.substr(1)), false, entries)) step = kFolderListed;
      return;
    }
    case kFolderListed: {
      const auto answer = Answer();
      if (!answer) return;
      state.lastResult = *answer;
      // A folder that is not there yet holds no save; any other failure of the card aborts.
      if (*answer < 0 && *answer != card::kNoEntry) {
        step = kAbort;
        return;
      }
      // The marker is created after icon.sys and the icon have been closed, so finding it means
      // that those steps are done and the save can go straight to the marker, the data and the
      // document.
      step = *answer > 0 ? kOpenMarker : kMakeFolder;
      return;
    }
    case kMakeFolder:
      if (card::MakeDirectory(kSlot1, kRpSaveFolder)) step = kFolderMade;
      return;
    case kFolderMade:
      if (wait("RpSave() error: Case 6 ret=%d\n")) step = kOpenIconSys;
      return;
    case kOpenIconSys:
      open("icon.sys");
      return;
    case kIconSysOpened:
      if (opened("icon.sys", "RpSave() error: Case 8 - Can't open \"%s\" on MC, ret = %i\n")) step = kWriteIconSys;
      return;
    case kWriteIconSys:
      if (card::Write(state.cardFile, state.iconSys)) step = kIconSysWritten;
      return;
    case kIconSysWritten:
      if (wait(nullptr)) step = kCloseIconSys;
      return;
    case kCloseIconSys:
      if (card::Close(state.cardFile)) step = kIconSysClosed;
      return;
    case kIconSysClosed:
      if (wait("RpSave() error: Case 12 ret=%d\n")) step = kOpenIcon;
      return;
    case kOpenIcon:
      state.discFile = FileOpen(kIconDiscFile, host::file::kRead);
      if (state.discFile < 0) {
        host::Printf("RpSave() error: Case 13 - Can't open icon file \"%s\" on host\n",
                     FilePath(kIconDiscFile).c_str());
        step = kAbort;
        return;
      }
      if (card::Open(kSlot1, InFolder(kRpIconFile), kCreateTruncated)) step = kIconOpened;
      return;
    case kIconOpened:
      if (opened(kRpIconFile, "RpSave() error: Case 14 - Can't open icon file \"%s\" on MC\n")) step = kWriteIconPiece;
      return;
    case kWriteIconPiece: {
      state.transfer.assign(kPiece, 0);
      const int read = FileRead(state.discFile, state.transfer);
      // A failed read counts as an empty piece. The bytes stay in the state because the write is
      // still running when this frame ends.
      state.transfer.resize(static_cast<size_t>(std::max(read, 0)));
      if (card::Write(state.cardFile, state.transfer)) step = kIconPieceWritten;
      return;
    }
    case kIconPieceWritten:
      // 2500 bytes go as 1024, 1024 and 452, and the short piece ends the file. Exactly 2048 bytes
      // end with an empty third write. The document follows the same rule.
      if (wait(nullptr)) step = state.lastResult == static_cast<int>(kPiece) ? kWriteIconPiece : kCloseIcon;
      return;
    case kCloseIcon:
      FileClose(state.discFile);
      state.discFile = -1;
      if (card::Close(state.cardFile)) step = kIconClosed;
      return;
    case kIconClosed:
      if (wait(nullptr)) step = kOpenMarker;
      return;
    case kOpenMarker:
      open(kRpSaveFolder.substr(1));
      return;
    case kMarkerOpened:
      if (opened(kRpSaveFolder.substr(1), "RpSave() error: Case 20 - Can't open \"%s\" on MC, ret = %i\n"))
        step = kWriteMarker;
      return;
    case kWriteMarker:
      if (card::Write(state.cardFile, host::AsBytes(kMarker))) step = kMarkerWritten;
      return;
    case kMarkerWritten:
      if (wait("RpSave() error: Case 22 ret=%d\n")) step = kCloseMarker;
      return;
    case kCloseMarker:
      if (card::Close(state.cardFile)) step = kMarkerClosed;
      return;
    case kMarkerClosed:
      if (wait("RpSave() error: Case 24 ret=%d\n")) step = kOpenData;
      return;
    case kOpenData:
      open("RPDATA");
      return;
    case kDataOpened:
      if (opened("RPDATA", "RpSave() error: Case 26 - Can't open \"%s\" on MC, ret = %i\n")) step = kWriteData;
      return;
    case kWriteData: {
      const std::string text = RpDataFromPages();
      // The fields are personal: the log shows only how much is written.
      host::Printf("RPDATA: %d bytes\n", static_cast<int>(text.size()));
      // The text is a local, so it is copied into the state, where it lasts until the write is
      // answered.
      state.transfer.assign(text.begin(), text.end());
      if (card::Write(state.cardFile, state.transfer)) step = kDataWritten;
      return;
    }
    case kDataWritten:
      if (wait("RpSave() error: Case 28 ret=%d\n")) step = kCloseData;
      return;
    case kCloseData:
      if (card::Close(state.cardFile)) step = kDataClosed;
      return;
    case kDataClosed:
      if (wait("RpSave() error: Case 30 ret=%d\n")) step = kOpenDocument;
      return;
    case kOpenDocument:
      open("XML");
      return;
    case kDocumentOpened:
      if (opened("XML", "RpSave() error: Case 32 - Can't open \"%s\" on MC, ret = %i\n")) {
        state.written = 0;
        step = kWriteDocumentPiece;
      }
      return;
    case kWriteDocumentPiece: {
      const std::string& text = RpDocument().text;
      // Takes what is left, at most 1024 bytes: of 2500 with 2048 written, that is 452.
      const size_t piece = text.size() - state.written > kPiece ? kPiece : text.size() - state.written;
      state.transfer.assign(text.begin() + static_cast<long>(state.written),
                            text.begin() + static_cast<long>(state.written + piece));
      if (card::Write(state.cardFile, state.transfer)) step = kDocumentPieceWritten;
      return;
    }
    case kDocumentPieceWritten:
      if (!wait(nullptr)) return;
      state.written += static_cast<size_t>(state.lastResult);
      step = state.lastResult == static_cast<int>(kPiece) ? kWriteDocumentPiece : kCloseDocument;
      return;
    case kCloseDocument:
      if (card::Close(state.cardFile)) step = kDocumentClosed;
      return;
    case kDocumentClosed:
      // The thanks page waits for the last close to succeed; a failure there still ends at the
      // error page.
      if (wait("RpSave() error: Case 36 ret=%d\n")) {
        step = kDone;
        MenuGoto(kRpThanks, true, true);
      }
      return;
    case kAbort:
      host::Printf("MC ERROR ABORTING | Error Number = %d!!!\n", state.lastResult);
      // An abort in the icon steps can find the disc file still open; -1 means there is none to
      // close.
      if (state.discFile >= 0) FileClose(state.discFile);
      state.discFile = -1;
      step = kDone;
      MenuGoto(kRpSaveError, true, true);
      return;
    default:
      return;
  }
}

// entryState 0 asks for the card information, 1 decides, 2 waits for the formatting and 3 is
// finished. The card is asked again because it may have been changed while the choice was on the
// screen.
void RpFormatPage(MenuPage& page) {
  RpPagesState& state = RpPages();
  switch (page.entryState) {
    case 0:
      if (card::GetInfo(kSlot1, &CardInfo().info)) page.entryState = 1;
      return;
    case 1: {
      const auto answer = Answer();
      if (!answer) return;
      if (NoUsableCard(*answer, CardInfo().info)) {
        page.entryState = 3;
        MenuGoto(kRpNoCard, true, true);
      } else if (CardInfo().info.formatted) {
        // A card that is formatted by now, say one swapped in since, is not formatted again, so
        // its contents stay.
        page.entryState = 3;
        MenuGoto(kRpFormatFailed, true, true);
      } else {
        MCFormat();
        page.entryState = 2;
      }
      return;
    }
    case 2:
      host::Printf("mc called = %d\n", Card().formatPending ? 1 : 0);
      if (Card().formatPending) return;
      page.entryState = 3;
      // The detection if the card check led here, the save page if the save did.
      MenuGoto(state.formattedPage, true, true);
      return;
    default:
      return;
  }
}

}  // namespace konfigo
