/*
 * Plays the registration and the network set-up as a user would, by pad and USB keyboard, and
 * checks pages, log, card files and uploads. WizardFlow boots the console and offers steps that
 * wait for a page and then answer it, noting the pages passed in mPages. Derived fixtures add
 * dial-up numbers, the AOL look-up and the registration form. Local servers stand in for the
 * upload and number services, and scripted modem outcomes and injected card faults produce the
 * failures. Steps depend on order: each starts on the page that the one before it reached.
 */
#include <gmock/gmock.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "host/input/Keyboard.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/net/ConfigDatabase.h"
#include "host/net/Network.h"
#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/access/GanRetriever.h"
#include "konfigo/setup/registration/Cipher.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/setup/registration/RpPages.h"
#include "konfigo/setup/registration/RpUpload.h"
#include "konfigo/setup/wizard/Wizard.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/sound/SoundClient.h"
#include "tests/konfigo/shell/KonfigoConsole.h"
#include "tests/servers/AccessNumberServer.h"
#include "tests/servers/UploadServer.h"

namespace konfigo {
namespace {

using host::net::EntryType;
using host::netcnf::kAddress;
using host::netcnf::kDns1;
using host::netcnf::kDns2;
using testing::ElementsAreArray;
using testing::HasSubstr;

/// The settings on memory card 1, an entry a line, or the error that reading them gave.
std::string CardSettings() {
  host::net::ConfigDatabase database{kCardDatabase};
  // A failed load becomes text instead of stopping the test, so comparing two listings also shows
  // when a card can no longer be read.
  if (const int result = host::net::ConfigDatabase::Load(kCardDatabase, database); result < 0) {
    return "error " + std::to_string(result);
  }
  std::string text;
  for (EntryType type : {EntryType::Device, EntryType::Interface, EntryType::Combination}) {
    for (const host::net::ConfigEntry* entry : database.List(type)) {
      text += entry->systemName + " " + entry->userName + ":";
      // Every field goes into the line, so two listings are equal only if the entries, their order
      // and all their values agree.
      for (const auto& [key, value] : entry->fields) text += " " + key + "=" + value;
      text += "\n";
    }
  }
  return text;
}

using CardFiles = std::map<std::filesystem::path, std::string>;

// Takes a snapshot of the card: whole contents by full path, read as binary. Folders appear only
// through the files in them, so an empty folder is not recorded and PutBackCard1 does not bring it
// back.
CardFiles FilesOfCard1() {
  CardFiles files;
  for (const auto& file : std::filesystem::recursive_directory_iterator(host::card::Folder(kSlot1))) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    files[file.path()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Removes the whole folder before writing the snapshot, so files that a broken save added
// disappear too. The card is inserted last, once its contents are complete, which also brings back
// a card that a fault has pulled.
void PutBackCard1(const CardFiles& files) {
  std::filesystem::remove_all(host::card::Folder(kSlot1));
  std::filesystem::create_directories(host::card::Folder(kSlot1));
  for (const auto& [path, contents] : files) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }
  host::card::Insert(kSlot1);
}

class WizardFlow : public Konfigo {
 protected:
  /// From the registration splash through the main menu's "Setup" to page 1.
  void ToSetup(Card card = Card::Formatted, int freeKb = host::card::kCapacityKb,
               const std::vector<std::string>& savedFiles = {}) {
    // A test that wants its own files on the card inserts and fills it first and then passes
    // Card::None, so that the prepared card is the one the set-up finds.
    Boot(card, freeKb, savedFiles);
    // The registration's card check and adaptor detection, then "register later" with the [S] button.
    ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
    Tap(pad::kCross);
    ASSERT_TRUE(FramesUntilPage(kRpCardCheck));
    Tap(pad::kCross);
    ASSERT_TRUE(FramesUntilPage(kRpInvite, 400));
    Tap(pad::kSquare);
    ASSERT_TRUE(FramesUntilPage(sp::kSplash));
    // The history starts here, after the registration pages. Until compares against its last
    // entry, so it must not be empty when the first wait begins.
    mPages = {sp::kSplash};
  }

  /// Runs frames until `page` is shown, noting every page on the way.
  bool Until(int page, int limit = 3000) {
    // A page is noted when it differs from the last one noted, so returning to an earlier page
    // adds it again. The wanted page counts as shown only after its transition has ended, because
    // input during a page change would not be a fair press. Running out of frames and a failing
    // frame both give false.
    for (int i = 0; i < limit; ++i) {
      if (Menu().current != mPages.back()) mPages.push_back(Menu().current);
      if (Menu().current == page && !MenuInTransition()) return true;
      if (!Frames(1)) return false;
    }
    return false;
  }

  /// Taps `button` once the page is shown.
  bool TapOn(int page, uint16_t button) {
    if (!Until(page)) return false;
    Frames(2);
    Tap(button);
    return true;
  }

  /// Types on the USB keyboard into the focused field, then confirms with Enter.
  bool TypeOn(int page, std::string_view text) {
    if (!Until(page)) return false;
    Frames(2);
    // The line feed is the Enter key, so an empty text just accepts what the field already holds.
    // On a page with several fields, repeated calls fill them in turn, as the user name and the
    // two passwords are.
    if (!host::keyboard::Type(std::string(text) + "\n")) return false;
    Frames(5);
    return true;
  }

  /// Moves the focus down `steps` buttons, then presses X.
  bool Choose(int page, int steps) {
    if (!Until(page)) return false;
    Frames(2);
    // The steps are counted from the button that has the focus when the page comes up, not from
    // the top of the page. A page that remembers another focus would need another count.
    for (int i = 0; i < steps; ++i) Tap(pad::kDown);
    Tap(pad::kCross);
    return true;
  }

  static std::vector<const host::net::ConfigEntry*> Saved(EntryType type) {
    // The returned pointers refer to entries of this static database. The next call replaces it,
    // so a caller has to be done with one list before it asks for another type.
    static host::net::ConfigDatabase database{kCardDatabase};
    database = host::net::ConfigDatabase{kCardDatabase};
    // A card without a readable database gives an empty list, the same as one without entries of
    // this type.
    if (host::net::ConfigDatabase::Load(kCardDatabase, database) < 0) return {};
    return database.List(type);
  }

  /// The start of every path: detection, card, legal warning, no setting yet, a new name, "Have ISP?" YES.
  void ToConnectionType(std::string_view name = "Home") {
    // Starts on the set-up splash with a card that holds no setting: the legal page then leads to
    // the name of a new setting rather than to the list of saved ones.
    ASSERT_TRUE(TapOn(sp::kSplash, pad::kCross));
    ASSERT_TRUE(TapOn(sp::kCardRequired, pad::kCross));
    ASSERT_TRUE(TapOn(sp::kLegal, pad::kCross));
    ASSERT_TRUE(TypeOn(sp::kConfigName, name));
    ASSERT_TRUE(Choose(sp::kHaveIsp, 0));
    ASSERT_TRUE(Until(sp::kConnectionType));
  }

  /// A dial-up connection's way to the choice of ISP on page 64.
  void ToOwnIsp() {
    ToConnectionType();
    ASSERT_TRUE(Choose(sp::kConnectionType, 1));
    ASSERT_TRUE(TapOn(sp::kModem, pad::kCross));
    ASSERT_TRUE(TapOn(sp::kTollDisclaimer, pad::kCross));
    ASSERT_TRUE(Until(sp::kOwnIsp));
    // Callers go on with bare taps, which do not wait for a page themselves, so the choice of ISP
    // has to stand before they start.
    Frames(2);
  }

  /// A PPPoE connection's way to the log-in on page 70.
  void ToPppoeLogIn() {
    ToConnectionType();
    ASSERT_TRUE(Choose(sp::kConnectionType, 0));
    ASSERT_TRUE(Choose(sp::kBroadband, 0));
    // The second answer says that a user name is needed, which leads to PPPoE.
    // TestAutomaticSetting gives the first answer at the same place and gets to the DHCP page.
    ASSERT_TRUE(Choose(sp::kUserIdQuestion, 1));
    ASSERT_TRUE(TapOn(sp::kPppoe, pad::kCross));
  }

  /// Fills memory card 1 until `kb` are free.
  static void LeaveFree(int kb) {
    const auto filler = host::card::Folder(kSlot1) / "filler";
    // Resizing the filler by the difference may not change the free space by exactly that much, so
    // the result is measured again, for up to four rounds.
    for (int round = 0; round < 4; ++round) {
      host::card::Info info;
      ASSERT_TRUE(host::card::GetInfo(kSlot1, &info));
      // The card answers a request later, so the free space in info may be read only after this
      // wait.
      host::card::Wait();
      if (info.freeKb == kb) return;
      if (!std::filesystem::exists(filler)) std::ofstream(filler, std::ios::binary).flush();
      const auto size = static_cast<intmax_t>(std::filesystem::file_size(filler));
      // With 200 KB free and 90 wanted, the file grows by 110 * 1024 = 112640 bytes. Signed
      // arithmetic lets it shrink again when a round has left too little.
      std::filesystem::resize_file(filler, static_cast<uintmax_t>(size + (info.freeKb - kb) * intmax_t{1024}));
    }
  }

  /// Aims the upload at `server` through the server file of memory card 2.
  void UseServer(const test::UploadServer& server) {
    const host::card::Slot card2{1, 0};
    host::card::Insert(card2, host::card::Inserted::NewFormatted);
    const auto folder = host::card::Folder(card2) / "KONFIGO";
    std::filesystem::create_directories(folder);
    // The port is whatever the server listens on in this run, so it has to be running before the
    // file is written.
    std::ofstream(folder / "IP.TXT") << "127.0.0.1:" << server.Port();
  }

  /// Saves a registration document and the set-up folder's marker as the registration save leaves them.
  void SaveRegistration(std::string_view document, size_t markerLength) {
    const auto folder = host::card::Folder(kSlot1) / "BAQZRT-52847SUD1";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "XML", std::ios::binary) << document;
    // The marker's contents are filler, as its length carries the state: tests save it with 12
    // bytes for a registration still to be sent and find 23 once it has been.
    std::ofstream(folder / "BAQZRT-52847SUD1", std::ios::binary) << std::string(markerLength, 'x');
  }

  /// An automatic high-speed setting, up to the test's end on page 12.
  void TestAutomaticSetting() {
    // Expects the set-up splash, as ToSetup leaves it, and walks through to the save page without
    // saving. The last wait is longer than usual because the connection test and the upload run in
    // it.
    ToConnectionType();
    ASSERT_TRUE(Choose(sp::kConnectionType, 0));
    ASSERT_TRUE(Choose(sp::kBroadband, 0));
    ASSERT_TRUE(Choose(sp::kUserIdQuestion, 0));
    ASSERT_TRUE(Choose(sp::kDhcpHost, 0));
    ASSERT_TRUE(Until(sp::kSave, 6000)) << Menu().current;
  }

  // Works on its own copy and decrypts it in place. The key is text with 4 bits to a character and
  // the lengths are given in bits, hence the factors 4 and 8. The result still holds the
  // whitespace in front of the document and the filler behind it.
  static std::string Decrypted(std::string body) {
    keyInstance key;
    cipherInstance cipher;
    const std::string& keyText = Settings().cipherKey;
    EXPECT_EQ(makeKey(&key, kDirDecrypt, static_cast<int>(keyText.size()) * 4, keyText.c_str()), kCipherTrue);
    EXPECT_EQ(cipherInit(&cipher, kModeEcb, keyText.c_str()), kCipherTrue);
    auto* bytes = reinterpret_cast<uint8_t*>(body.data());
    blockDecrypt(&cipher, &key, bytes, static_cast<int>(body.size()) * 8, bytes);
    return body;
  }

  // The pages in the order they were shown, without direct repeats. A test that enters the flow
  // somewhere else has to set it to that page first.
  std::vector<int> mPages;
};

TEST_F(WizardFlow, SavesAnAutomaticHighSpeedSettingOnABlankCard) {
  ToSetup();
  TestAutomaticSetting();
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(sp::kWelcome));
  // The splash that ToSetup puts in comes first and the welcome page last. Pages that pass by
  // without a press are in the list too, so an extra or skipped page fails the comparison.
  const int expected[] = {1, 2, 7, 60, 99, 41, 85, 4, 98, 6, 30, 14, 34, 12, 33, 72};
  EXPECT_THAT(mPages, ElementsAreArray(expected));

  // One save writes three entries: the device, the interface and the combination that joins them.
  ASSERT_EQ(Saved(EntryType::Device).size(), 1u);
  ASSERT_EQ(Saved(EntryType::Interface).size(), 1u);
  const auto combinations = Saved(EntryType::Combination);
  ASSERT_EQ(combinations.size(), 1u);
  // The typed name "Home" goes to the interface, while the combination gets a generated, numbered
  // name. Loading goes by the combination's name.
  EXPECT_EQ(combinations[0]->userName, "Combination1");
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_TRUE(combination.ToConfiguration().dhcp);
  EXPECT_EQ(Saved(EntryType::Interface)[0]->userName, "Home");

  Tap(pad::kCross);
  EXPECT_EQ(HandOver().at(9), "5");
}

// A combination that the list found in the development host's database holds its name as one on the card does.
TEST_F(WizardFlow, ANewSettingTakesTheFirstCombinationNameThatNoListedEntryUses) {
  ToSetup();
  // The entry is put into the host's database, not on the card. The card stays blank, and yet
  // "Combination1" counts as taken.
  host::net::ConfigDatabase onHost{kHostDatabase};
  host::net::ConfigEntry listed{.type = EntryType::Combination, .userName = "Combination1"};
  ASSERT_EQ(onHost.Add(listed), 0);
  ASSERT_EQ(onHost.Save(), 0);
  TestAutomaticSetting();
  // The name is already chosen when the test of the setting ends, before anything is written.
  EXPECT_EQ(NetManager().env_usr_name, "Combination2");
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(sp::kWelcome));
  const auto combinations = Saved(EntryType::Combination);
  // The host's entry serves to rule out a name and is not copied: the card holds the new
  // combination alone.
  ASSERT_EQ(combinations.size(), 1u);
  EXPECT_EQ(combinations[0]->userName, "Combination2");
}

// The number and hardware of the highlighted setting stand between the buttons and the legend, clear of both.
TEST_F(WizardFlow, TheSettingListShowsTheHighlightedSettingClearOfTheLegend) {
  ToSetup();
  TestAutomaticSetting();
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(sp::kWelcome));
  MenuGoto(sp::kAccessData, true, true);
  ASSERT_TRUE(Until(sp::kConfigList));
  Frames(2);
  const MenuPage& page = SpPage(sp::kConfigList);
  // Starting from the largest integer lets the check after the loop prove that at least one
  // caption was visible; otherwise the later comparisons would pass without meaning.
  int legendTop = INT_MAX;
  for (const TInstruction* caption : page.captions) {
    if (caption && caption->visible) legendTop = std::min(legendTop, caption->Rows(static_cast<int>(caption->y)).top);
  }
  ASSERT_LT(legendTop, INT_MAX);
  // A text's y is taken as its baseline: the letters reach one line height above it and a quarter
  // of that below. With a height of 20 and y at 300, the text covers rows 280 to 305.
  const auto rows = [](const TString& text) {
    const int line = FontGetHeight(text.fontStyle, text.fontSize);
    return ScreenRows{static_cast<int>(text.y) - line, static_cast<int>(text.y) + line / 4};
  };
  int lowestButton = INT_MIN;
  for (int i = 0; i < 5; ++i) {
    const TButton& button = SpButton(sp::kConfigList, i);
    // Hidden buttons are skipped, since a list with one setting leaves some of the five unused and
    // their positions say nothing.
    if (button.visible) lowestButton = std::max(lowestButton, static_cast<int>(button.y));
  }
  EXPECT_EQ(SpText(sp::kConfigList, 1).text, "#1");
  EXPECT_EQ(SpText(sp::kConfigList, 2).text, "Hardware: Sample/Network Adaptor");
  // The frame draws its rule this far above the legend.
  constexpr int kRuleClearance = 16;
  for (int line : {1, 2}) {
    const ScreenRows text = rows(SpText(sp::kConfigList, line));
    EXPECT_LE(text.bottom, legendTop - kRuleClearance) << "line " << line << " reaches into the legend";
    EXPECT_GT(text.top, lowestButton) << "line " << line << " meets the buttons";
  }
  // The second line is compared with the first one's baseline, so the quarter line below that
  // baseline may overlap.
  EXPECT_GE(rows(SpText(sp::kConfigList, 2)).top, static_cast<int>(SpText(sp::kConfigList, 1).y));
}

TEST_F(WizardFlow, ChecksAndStoresManualAddresses) {
  ToSetup();
  ToConnectionType();
  ASSERT_TRUE(Choose(sp::kConnectionType, 0));
  ASSERT_TRUE(Choose(sp::kBroadband, 1));
  ASSERT_TRUE(Until(sp::kIpAddress));
  const char* fields[] = {"192168001010", "255255255254", "192168001001", "000000000000", "010000000001"};
  for (const char* field : fields) ASSERT_TRUE(TypeOn(sp::kIpAddress, field));
  ASSERT_TRUE(Until(sp::kIpError)) << "a netmask of /31";

  // Back on page 5, the fields start empty again.
  ASSERT_TRUE(TapOn(sp::kIpError, pad::kTriangle));
  ASSERT_TRUE(Until(sp::kIpAddress));
  Frames(2);
  // Coming back from the error empties all five fields, not just the wrong one, so the whole set
  // is typed again.
  EXPECT_EQ(SpEdit(sp::kIpAddress, 1).Value(), "000.000.000.000");
  fields[1] = "255255255000";
  for (const char* field : fields) ASSERT_TRUE(TypeOn(sp::kIpAddress, field));
  ASSERT_TRUE(Until(sp::kTest));
  const NetCnfData& last = NetManager().last_data;
  EXPECT_EQ(last.Get(kAddress), "192.168.1.10");
  // The first name server was left at zero and the second typed as 10.0.0.1. The record holds them
  // the other way round: the one that is set moves to the front. Leading zeros are gone as well.
  EXPECT_EQ(last.Get(kDns1), "10.0.0.1");
  EXPECT_EQ(last.Get(kDns2), "0.0.0.0");
}

TEST_F(WizardFlow, SendsTheMinimalRecordWhenNoRegistrationIsSaved) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  ToSetup();
  TestAutomaticSetting();
  const auto uploads = server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  // The head names the configured host and port even though the connection goes to the address
  // from the card's server file.
  EXPECT_THAT(uploads[0].head, HasSubstr("HOST: localhost:10086\r\n"));
  EXPECT_EQ(uploads[0].body.size() % 16, 0u);
  const std::string plain = Decrypted(uploads[0].body);
  // The first 16 bytes are whitespace, one cipher block, so the document begins exactly at offset
  // 16.
  EXPECT_EQ(plain.find_first_not_of(" \t\n"), 16u);
  EXPECT_THAT(plain, HasSubstr("<MacAddress>" + NetManager().mac_text + "</MacAddress>"));
  EXPECT_THAT(plain, HasSubstr("<ZipCode>00000</ZipCode>"));
  // The record without a registration has no data section. Later checks use the same text to tell
  // the two kinds of upload apart.
  EXPECT_THAT(plain, testing::Not(HasSubstr("<Data")));
  EXPECT_NE(NetManager().mac_text, "00:00:00:00:00:00");
  EXPECT_THAT(SpText(sp::kSave, 0).text, HasSubstr("You are now connected for online console"));
}

TEST_F(WizardFlow, SendsASavedRegistrationOnceAndMarksTheCard) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  RpFormData form;
  form.version = "1.0";
  form.screenCount = 1;
  // The date is stored blank, with just its slashes, so the upload has to complete it; the
  // bounty's zero MAC address has to be replaced in the same way.
  form.screens.push_back({1, {RpField{"", "dob", RpFieldType::Dob, 1, 10, 1, {{0, "  /  /    "}}, 0, 0}}});
  form.bounty = RpBounty{"0000000000000000", "00:00:00:00:00:00", "00000", "0", "1.3.17a"};
  std::string document;
  ASSERT_TRUE(RpWriteDocument(document, form, true));
  // The card is filled before the console boots, and Card::None below keeps the boot from putting
  // in another one.
  host::card::Insert(kSlot1, host::card::Inserted::NewFormatted);
  SaveRegistration(document, 12);
  ToSetup(Card::None);
  TestAutomaticSetting();
  const auto marker = host::card::Folder(kSlot1) / "BAQZRT-52847SUD1" / "BAQZRT-52847SUD1";
  Frames(5);
  // Growing from 12 to 23 bytes marks the registration as sent, which is why the second upload
  // further down leaves it out.
  EXPECT_EQ(std::filesystem::file_size(marker), 23u);
  auto uploads = server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const std::string plain = Decrypted(uploads[0].body);
  EXPECT_THAT(plain, HasSubstr("<Value Column=\"0\">01/01/2002</Value>"));
  EXPECT_THAT(plain, HasSubstr("<MacAddress>" + NetManager().mac_text + "</MacAddress>"));
  EXPECT_THAT(SpText(sp::kSave, 0).text, HasSubstr("registration was sent"));

  // The next test sends only the minimal record.
  MenuGoto(sp::kTest, true, true);
  ASSERT_TRUE(Until(sp::kTest));
  ASSERT_TRUE(Until(sp::kSave, 6000));
  uploads = server.Uploads();
  // The server keeps earlier uploads, so the count goes on from the first test and the new one is
  // at index 1.
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_THAT(Decrypted(uploads[1].body), testing::Not(HasSubstr("<Data")));
}

// The parameters are the server's last line, the status it should lead to and a piece of the text
// on the save page.
class FinalAnswer : public WizardFlow, public testing::WithParamInterface<std::tuple<const char*, int, const char*>> {};

// Only an HTTP error status as the server's last line makes the upload not sent; any other line is a send.
TEST_P(FinalAnswer, MakesTheUploadSentUnlessItIsAnErrorStatus) {
  const auto [answer, status, pageText] = GetParam();
  test::UploadServer server(0, answer);
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  ToSetup();
  TestAutomaticSetting();
  // The server has received the data in both cases, so the status depends on its answer and not on
  // whether the upload arrived.
  EXPECT_EQ(server.Uploads().size(), 1u);
  EXPECT_EQ(NetPutStatus(), status);
  EXPECT_THAT(SpText(sp::kSave, 0).text, HasSubstr(pageText));
}

// The second answer is not an HTTP status line at all, which shows that success needs no 200.
INSTANTIATE_TEST_SUITE_P(
    WizardFlow, FinalAnswer,
    testing::Values(std::tuple("HTTP/1.1 500 Internal Server Error", kPutNotSent, "could not be verified"),
                    std::tuple("UPLOAD RECEIVED", kPutSent, "You are now connected for online console")));

TEST_F(WizardFlow, ASavedRegistrationThatFillsItsBufferIsReadAndTooLongToSend) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  host::card::Insert(kSlot1, host::card::Inserted::NewFormatted);
  // The document is 12 bytes longer than the largest one that may be sent. It is still read in
  // full, as its size shows, and then held back, so the server sees nothing and the page reports
  // it.
  SaveRegistration(std::string(kRpMaxDocument + 12, 'x'), 12);
  ToSetup(Card::None);
  TestAutomaticSetting();
  EXPECT_EQ(RpDocument().text.size(), kRpMaxDocument + 12);
  EXPECT_TRUE(server.Uploads().empty());
  EXPECT_EQ(NetPutStatus(), kPutNotSent);
  EXPECT_THAT(SpText(sp::kSave, 0).text, HasSubstr("could not be sent"));
}

TEST_F(WizardFlow, AnEmptySavedRegistrationIsReadAndSentAsTheRegistration) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  host::card::Insert(kSlot1, host::card::Inserted::NewFormatted);
  // An empty file is still a saved registration. It goes out as one, and the page says so, where a
  // card without the file would get the minimal record.
  SaveRegistration("", 12);
  ToSetup(Card::None);
  TestAutomaticSetting();
  EXPECT_EQ(server.Uploads().size(), 1u);
  EXPECT_EQ(RpDocument().text, "");
  EXPECT_THAT(SpText(sp::kSave, 0).text, HasSubstr("your registration was sent"));
}

TEST_F(WizardFlow, ASavedRegistrationIsSentAsTheCardHoldsIt) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  host::card::Insert(kSlot1, host::card::Inserted::NewFormatted);
  // The length is given because the text holds a null, at which a plain literal would end: 14
  // characters for the opening tag, 3 for the contents and 15 for the closing tag make 32.
  const std::string document("<Registration>a\0b</Registration>", 32);
  SaveRegistration(document, 12);
  ToSetup(Card::None);
  TestAutomaticSetting();
  const auto uploads = server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  // The document follows the 16 bytes of whitespace. Comparing its full size shows that nothing is
  // cut at the null.
  EXPECT_EQ(Decrypted(uploads[0].body).substr(16, document.size()), document);
  EXPECT_EQ(RpDocument().text, document);
}

TEST_F(WizardFlow, TriangleBeforeTheConnectionIsMadeDoesNotCancelIt) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  ToSetup();
  ToConnectionType();
  ASSERT_TRUE(Choose(sp::kConnectionType, 0));
  ASSERT_TRUE(Choose(sp::kBroadband, 0));
  ASSERT_TRUE(Choose(sp::kUserIdQuestion, 0));
  ASSERT_TRUE(Choose(sp::kDhcpHost, 0));
  ASSERT_TRUE(Until(sp::kTest));
  // Pressed as soon as the test page stands. The test runs on to the save page, unlike the dial-up
  // tests below, where Triangle after 60 frames leads back to the log-in.
  Tap(pad::kTriangle);
  EXPECT_TRUE(Until(sp::kSave, 6000)) << Menu().current;
}

/// A dial-up setting of the OTHER ISP with two typed numbers, up to the test's end.
class DialUp : public WizardFlow {
 protected:
  /// Our own ISP on a modem, its access numbers not known, the caller's number typed: the list of primary numbers.
  void ToPrimaryPops() {
    ToSetup();
    ToOwnIsp();
    // One step to the right goes from the first logo, which the AOL tests use, to the ISP whose
    // numbers come from the files.
    Tap(pad::kRight);
    Tap(pad::kCross);
    ASSERT_TRUE(Choose(sp::kKnowPops, 1)) << "NO";
    ASSERT_TRUE(TypeOn(sp::kCallerNumber, "5551231234"));
    ASSERT_TRUE(Until(sp::kPrimaryPop));
  }
  /// The frames that "Getting Pops" is shown for, from the caller's number to the page `expected`; -1 if it never
  /// comes.
  int FramesOnGettingPops(std::string_view number, int expected) {
    ToSetup();
    ToOwnIsp();
    Tap(pad::kRight);
    Tap(pad::kCross);
    if (!Choose(sp::kKnowPops, 1) || !Until(sp::kCallerNumber)) return -1;
    Frames(2);
    if (!host::keyboard::Type(std::string(number) + "\n")) return -1;
    // The page is looked at before each frame runs, so the count covers the frames in which
    // "Getting Pops" is the current page. Failures return -1, which no count can equal.
    int shown = 0;
    for (int i = 0; i < 600 && Menu().current != expected; ++i) {
      if (Menu().current == sp::kGettingPops) ++shown;
      if (!Frames(1)) return -1;
    }
    return Menu().current == expected ? shown : -1;
  }
  void TestNumbers(std::string_view secondary, std::initializer_list<const char*> modem = {}) {
    ToSetup();
    // The outcomes are queued before the first dial, and each one answers one dial in turn. Once
    // they are used up the modem connects normally.
    for (const char* outcome : modem) host::net::ScriptModem(outcome);
    ToOwnIsp();
    for (uint16_t button : {pad::kDown, pad::kRight, pad::kRight, pad::kCross}) Tap(button);
    ASSERT_TRUE(TypeOn(sp::kPopNumbers, "5550100"));
    // An empty secondary number leaves the setting with the primary one alone. The log-in that
    // follows takes the user name, the password and the password again.
    ASSERT_TRUE(TypeOn(sp::kPopNumbers, secondary));
    ASSERT_TRUE(Choose(sp::kAdvancedDialing, 0));
    ASSERT_TRUE(TypeOn(sp::kAccess, "user"));
    ASSERT_TRUE(TypeOn(sp::kAccess, "secret"));
    ASSERT_TRUE(TypeOn(sp::kAccess, "secret"));
    ASSERT_TRUE(Until(sp::kTest));
  }

  // Counts how often the log names the start of the network, which happens once for each number
  // dialled.
  int Attempts() {
    const std::string text = Text();
    int count = 0;
    for (size_t at = text.find("Network_Startup()"); at != std::string::npos;
         at = text.find("Network_Startup()", at + 1))
      ++count;
    return count;
  }
};

TEST_F(WizardFlow, TheSignUpPageShowsTheChosenIspsTwoPicturesSideBySide) {
  ToSetup();
  ASSERT_TRUE(TapOn(sp::kSplash, pad::kCross));
  ASSERT_TRUE(TapOn(sp::kCardRequired, pad::kCross));
  ASSERT_TRUE(TapOn(sp::kLegal, pad::kCross));
  ASSERT_TRUE(TypeOn(sp::kConfigName, "Home"));
  ASSERT_TRUE(Choose(sp::kHaveIsp, 1));
  ASSERT_TRUE(Until(sp::kSignupIsp));
  Frames(2);
  Tap(pad::kRight);
  ASSERT_NE(Menu().focused, nullptr);
  // The target has to be read before the press, because the focus belongs to this page and is gone
  // once the next one comes up.
  const int isp = Menu().focused->target;
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kSignupInfo));
  // The sign-up pictures are loaded two by two in the order Prodigy, EarthLink, Sympatico, AOL, AT&T.
  constexpr int kPitchPair[] = {3, 4, 1, 0, 2};
  ASSERT_TRUE(isp >= 0 && isp < 5) << isp;
  const MenuPage& page = SpPage(sp::kSignupInfo);
  ASSERT_GE(page.graphics.size(), 5u);
  EXPECT_EQ(page.graphics[1]->visible, 0) << "the page's own pictures are hidden";
  EXPECT_EQ(page.graphics[2]->visible, 0);
  const int first = MenuArt().ispPitches + 2 * kPitchPair[isp];
  for (int half = 0; half < 2; ++half) {
    const TGraphic& picture = *page.graphics[static_cast<size_t>(3 + half)];
    EXPECT_EQ(picture.texture, first + half);
    EXPECT_NE(picture.visible, 0);
    // The screen is 640 wide and each picture has to stay in its own half: the left one within 0
    // to 320, the right one within 320 to 640.
    const int left = static_cast<int>(picture.x), width = TexGet(picture.texture).width;
    EXPECT_GE(left, half * 320) << half;
    EXPECT_LE(left + width, (half + 1) * 320) << half;
  }
}

/// "Getting Pops" comes in over the menu's page change, idles two frames and then reads the files: a number that they
/// do not hold goes to "Can't Find POP" at once, on this frame.
constexpr int kPopFilesFrame = 35;

TEST_F(DialUp, CantFindPopComesOnTheFrameThatTheFilesFail) {
  EXPECT_EQ(FramesOnGettingPops("5559991234", sp::kNoPop), kPopFilesFrame);
}

TEST_F(DialUp, TheNumbersListsComeOnTheFrameAfterTheirFilesLoad) {
  EXPECT_EQ(FramesOnGettingPops("5551231234", sp::kPrimaryPop), kPopFilesFrame + 1);
}

TEST_F(DialUp, TakesTheIspsAccessNumbersFromItsLists) {
  ToPrimaryPops();
  // A failed assertion in the helper returns from the helper alone. Without this check the test
  // would go on from the wrong page.
  if (HasFatalFailure()) return;
  TPagingListBox& primary = SpList(sp::kPrimaryPop);
  ASSERT_EQ(primary.Count(), 3);
  EXPECT_EQ(primary.Line(0), "(555) 010-0100\tLocal");
  EXPECT_EQ(primary.Line(2), "(555) 010-0300\tToll") << "toll numbers come last";
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kSecondaryPop));
  // The secondary list repeats the three primary numbers and adds a row for no number. The mark
  // stays on row 0, the one chosen as primary.
  EXPECT_EQ(SpList(sp::kSecondaryPop).Count(), 4) << "and None";
  EXPECT_EQ(SpList(sp::kSecondaryPop).marked, 0);
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAreaPrimary));
  Frames(2);
  Tap(pad::kSquare);  // dial the area code
  Frames(3);
  EXPECT_EQ(SpText(sp::kAreaPrimary, 1).text, "Primary dial-up number: (555) 010-0100");
  Tap(pad::kCross);
  ASSERT_TRUE(TapOn(sp::kAreaSecondary, pad::kCross));
  ASSERT_TRUE(Until(sp::kAdvancedDialing));
  // With the area code switched on all ten digits are dialled, 555 010 0100. The secondary was
  // left alone and keeps its seven, 010 0200.
  EXPECT_EQ(Wizard().SpPrimaryNumber, "5550100100");
  EXPECT_EQ(Wizard().SpSecondaryNumber, "0100200");
  // The way back is set by the path taken: with a secondary number it leads to that number's
  // dialing page, without one to the primary's.
  EXPECT_EQ(SpPage(sp::kAdvancedDialing).backPage, sp::kAreaSecondary);
}

TEST_F(DialUp, NoSecondaryNumberSkipsItsDialingPage) {
  ToPrimaryPops();
  if (HasFatalFailure()) return;
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kSecondaryPop));
  Frames(2);
  // The cursor starts on row 1, past the primary, so two steps down reach row 3, which is "None".
  Tap(pad::kDown);
  Tap(pad::kDown);
  ASSERT_EQ(SpList(sp::kSecondaryPop).cursor, 3);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAreaPrimary));
  EXPECT_THAT(Text(), HasSubstr("backup = None\n"));
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAdvancedDialing));
  EXPECT_EQ(Wizard().SpPrimaryNumber, "0100100");
  EXPECT_EQ(Wizard().SpSecondaryNumber, "");
  EXPECT_EQ(SpPage(sp::kAdvancedDialing).backPage, sp::kAreaPrimary);
}

TEST_F(DialUp, AnUnknownExchangeFindsNoNumbers) {
  ToSetup();
  ToOwnIsp();
  Tap(pad::kRight);
  Tap(pad::kCross);
  ASSERT_TRUE(Choose(sp::kKnowPops, 1));
  ASSERT_TRUE(TypeOn(sp::kCallerNumber, "5559991234"));
  EXPECT_TRUE(Until(sp::kNoPop));
}

TEST_F(DialUp, ABusyLineTriesTheSecondaryNumber) {
  // Two busy outcomes are needed, one for each number; with a single one the second dial would
  // connect.
  TestNumbers("5550199", {"ABORT BUSY", "ABORT BUSY"});
  EXPECT_EQ(NetManager().last_data.Get(host::netcnf::kPhone1), "5550100");
  ASSERT_TRUE(Until(sp::kTestFailed, 6000)) << Menu().current;
  EXPECT_EQ(SpText(sp::kTestFailed, 1).text, "Line busy.");
  EXPECT_EQ(Attempts(), 2);
  // For the second attempt the numbers change places, so they have to be put back before the user
  // edits or saves the setting.
  EXPECT_EQ(NetManager().last_data.Get(host::netcnf::kPhone1), "5550100") << "the numbers are put back";
  EXPECT_EQ(Wizard().tested_data.Get(host::netcnf::kPhone2), "5550199");
  EXPECT_THAT(Text(), testing::Not(HasSubstr("secret")));
}

TEST_F(DialUp, AFailedLogInIsNotRetried) {
  // A refused log-in would be refused on the other number too, so a single attempt is expected
  // although a secondary number was given.
  TestNumbers("5550199", {"AUTH Failed"});
  ASSERT_TRUE(Until(sp::kTestFailed, 6000)) << Menu().current;
  EXPECT_EQ(SpText(sp::kTestFailed, 1).text, "Login failed.\nPlease double check your login and password.");
  EXPECT_EQ(Attempts(), 1);
}

TEST_F(DialUp, CancellingBeforeTheDialReturnsToTheLogIn) {
  TestNumbers("5550199");
  Frames(60);
  Tap(pad::kTriangle);
  ASSERT_TRUE(Until(sp::kAccess));
  // The setting counts as tested even though the cancel came before any dial.
  EXPECT_TRUE(Wizard().SpSettingTested);
  EXPECT_THAT(Text(), testing::Not(HasSubstr("connect() phase"))) << "no dial was started";
}

TEST_F(DialUp, ACancelIsTakenInTheFrameOfItsPress) {
  TestNumbers("5550199");
  Frames(60);
  ASSERT_EQ(Menu().current, sp::kTest);
  // The button is set directly instead of tapped, so that it is down for exactly one frame and the
  // frames after it can be counted.
  pad::SetButtons(0, pad::kTriangle, true);
  Frames(1);
  pad::SetButtons(0, pad::kTriangle, false);
  // Starts at 1 because the frame of the press has already run. The expected 34 are that frame and
  // 33 more until the page changes.
  int frames = 1;
  while (Menu().current == sp::kTest && frames < 100) {
    Frames(1);
    ++frames;
  }
  // The page's leaving transition, begun in the frame of the press.
  EXPECT_EQ(frames, 34) << "the test page reads the press in its own frame";
  ASSERT_TRUE(Until(sp::kAccess));
}

TEST_F(DialUp, ConnectsAndSavesADialUpSetting) {
  TestNumbers("");
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(sp::kWelcome));
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_TRUE(combination.DialUp());
  // The empty secondary number does not become an empty entry: the saved list has one element.
  EXPECT_EQ(combination.ToConfiguration().phoneNumbers, std::vector<std::string>{"5550100"});
}

/// The AOL set-up against the access-number stand-in, up to the list of numbers.
class Aol : public WizardFlow {
 protected:
  /// With `options`, YES on page 204 and X on page 213 with nothing ticked.
  void ToNumbers(std::string_view area = "555",
                 test::AccessNumberServer::Table table = test::AccessNumberServer::SampleTable(),
                 std::initializer_list<const char*> modem = {}, bool options = false) {
    // The server and the redirected port have to be in place before the flow begins, as the
    // look-up connects on its own once the call stands.
    mServer.emplace(std::move(table));
    ASSERT_TRUE(mServer->Ready());
    // Connections to the service's proxy port are led to the port on which the local server
    // listens in this run.
    host::GetSettings().connectPorts[GANRetriever::kProxyPort] = mServer->Port();
    ToSetup();
    for (const char* outcome : modem) host::net::ScriptModem(outcome);
    ToOwnIsp();
    Tap(pad::kCross);  // the first logo
    ASSERT_TRUE(TapOn(sp::kAolSetup, pad::kCross));
    ASSERT_TRUE(TapOn(sp::kAolAbout, pad::kCross));
    // The account page takes the screen name, the password and the password once more.
    for (const char* text : {"AnnLee", "Secret-99", "Secret-99"}) ASSERT_TRUE(TypeOn(sp::kAolAccount, text));
    ASSERT_TRUE(TypeOn(sp::kAolAreaCode, area));
    if (options) {
      ASSERT_TRUE(Choose(sp::kAolGetNumbers, 1)) << "YES";
      ASSERT_TRUE(Choose(sp::kAolDialOptions, 0));
    } else {
      ASSERT_TRUE(Choose(sp::kAolGetNumbers, 0)) << "NO";
    }
    ASSERT_TRUE(Choose(sp::kAolCountry, 0)) << "United States";
    ASSERT_TRUE(Until(sp::kAolConnect));
  }

  // Built by ToNumbers with the table of the test and kept as a member, because the look-up
  // happens long after that helper has returned.
  std::optional<test::AccessNumberServer> mServer;
};

TEST_F(Aol, FetchesTheNumbersPicksTwoAndSavesThem) {
  ToNumbers();
  EXPECT_EQ(SpText(sp::kAolConnect, 1).text, "Step 1: Initializing network adaptor's modem...");
  EXPECT_FALSE(Shell().musicEnabled) << "no music while the modem dials";
  ASSERT_TRUE(Until(sp::kAolPrimary, 6000)) << Menu().current;
  EXPECT_TRUE(Shell().musicEnabled);
  const int expected[] = {85, 4, 98, 91, 53, 64, 200, 201, 202, 203, 204, 205, 206, 207, 208};
  // Only the last 15 pages are compared: the account, the dialing questions, the country, the
  // call, the look-up and the list, with the pages that lead to them.
  EXPECT_THAT(std::vector<int>(mPages.end() - 15, mPages.end()), ElementsAreArray(expected));
  // During the look-up the record holds the sign-up number and its log-in, not the user's.
  // Choosing the numbers later replaces both.
  EXPECT_EQ(NetManager().last_data.Get(host::netcnf::kPhone1), *GanDialNumber("US")) << "the sign-up call";
  EXPECT_EQ(NetManager().last_data.Get(host::netcnf::kAuthName), Settings().signupUser);
  const TPagingListBox& primary = SpList(sp::kAolPrimary);
  ASSERT_EQ(primary.Count(), 3);
  EXPECT_EQ(primary.Line(0), "(555) 555-0142\tSpringfield, IL");
  EXPECT_EQ(primary.Line(2), "(556) 556-0123\tOgdenville, IL");
  EXPECT_EQ(NetManager().connect_state, ConnectState::kIdle) << "the sign-up call is over";
  Frames(2);
  EXPECT_EQ(SpText(sp::kAolPrimary, 1).text, "Access Numbers 1 - 3 of 3:");

  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAolSecondary));
  const TPagingListBox& secondary = SpList(sp::kAolSecondary);
  EXPECT_EQ(secondary.Count(), 4);
  EXPECT_EQ(secondary.Line(3), "None");
  EXPECT_EQ(secondary.marked, 0);
  // The mark stays on the primary number and the cursor starts one row below it, so a plain X
  // picks a different number.
  EXPECT_EQ(secondary.cursor, 1) << "past the primary";
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAolNumbers));
  // The two numbers show both forms: the first is dialled as it is, while the second needs its
  // area code and is dialled as 1-555-555-0177.
  EXPECT_EQ(SpText(sp::kAolNumbers, 2).text, "555-0142");
  EXPECT_EQ(SpText(sp::kAolNumbers, 3).text, "Springfield, IL (555), United States");
  EXPECT_EQ(SpText(sp::kAolNumbers, 4).text, "1 (555) 555-0177") << "the service asks for its area code";

  ASSERT_TRUE(Choose(sp::kAolNumbers, 0)) << "NO: test";
  ASSERT_TRUE(Until(sp::kTest));
  const NetCnfData& last = NetManager().last_data;
  EXPECT_EQ(last.Get(host::netcnf::kPhone1), "555-0142");
  EXPECT_EQ(last.Get(host::netcnf::kPhone2), "1-555-555-0177");
  // The screen name is placed inside a longer profile name, and the text around it has to survive
  // later edits.
  EXPECT_EQ(last.Get(host::netcnf::kAuthName), "aolnet/aol.dlp.AnnLee.10181e001e010fUS1018.0004.prod");
  // The nine typed characters "Secret-99" become seven: lower case, without the hyphen and without
  // the last digit.
  EXPECT_EQ(last.Get(host::netcnf::kAuthKey), "secret9");
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(sp::kWelcome));
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_EQ(combination.ToConfiguration().phoneNumbers, (std::vector<std::string>{"555-0142", "1-555-555-0177"}));
  EXPECT_THAT(Text(), testing::Not(HasSubstr("Secret-99")));
  EXPECT_THAT(Text(), testing::Not(HasSubstr(Settings().signupPassword)));

  // Loaded again, the setting fills the AOL pages, and a new screen name keeps the rest of the profile name.
  MenuGoto(sp::kAccessData, true, true);
  ASSERT_TRUE(Choose(sp::kConfigList, 0));
  ASSERT_TRUE(Until(sp::kConnectionType));
  EXPECT_TRUE(Wizard().SpAolSetting);
  // Loading takes the bare screen name out of the profile name again, so the pages show what the
  // user typed. The password comes back in its shortened form, as that is what was saved.
  EXPECT_EQ(NetManager().loaded_data.Get(host::netcnf::kAuthName), "AnnLee");
  EXPECT_EQ(SpEdit(sp::kAolAccount, 0).Value(), "AnnLee");
  EXPECT_EQ(SpEdit(sp::kAolAccount, 2).Value(), "secret9");
  EXPECT_EQ(SpEdit(sp::kAccess, 0).Value(), "AnnLee");
  SpEdit(sp::kAolAccount, 0).Value() = "Bob";
  SpMakeAolRecord();
  // "last" is a reference to the manager's record, so it shows what was just made: "Bob" stands
  // where "AnnLee" stood and the rest is unchanged.
  EXPECT_EQ(last.Get(host::netcnf::kAuthName), "aolnet/aol.dlp.Bob.10181e001e010fUS1018.0004.prod");
}

// Square shows the details of the number under the cursor, and on the secondary list's "None" does nothing: no page
// and no sound.
TEST_F(Aol, SquareOnNoneShowsNoDetailsAndPlaysNoSound) {
  ToNumbers();
  ASSERT_TRUE(Until(sp::kAolPrimary, 6000)) << Menu().current;
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAolSecondary));
  Frames(2);
  // Presses Square once every menu sound has ended, and notes whether one was played in the next frames.
  const auto square = [&] {
    // The sound of the move before has to end first, or it would be taken for one that Square
    // caused.
    for (int i = 0; i < 300 && SndMenuHandle() != 0; ++i) Frames(1);
    EXPECT_EQ(SndMenuHandle(), 0) << "a menu sound still plays";
    bool played = false;
    pad::SetButtons(0, pad::kSquare, true);
    for (int i = 0; i < 10; ++i) {
      Frames(1);
      if (i == 0) pad::SetButtons(0, pad::kSquare, false);
      // The handle is looked at after every frame, because a short sound could begin and end
      // within the ten frames.
      played = played || SndMenuHandle() != 0;
    }
    return played;
  };
  // Row 1 has the cursor, so two steps lead to "None" on row 3. One step back up is the last real
  // number, the one whose details are shown at the end.
  Tap(pad::kDown);
  Tap(pad::kDown);
  const TPagingListBox& secondary = SpList(sp::kAolSecondary);
  ASSERT_EQ(secondary.Line(secondary.cursor), "None");
  EXPECT_EQ(SpText(sp::kAolSecondary, 3).visible, 0) << "[S] DETAILS is hidden on None";
  EXPECT_FALSE(square());
  EXPECT_EQ(Menu().current, sp::kAolSecondary);
  EXPECT_FALSE(MenuInTransition());

  Tap(pad::kUp);
  ASSERT_EQ(secondary.cursor, 2);
  EXPECT_TRUE(square()) << "the way to the details sounds";
  ASSERT_TRUE(Until(sp::kAolDetails));
  EXPECT_EQ(SpText(sp::kAolDetails, 9).text, "Ogdenville 556-0123");
}

// Cancelled while it dials, the sign-up call goes back to the country page and nothing more: the modem goes on, and
// choosing the country again sets the interface up afresh and fetches the numbers, after which the call is over. The
// country page keeps its way back, through the dialing options it was reached from.
TEST_F(Aol, CancellingTheSignUpCallKeepsTheWayBackThroughTheDialingOptions) {
  ToNumbers("555", test::AccessNumberServer::SampleTable(), {}, true);
  EXPECT_EQ(SpPage(sp::kAolCountry).backPage, sp::kAolDialOptions);
  // Long enough for the dial to be under way, which the next line confirms; a cancel before that
  // would check something else.
  Frames(100);
  ASSERT_NE(NetManager().connect_state, ConnectState::kIdle) << "the modem dials";
  Tap(pad::kTriangle);
  ASSERT_TRUE(Until(sp::kAolCountry));
  Frames(5);
  EXPECT_EQ(SpPage(sp::kAolCountry).backPage, sp::kAolDialOptions);
  // Music was switched off for the dial. Entering the country page would turn it on again, so its
  // silence shows that the page was merely returned to.
  EXPECT_FALSE(Shell().musicEnabled) << "the country page is returned to, not entered";
  EXPECT_NE(NetManager().connect_state, ConnectState::kIdle) << "the page only goes back";
  ASSERT_TRUE(Choose(sp::kAolCountry, 0)) << "United States";
  ASSERT_TRUE(Until(sp::kAolPrimary, 6000)) << Menu().current;
  EXPECT_EQ(SpList(sp::kAolPrimary).Count(), 3);
  EXPECT_EQ(NetManager().connect_state, ConnectState::kIdle) << "the sign-up call is over";
  // Triangle on the list of numbers leads to the country page, and from there the way back still
  // goes through the dialing options.
  Tap(pad::kTriangle);
  ASSERT_TRUE(Until(sp::kAolCountry));
  Frames(2);
  Tap(pad::kTriangle);
  EXPECT_TRUE(Until(sp::kAolDialOptions));
}

TEST_F(Aol, AnAreaWithoutNumbersIsAnInvalidAreaCode) {
  ToNumbers("999");
  ASSERT_TRUE(Until(sp::kAolLookup, 6000));
  // The failure is an overlay on the look-up page and not a page of its own, so Until cannot wait
  // for it and the overlay's state is watched instead.
  for (int i = 0; i < 3000 && !Menu().overlay.failureState; ++i) Frames(1);
  EXPECT_EQ(Menu().failureMessage, "Invalid area code.");
  EXPECT_EQ(Menu().shared.failureTitle->text, "Get Access Numbers Failed");
  Frames(20);
  EXPECT_EQ(NetManager().connect_state, ConnectState::kIdle) << "the sign-up call is over";
  Tap(pad::kTriangle);
  EXPECT_TRUE(Until(sp::kAolCountry)) << "Triangle goes back to the choice of country";
}

TEST_F(Aol, ABusySignUpLineShowsTheConnectionFailure) {
  ToNumbers("555", test::AccessNumberServer::SampleTable(), {"ABORT BUSY"});
  for (int i = 0; i < 3000 && !Menu().overlay.failureState; ++i) Frames(1);
  EXPECT_EQ(Menu().shared.failureTitle->text, "Connection Failure");
  EXPECT_EQ(Menu().failureMessage, "Line busy.");
  // The look-up needs the connection, so a busy line must not lead to a request.
  EXPECT_TRUE(mServer->Requests().empty()) << "no lookup without the call";
  Frames(20);
  // The one scripted outcome is used up, so the second dial connects and the look-up goes through.
  Tap(pad::kCross);
  EXPECT_TRUE(Until(sp::kAolPrimary, 6000)) << "X dials again, and the line is free now";
}

// The range lines, the screen line and the captions of the number pages are right while their pages fade in, not
// only once the pages stand.
TEST_F(Aol, NumberPagesShowTheirLinesAsTheyFadeIn) {
  ToNumbers();
  std::map<int, std::vector<std::string>> entered;
  // The two dialing pages carry the changing text in the captions of their first two buttons; the
  // number pages and the charges page have it in text 1.
  const auto lines = [](int page) {
    switch (page) {
      case sp::kAolAreaCodeRows:
      case sp::kAolDialOneRows:
        return std::vector<std::string>{SpButton(page, 0).caption, SpButton(page, 1).caption};
      default:
        return std::vector<std::string>{SpText(page, 1).text};
    }
  };
  // Runs until `page` is entered, notes its lines while it fades in, then waits until it stands.
  const auto enter = [&](int page) {
    // During the change the new page is still pending and the old one current. This is the moment
    // when a line that is filled too late would show an old or empty text.
    const auto fading = [&] { return MenuInTransition() && Menu().pending == page; };
    for (int i = 0; i < 6000 && !fading(); ++i) Frames(1);
    if (!fading()) return false;
    entered[page] = lines(page);
    if (!Until(page)) return false;
    Frames(2);
    return true;
  };
  ASSERT_TRUE(enter(sp::kAolPrimary));
  Tap(pad::kSquare);
  ASSERT_TRUE(TapOn(sp::kAolDetails, pad::kSquare));
  ASSERT_TRUE(enter(sp::kAolCharges));
  ASSERT_TRUE(TapOn(sp::kAolCharges, pad::kCross));
  ASSERT_TRUE(TapOn(sp::kAolDetails, pad::kCross));
  ASSERT_TRUE(TapOn(sp::kAolPrimary, pad::kCross));
  ASSERT_TRUE(enter(sp::kAolSecondary));
  Tap(pad::kCross);
  ASSERT_TRUE(Choose(sp::kAolNumbers, 1)) << "YES: the dialing options";
  ASSERT_TRUE(TapOn(sp::kAolDialOptions, pad::kCross));
  ASSERT_TRUE(enter(sp::kAolAreaCodeRows)) << Menu().current;
  Tap(pad::kCross);
  ASSERT_TRUE(enter(sp::kAolDialOneRows)) << Menu().current;
  for (const auto& [page, shown] : entered) {
    if (page == sp::kAolAreaCodeRows || page == sp::kAolDialOneRows) {
      // Those pages were entered last and still stand.
      EXPECT_EQ(shown, lines(page)) << page;
    }
    EXPECT_FALSE(shown.front().empty()) << page;
  }
  EXPECT_EQ(entered[sp::kAolPrimary].front(), "Access Numbers 1 - 3 of 3:");
  // Only the beginning is compared, as the number of screens follows from the length of the text.
  EXPECT_EQ(entered[sp::kAolCharges].front().substr(0, 9), "Screen 1 ");
  EXPECT_EQ(entered[sp::kAolSecondary].front().substr(0, 15), "Access Numbers ");
}

TEST_F(Aol, OneNumberSkipsTheSecondaryChoice) {
  test::AccessNumberServer::Table table;
  // The second number holds a semicolon, which ends the dial command of a modem; it is dropped, so
  // one number is left to choose.
  table["US"]["555"].numbers = {{"555-0142", "Springfield", "IL"}, {"555 01;ATH", "Nowhere", "IL"}};
  ToNumbers("555", table);
  ASSERT_TRUE(Until(sp::kAolPrimary, 6000)) << Menu().current;
  EXPECT_EQ(SpList(sp::kAolPrimary).Count(), 1) << "a number that is no dial string is left out";
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAolNumbers));
  // No secondary page was shown, so the way back has to lead to the primary list.
  EXPECT_EQ(SpPage(sp::kAolNumbers).backPage, sp::kAolPrimary);
  EXPECT_EQ(SpText(sp::kAolNumbers, 4).text, "No secondary number available");
}

// Every number of the lookup is listed as the service gives it, dial modifiers and empty texts too; only a number that
// would end the modem's dial command, and let the rest of it run as commands, is left out.
TEST_F(Aol, ListsEveryNumberButOneThatWouldEndTheDialCommand) {
  test::AccessNumberServer::Table table;
  table["US"]["555"].numbers = {{"555-0142", "Springfield", "IL"},
                                {"555 01;ATH", "Nowhere", "IL"},
                                {"W555P0143T", "Shelbyville", "IL"},
                                {"", "Capital City", "IL"},
                                {"555-0199", "Ogdenville", ""}};
  ToNumbers("555", table);
  ASSERT_TRUE(Until(sp::kAolPrimary, 6000)) << Menu().current;
  const TPagingListBox& primary = SpList(sp::kAolPrimary);
  std::vector<std::string> lines;
  for (int i = 0; i < primary.Count(); ++i) lines.push_back(primary.Line(i));
  // An empty number keeps its row with just the area code, and an empty state leaves the comma and
  // blank behind the city. The letters W, P and T are dial modifiers and stay.
  EXPECT_THAT(lines, testing::ElementsAre("(555) 555-0142\tSpringfield, IL", "(555) W555P0143T\tShelbyville, IL",
                                          "(555) \tCapital City, IL", "(555) 555-0199\tOgdenville, "));
}

TEST_F(Aol, NoTouchToneDialsPulseAndTurnsCallWaitingOffWith1170) {
  ToSetup();
  // Jumps straight to the options without an account or area code, as the record made at the end
  // is examined for its dialing fields alone.
  MenuGoto(sp::kAolDialOptions, true, true);
  ASSERT_TRUE(Until(sp::kAolDialOptions));
  Frames(2);
  Tap(pad::kDown);
  Tap(pad::kSquare);  // call waiting
  Tap(pad::kDown);
  Tap(pad::kSquare);  // no touch tone
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kAolCallWaiting));
  // A pulse dial cannot send the star of the usual "*70,", so the page offers 1170 instead.
  EXPECT_EQ(SpEdit(sp::kAolCallWaiting, 0).Value(), "1170,");
  // Empty text accepts the preset code, which then appears in the record as the digits dialled
  // first.
  ASSERT_TRUE(TypeOn(sp::kAolCallWaiting, ""));
  ASSERT_TRUE(Until(sp::kAolCountry)) << "back where the options were asked for";
  SpMakeAolRecord();
  EXPECT_EQ(NetManager().last_data.dialing_type, 1);
  EXPECT_EQ(NetManager().last_data.Get(host::netcnf::kOutsideNumber), "1170,");
}

TEST_F(WizardFlow, NeedsLessSpaceOnACardThatHoldsTheDatabase) {
  // 90 KB lie between the two needs: enough where the database already exists, too little where it
  // still has to be created.
  const struct {
    bool database;
    int page;
  } cases[] = {{true, sp::kLegal}, {false, sp::kCardFull}};
  for (const auto& c : cases) {
    // Both cases run in one test, so the console, the fixture's frame count and the card are put
    // back to the start for each.
    host::ResetConsole();
    mFrame = 0;
    host::card::Remove(kSlot1);
    ToSetup();
    ASSERT_TRUE(TapOn(sp::kSplash, pad::kCross));
    ASSERT_TRUE(Until(sp::kCardRequired));
    if (c.database) {
      std::filesystem::create_directories(host::card::Folder(kSlot1) / "RIRERUZI");
      std::ofstream(host::card::Folder(kSlot1) / "RIRERUZI" / "RIRERUZI").put(1);
    }
    // Done after the database file is written, so that the space this file takes is included in
    // the measurement.
    LeaveFree(90);
    Tap(pad::kCross);
    EXPECT_TRUE(Until(c.page)) << c.page << " but " << Menu().current;
  }
}

TEST_F(WizardFlow, FormatsAnUnformattedCardAndGoesOn) {
  ToSetup();
  ASSERT_TRUE(TapOn(sp::kSplash, pad::kCross));
  ASSERT_TRUE(Until(sp::kCardRequired));
  // The card is exchanged while the page that asks for it is shown; the X that follows starts the
  // check on the new one.
  host::card::Insert(kSlot1, host::card::Inserted::NewUnformatted);
  Frames(2);
  Tap(pad::kCross);
  ASSERT_TRUE(Until(sp::kUnformatted));
  EXPECT_EQ(SpPage(sp::kUnformatted).backPage, sp::kCardRequired);
  ASSERT_TRUE(Choose(sp::kUnformatted, 1)) << "FORMAT";
  ASSERT_TRUE(Until(sp::kLegal, 3000)) << Menu().current;
  // The formatting page goes by without an answer, so it is looked up in the history rather than
  // waited for.
  EXPECT_THAT(mPages, testing::Contains(int{sp::kFormatting}));

  // Taking the card out and asking for the saved settings leads to the page for no card. A fresh
  // card then has no setting, so the check ends at the name of a new one.
  host::card::Remove(kSlot1);
  MenuGoto(sp::kAccessData, true, true);
  ASSERT_TRUE(Until(sp::kNoCard));
  host::card::Insert(kSlot1, host::card::Inserted::NewFormatted);
  Frames(2);
  Tap(pad::kCross);
  EXPECT_TRUE(Until(sp::kConfigName)) << "X on page 8 checks again";
}

TEST_F(WizardFlow, DeletingTheLastSettingRemovesTheDatabase) {
  ToSetup();
  TestAutomaticSetting();
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross));
  ASSERT_TRUE(Until(sp::kWelcome));
  ASSERT_FALSE(Saved(EntryType::Interface).empty());

  MenuGoto(sp::kAccessData, true, true);
  ASSERT_TRUE(Until(sp::kConfigList));
  EXPECT_EQ(SpButton(sp::kConfigList, 0).caption, "Home");
  // The saved settings come first, followed by NEW and DELETE, and the buttons after them are
  // hidden. With one setting, DELETE is therefore two steps down.
  EXPECT_EQ(SpButton(sp::kConfigList, 1).caption, "NEW");
  EXPECT_EQ(SpButton(sp::kConfigList, 2).caption, "DELETE");
  EXPECT_EQ(SpButton(sp::kConfigList, 3).visible, 0);
  Frames(3);
  EXPECT_EQ(SpText(sp::kConfigList, 1).text, "#1");
  EXPECT_THAT(SpText(sp::kConfigList, 2).text, HasSubstr("Hardware: Sample/Network Adaptor"));
  ASSERT_TRUE(Choose(sp::kConfigList, 2));
  ASSERT_TRUE(Choose(sp::kDeleteWhich, 0));
  ASSERT_TRUE(Until(sp::kDeleteSure));
  // The deletion is on the second button, so it takes a deliberate step away from the first.
  EXPECT_EQ(SpButton(sp::kDeleteSure, 1).caption, "DELETE: Home");
  ASSERT_TRUE(Choose(sp::kDeleteSure, 1));
  ASSERT_TRUE(Until(sp::kConfigName));
  // With the last setting gone the file itself is removed, not left behind without entries.
  EXPECT_FALSE(std::filesystem::exists(host::card::Folder(kSlot1) / "RIRERUZI" / "RIRERUZI"));
}

/// The registration pages from the splash to the save, answered by pad and keyboard.
class Registration : public WizardFlow {
 protected:
  void Register(std::string_view age = "30") {
    Boot();
    ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
    // These tests start before the set-up, so the history begins with the registration's splash
    // instead of the one ToSetup sets.
    mPages = {kPageRegistrationSplash};
    ASSERT_TRUE(TapOn(kPageRegistrationSplash, pad::kCross));
    ASSERT_TRUE(TapOn(kRpCardCheck, pad::kCross));
    ASSERT_TRUE(TapOn(kRpInvite, pad::kCross));
    // Ends right after the age is confirmed; which page comes next depends on it, and the callers
    // wait for that.
    ASSERT_TRUE(TypeOn(kRpAge, age));
  }

  void FillForm(std::string_view email) {
    ASSERT_TRUE(TapOn(kRpLegal, pad::kCross));
    // The third entry is the date of birth, which is left blank on purpose: the upload completes
    // it later.
    for (const char* text : {"Ann", "Lee", "", "F"}) ASSERT_TRUE(TypeOn(kRpFirstFormPage, text));
    // Every entry must be filled in; the date of birth may stay blank.
    for (const char* text : {"1 Main St", "Springfield", "IL", "12345", "Freedonia", "5550100123"}) {
      ASSERT_TRUE(TypeOn(kRpFirstFormPage + 1, text));
    }
    ASSERT_TRUE(TapOn(kRpFirstFormPage + 2, pad::kCross)) << "no online play";
    ASSERT_TRUE(TapOn(kRpFirstFormPage + 3, pad::kCross));
    // The genre is ticked with Square and the page confirmed with X. The e-mail address comes
    // last, and the caller checks whether it leads to the save prompt or to an error.
    ASSERT_TRUE(Until(kRpFirstFormPage + 4));
    Frames(2);
    Tap(pad::kSquare);  // the first genre
    Tap(pad::kCross);
    ASSERT_TRUE(TypeOn(kRpFirstFormPage + 5, email));
  }
};

TEST_F(Registration, NeedsLessSpaceOnACardThatHoldsTheDatabase) {
  // Uses the same 90 KB as the set-up's own card check, so both flows have to agree on the two
  // limits.
  const struct {
    bool database;
    int page;
  } cases[] = {{true, kRpDetect}, {false, kRpCardFull}};
  for (const auto& c : cases) {
    host::ResetConsole();
    mFrame = 0;
    Boot();
    ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
    mPages = {kPageRegistrationSplash};
    ASSERT_TRUE(TapOn(kPageRegistrationSplash, pad::kCross));
    ASSERT_TRUE(Until(kRpCardCheck));
    if (c.database) {
      std::filesystem::create_directories(host::card::Folder(kSlot1) / "RIRERUZI");
      std::ofstream(host::card::Folder(kSlot1) / "RIRERUZI" / "RIRERUZI").put(1);
    }
    LeaveFree(90);
    Frames(2);
    Tap(pad::kCross);
    EXPECT_TRUE(Until(c.page)) << c.page << " but " << Menu().current;
  }
}

TEST_F(Registration, BackOnTheCardCheckStaysThereAndTheCheckStillGoesOn) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  mPages = {kPageRegistrationSplash};
  ASSERT_TRUE(TapOn(kPageRegistrationSplash, pad::kCross));
  ASSERT_TRUE(TapOn(kRpCardCheck, pad::kTriangle));
  // A page change takes about 34 frames, so one that Triangle had started would be over by now and
  // seen in the current page.
  Frames(40);
  EXPECT_EQ(Menu().current, kRpCardCheck);
  EXPECT_FALSE(MenuInTransition());
  Tap(pad::kCross);
  EXPECT_TRUE(Until(kRpInvite)) << Menu().current;
}

TEST_F(Registration, SavesFiveFilesThatTheTestSends) {
  test::UploadServer server;
  ASSERT_TRUE(server.Ready());
  UseServer(server);
  Register();
  // The adaptor check names what it found, without a line break.
  EXPECT_THAT(Text(), HasSubstr("\nNetwork Adaptor"));
  EXPECT_THAT(Text(), testing::Not(HasSubstr("\nNetwork Adaptor\n")));
  FillForm("ann@example.test");
  ASSERT_TRUE(TapOn(kRpSavePrompt, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(kRpThanks)) << Menu().current;
  const auto folder = host::card::Folder(kSlot1) / "BAQZRT-52847SUD1";
  EXPECT_EQ(std::filesystem::file_size(folder / "icon.sys"), 964u);
  EXPECT_EQ(std::filesystem::file_size(folder / "QIV.ICO"), 1536u);
  // A new registration gets the 12-byte marker of one still to be sent; the upload further down
  // turns it into 23.
  EXPECT_EQ(std::filesystem::file_size(folder / "BAQZRT-52847SUD1"), 12u);
  std::ifstream rpdata(folder / "RPDATA");
  const std::string fields{std::istreambuf_iterator<char>(rpdata), {}};
  // The fields are stored as pairs of lines, the name and then the value. The blank date keeps its
  // pair, so the pairs after it stay in step.
  EXPECT_THAT(fields, testing::StartsWith("firstname\nAnn\nlastname\nLee\ndob\n"));
  EXPECT_THAT(fields, HasSubstr("state\nIL\nzipcode\n12345\n"));
  std::ifstream xml(folder / "XML");
  const std::string document{std::istreambuf_iterator<char>(xml), {}};
  EXPECT_THAT(document, HasSubstr("<Name Key=\"firstname\"></Name>"));
  EXPECT_THAT(document, HasSubstr("Ann"));
  EXPECT_THAT(Text(), testing::Not(HasSubstr("Springfield"))) << "no registration text in the log";

  ASSERT_TRUE(TapOn(kRpThanks, pad::kCross));
  // X on the thanks page leads into the set-up, so the history restarts with its splash, where
  // TestAutomaticSetting begins.
  mPages = {sp::kSplash};
  TestAutomaticSetting();
  const auto uploads = server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const std::string plain = Decrypted(uploads[0].body);
  EXPECT_THAT(plain, HasSubstr("Springfield"));
  // The date was skipped in the form. The upload fills in 01/01/2002, while the file on the card
  // was written without it.
  EXPECT_THAT(plain, HasSubstr("<Value Column=\"0\">01/01/2002</Value>"));
  EXPECT_THAT(plain, HasSubstr("<MacAddress>" + NetManager().mac_text + "</MacAddress>"));
  Frames(5);
  EXPECT_EQ(std::filesystem::file_size(folder / "BAQZRT-52847SUD1"), 23u);
  EXPECT_THAT(Text(), testing::Not(HasSubstr("Springfield")));
}

// The save writes RPDATA whole before it opens XML, and stops on the first request that the card fails.
TEST_F(Registration, ACardThatFailsOrIsPulledWhileSavingHoldsTheWholeFieldsBeforeAnyDocument) {
  Register();
  FillForm("ann@example.test");
  ASSERT_TRUE(Until(kRpSavePrompt)) << Menu().current;
  const CardFiles before = FilesOfCard1();
  // One undisturbed save comes first. It gives the number of card operations to sweep over and the
  // files that a successful save has to leave.
  const int first = host::OperationCount(host::FaultSite::Card);
  ASSERT_TRUE(TapOn(kRpSavePrompt, pad::kCross));
  ASSERT_TRUE(Until(kRpThanks)) << Menu().current;
  const int operations = host::OperationCount(host::FaultSite::Card) - first;
  ASSERT_GE(operations, 15);
  const auto folder = host::card::Folder(kSlot1) / "BAQZRT-52847SUD1";
  const CardFiles saved = FilesOfCard1();
  const std::string document = saved.at(folder / "XML");
  ASSERT_THAT(document, HasSubstr("Ann"));
  // Shortens the page changes, as the sweep runs through the save many times for both kinds of
  // fault.
  Menu().transitionLength = 1;

  for (const auto fault : {host::card::Fault::Removed, host::card::Fault::Failed}) {
    host::card::SetFault(fault);
    for (int nth = 1; nth <= operations; ++nth) {
      const std::string what =
          (fault == host::card::Fault::Removed ? "pulled at " : "failed at ") + std::to_string(nth);
      PutBackCard1(before);
      // The fault is set on the nth card operation from here, so the sweep reaches one step
      // further into the save each time.
      host::InjectFault(host::FaultSite::Card, nth);
      MenuGoto(kRpSaving, true, true);
      for (int i = 0; i < 3000 && (Menu().current == kRpSaving || MenuInTransition()); ++i) Frames(1);
      // Takes back a fault that the save did not reach, so that it cannot strike in the next
      // round.
      host::InjectFault(host::FaultSite::Card, 1, 0);
      if (fault == host::card::Fault::Removed) host::card::Insert(kSlot1);
      const CardFiles now = FilesOfCard1();
      EXPECT_THAT(Menu().current, testing::AnyOf(kRpThanks, kRpSaveError, kRpNoCard)) << what;
      // A fault on an operation that the save can do without, or beyond its last one, still ends
      // on the thanks page; the card must then hold exactly what an undisturbed save writes.
      if (Menu().current == kRpThanks) {
        EXPECT_EQ(now, saved) << what;
      }
      // The rule that the order of writing keeps: once there is an XML file, the fields beside it
      // are whole. The reverse is allowed, and a cut-off XML is not examined.
      if (now.contains(folder / "XML")) {
        ASSERT_TRUE(now.contains(folder / "RPDATA")) << what;
        EXPECT_EQ(now.at(folder / "RPDATA"), saved.at(folder / "RPDATA")) << what;
      }
    }
  }
  // The kind of fault is shared by the whole process, so it is put back for the tests that follow.
  host::card::SetFault(host::card::Fault::Failed);
}

// A listing of the save's folder that the card fails is no sign that nothing is saved yet: the save stops there, on
// the save error page, and writes nothing.
TEST_F(Registration, AFailedListingOfTheSaveFolderAbortsTheSave) {
  Register();
  FillForm("ann@example.test");
  ASSERT_TRUE(Until(kRpSavePrompt)) << Menu().current;
  Menu().transitionLength = 1;
  const CardFiles before = FilesOfCard1();
  for (const auto fault : {host::card::Fault::Failed, host::card::Fault::Removed}) {
    const bool pulled = fault == host::card::Fault::Removed;
    SCOPED_TRACE(pulled ? "pulled" : "failed");
    PutBackCard1(before);
    host::card::SetFault(fault);
    MenuGoto(kRpSaving, true, true);
    constexpr int kListStep = 3;
    // Stops in the frame where the page is about to ask for the listing. The fault set next hits
    // the first card operation from here, which is that request.
    for (int i = 0; i < 3000 && (Menu().current != kRpSaving || MenuPageNumber(kRpSaving).entryState != kListStep);
         ++i) {
      Frames(1);
    }
    ASSERT_EQ(MenuPageNumber(kRpSaving).entryState, kListStep);
    host::InjectFault(host::FaultSite::Card, 1);
    for (int i = 0; i < 3000 && (Menu().current == kRpSaving || MenuInTransition()); ++i) Frames(1);
    host::InjectFault(host::FaultSite::Card, 1, 0);
    EXPECT_EQ(Menu().current, kRpSaveError);
    EXPECT_THAT(Text(), HasSubstr("MC ERROR ABORTING | Error Number = -10!!!"));
    if (pulled) host::card::Insert(kSlot1);
    // Nothing may have changed: had the failed listing been taken for an empty folder, the save
    // would have gone on and written files.
    EXPECT_EQ(FilesOfCard1(), before);
  }
  host::card::SetFault(host::card::Fault::Failed);
}

// One step a frame: the card's answer is judged in the frame it comes, and the listing follows in the next one.
TEST_F(Registration, TheSaveGoesFromTheCardsAnswerStraightToTheListing) {
  Register();
  FillForm("ann@example.test");
  ASSERT_TRUE(Until(kRpSavePrompt)) << Menu().current;
  Menu().transitionLength = 1;
  MenuGoto(kRpSaving, true, true);
  constexpr int kMakeFolderStep = 5;
  std::vector<int> steps;
  ASSERT_TRUE(Until(kRpSaving));
  for (int i = 0; i < 600 && Menu().current == kRpSaving; ++i) {
    const int step = MenuPageNumber(kRpSaving).entryState;
    // Notes a step when it differs from the one before, so a step that waits several frames
    // appears once. The loop looks at each frame, so a detour through a further step would show up
    // in the list.
    if (step != 0 && (steps.empty() || steps.back() != step)) steps.push_back(step);
    if (step == kMakeFolderStep) break;
    Frames(1);
  }
  EXPECT_THAT(steps, testing::ElementsAre(1, 2, 3, 4, kMakeFolderStep));
}

TEST_F(Registration, RewritesALongerSavedRegistrationFromEmpty) {
  Register();
  const auto folder = host::card::Folder(kSlot1) / "BAQZRT-52847SUD1";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "BAQZRT-52847SUD1") << "Marrow Works";
  // Both old files are much longer than the new texts, so writing over them without emptying them
  // first would leave a row of Zs at the end.
  for (const char* name : {"XML", "RPDATA"}) std::ofstream(folder / name) << std::string(20000, 'Z');
  FillForm("ann@example.test");
  ASSERT_TRUE(TapOn(kRpSavePrompt, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(kRpThanks)) << Menu().current;
  for (const char* name : {"XML", "RPDATA"}) {
    std::ifstream file(folder / name);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_THAT(text, HasSubstr("Ann")) << name;
    EXPECT_THAT(text, testing::Not(HasSubstr("ZZZZ"))) << name << " keeps the old tail";
  }
}

TEST_F(Registration, ChecksTheAgeAndTheEmailAddress) {
  const struct {
    const char* age;
    int page;
  } ages[] = {{" 9", kRpUnder13}, {"13", kRpLegal}};
  // The age field has two places, so 9 is typed with a leading blank. 13 is the lowest age that
  // may go on.
  for (const auto& c : ages) {
    host::ResetConsole();
    mFrame = 0;
    host::card::Remove(kSlot1);
    Register(c.age);
    EXPECT_TRUE(Until(c.page)) << c.age << " gave " << Menu().current;
  }
  // Goes on from the last round, which stands on the legal page where FillForm starts. The address
  // has two @ signs and has to be refused.
  FillForm("a@b@c");
  EXPECT_TRUE(Until(kRpInvalidEmail)) << Menu().current;
  EXPECT_EQ(RpFixSymbols("Tuvarel(tm) (c) (r) (a)"), "Tuvarel\x99 \xA9 \xAE &");
}

TEST_F(WizardFlow, EditsASavedSettingAndOverwritesIt) {
  ToSetup();
  TestAutomaticSetting();
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross));
  ASSERT_TRUE(Until(sp::kWelcome));

  MenuGoto(sp::kAccessData, true, true);
  ASSERT_TRUE(Choose(sp::kConfigList, 0));
  int buttonLines = 0;
  // Counts the lines that the list page logs for its buttons; four show that they were written
  // once and not again in every frame.
  for (size_t at = Text().find("counter = "); at != std::string::npos; at = Text().find("counter = ", at + 1)) {
    ++buttonLines;
  }
  EXPECT_EQ(buttonLines, 4) << "one line for each of the four setting buttons";
  ASSERT_TRUE(Until(sp::kConnectionType));
  EXPECT_TRUE(Wizard().SpSettingLoaded);
  EXPECT_EQ(NetManager().cnf_on_card, 3) << "the pages took the loaded setting";
  // A loaded setting skips the naming and the ISP question, so the way back leads to the saved
  // settings.
  EXPECT_EQ(SpPage(sp::kConnectionType).backPage, sp::kAccessData);
  EXPECT_EQ(NetManager().loaded_data.dhcp, 1);
  EXPECT_EQ(NetManager().loaded_data.Get(host::netcnf::kVendor), "Sample");
  ASSERT_TRUE(Choose(sp::kConnectionType, 0));
  ASSERT_TRUE(Choose(sp::kBroadband, 0));
  ASSERT_TRUE(Choose(sp::kUserIdQuestion, 0));
  ASSERT_TRUE(Choose(sp::kDhcpHost, 0));
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross));
  // A setting that is already on the card asks before it is replaced, and the second button
  // agrees.
  ASSERT_TRUE(Choose(sp::kOverwrite, 1)) << "OVERWRITE";
  ASSERT_TRUE(Until(sp::kWelcome));
  // Overwriting replaces the entries in place; a second set would make both counts 2.
  EXPECT_EQ(Saved(EntryType::Combination).size(), 1u);
  EXPECT_EQ(Saved(EntryType::Interface).size(), 1u);
}

/// The sweep over the save's card operations is shared out among this many tests, which run side by side.
constexpr int kCardFaultShares = 4;

class CardFaults : public WizardFlow, public testing::WithParamInterface<std::tuple<host::card::Fault, int>> {};

// A card that is pulled, or does not answer, at any operation of the save of a second setting. Each test takes
// every `kCardFaultShares`-th operation, starting at its share.
TEST_P(CardFaults, AtAnyStepOfTheSaveKeepTheOldSettingsOrGiveTheWholeNewOneAndTryingAgainSaves) {
  ToSetup();
  TestAutomaticSetting();
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross));
  ASSERT_TRUE(Until(sp::kWelcome));
  // A second setting, whose save could spoil the first.
  MenuGoto(sp::kAccessData, true, true);
  ASSERT_TRUE(Choose(sp::kConfigList, 1)) << "NEW";
  ASSERT_TRUE(TypeOn(sp::kConfigName, "Work"));
  ASSERT_TRUE(Choose(sp::kHaveIsp, 0));
  ASSERT_TRUE(Choose(sp::kConnectionType, 0));
  ASSERT_TRUE(Choose(sp::kBroadband, 0));
  ASSERT_TRUE(Choose(sp::kUserIdQuestion, 0));
  ASSERT_TRUE(Choose(sp::kDhcpHost, 0));
  ASSERT_TRUE(Until(sp::kSave, 6000)) << Menu().current;

  // The card with one setting is the starting point of every round, and its listing is what a
  // failed save has to leave.
  const CardFiles before = FilesOfCard1();
  const std::string oldSettings = CardSettings();
  const int first = host::OperationCount(host::FaultSite::Card);
  // Saves once without a fault, to count the card operations and to learn the listing of a
  // complete save.
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross));
  ASSERT_TRUE(Until(sp::kWelcome));
  const int operations = host::OperationCount(host::FaultSite::Card) - first;
  const std::string newSettings = CardSettings();
  ASSERT_THAT(newSettings, HasSubstr("Work"));
  ASSERT_THAT(newSettings, HasSubstr(".ENV2 Combination2"));
  // Guards the sweep itself: with too few operations counted, the loop below would check next to
  // nothing.
  ASSERT_GE(operations, 20);
  // The pages change without their fade from here on, which only draws.
  Menu().transitionLength = 1;

  const auto shown = [&](std::initializer_list<int> pages) {
    return std::ranges::find(pages, Menu().current) != pages.end() && !MenuInTransition();
  };
  const std::initializer_list<int> afterSave = {sp::kWelcome, sp::kSaveError, sp::kNoCard, sp::kCardFull,
                                                sp::kUnformatted};
  const auto waitFor = [&](std::initializer_list<int> pages) {
    for (int i = 0; i < 3000 && !shown(pages); ++i) Frames(1);
    return shown(pages);
  };
  const auto [fault, share] = GetParam();
  host::card::SetFault(fault);
  // Share 0 takes operations 1, 5, 9 and so on, share 1 takes 2, 6, 10; the four shares together
  // cover them all without overlap.
  for (int nth = 1 + share; nth <= operations; nth += kCardFaultShares) {
    const std::string what = (fault == host::card::Fault::Removed ? "pulled at " : "failed at ") + std::to_string(nth);
    PutBackCard1(before);
    host::InjectFault(host::FaultSite::Card, nth);
    // Goes straight to the saving page. The setting to save is still in memory from the pages
    // filled in above, so they need not be walked through again.
    MenuGoto(sp::kSaving, true, true);
    ASSERT_TRUE(waitFor(afterSave)) << what << ": page " << Menu().current;
    host::InjectFault(host::FaultSite::Card, 1, 0);
    const int page = Menu().current;
    if (fault == host::card::Fault::Removed) {
      // The card is gone: the check before the save finds no card, and a write that fails says that the card may
      // have been pulled out; neither says that it is full.
      EXPECT_THAT(page, testing::AnyOf(sp::kWelcome, sp::kNoCard, sp::kSaveError)) << what;
      if (page == sp::kNoCard) {
        EXPECT_THAT(SpText(page, 0).text, HasSubstr("Unable to find a memory card")) << what;
      }
      host::card::Insert(kSlot1);
    } else {
      // A card that does not answer a request is taken for no card.
      EXPECT_THAT(page, testing::AnyOf(sp::kWelcome, sp::kSaveError, sp::kNoCard)) << what;
    }
    // The save is all or nothing: the welcome page promises the complete new listing, and every
    // other page the old one, unchanged. A mixture or an unreadable database fails here.
    EXPECT_EQ(CardSettings(), page == sp::kWelcome ? newSettings : oldSettings) << what;
    if (page == sp::kWelcome) continue;

    // Trying again from there saves the whole new setting.
    Frames(2);
    Tap(pad::kCross);
    // The error page leads back to the save page, which needs a press of its own. From the page
    // for no card, X goes on to the save by itself.
    if (page == sp::kSaveError) {
      ASSERT_TRUE(waitFor({sp::kSave})) << what;
      Frames(2);
      Tap(pad::kCross);
    }
    ASSERT_TRUE(waitFor({sp::kWelcome})) << what << ": page " << Menu().current;
    EXPECT_EQ(CardSettings(), newSettings) << what;
  }
  host::card::SetFault(host::card::Fault::Failed);
  // The log line of a failed save is a line of its own.
  const std::string log = Text();
  for (size_t at = log.find("Net error = "); at != std::string::npos; at = log.find("Net error = ", at + 1)) {
    // Finds the first character after the number, which has to be a line feed. With "Net error =
    // -5" at the very end of the log nothing is found, and the size check catches that.
    const size_t end = log.find_first_not_of("-0123456789", at + std::strlen("Net error = "));
    EXPECT_TRUE(end < log.size() && log[end] == '\n') << log.substr(at, 40);
  }
}

// Two kinds of fault times four shares give eight tests, named from Pulled0 to NotAnswering3.
INSTANTIATE_TEST_SUITE_P(Save, CardFaults,
                         testing::Combine(testing::Values(host::card::Fault::Removed, host::card::Fault::Failed),
                                          testing::Range(0, kCardFaultShares)),
                         [](const auto& info) {
                           return (std::get<0>(info.param) == host::card::Fault::Removed ? "Pulled" : "NotAnswering") +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST_F(WizardFlow, SavesAPppoeSettingWithItsLogIn) {
  ToSetup();
  ToPppoeLogIn();
  ASSERT_TRUE(TypeOn(sp::kAccess, "dsl-user"));
  ASSERT_TRUE(TypeOn(sp::kAccess, "hunter2"));
  ASSERT_TRUE(TypeOn(sp::kAccess, "hunter2"));
  ASSERT_TRUE(TapOn(sp::kSave, pad::kCross)) << Menu().current;
  ASSERT_TRUE(Until(sp::kWelcome));
  host::net::Combination combination;
  ASSERT_EQ(host::net::LoadCombination(kCardDatabase, "Combination1", combination), 0);
  EXPECT_TRUE(combination.ToConfiguration().pppoe);
  // The user name is stored with the interface entry, while the password must not turn up in the
  // log.
  EXPECT_EQ(combination.interface.Text("auth_name"), "dsl-user");
  EXPECT_THAT(Text(), testing::Not(HasSubstr("hunter2")));
}

TEST_F(WizardFlow, DifferentPasswordsAreRefused) {
  ToSetup();
  ToPppoeLogIn();
  for (const char* text : {"dsl-user", "one", "two"}) ASSERT_TRUE(TypeOn(sp::kAccess, text));
  ASSERT_TRUE(Until(sp::kPasswordError));
  // Triangle on the error page returns to the log-in, where both passwords can be typed again.
  EXPECT_EQ(SpPage(sp::kPasswordError).backPage, sp::kAccess);
}

// A group above 255 in the address, the netmask or the router is refused; the name servers are not examined.
// Naming a new setting empties the pages and sets their focus; what the emptying does not name keeps its focus.
TEST_F(WizardFlow, ClearingForANewSettingEmptiesThePagesAndSetsTheirFocus) {
  ToSetup();
  // Focus, texts and ticks are first moved away from their starting values, so the checks show
  // what SpClear sets rather than what was never changed.
  SpFocusButton(sp::kAolNumbers, 1);
  SpFocusButton(sp::kAolDialOptions, 2);
  SpFocusButton(sp::kDhcpHost, 1);
  SpEdit(sp::kAolOutsideLine, 0).Value() = "8,";
  SpEdit(sp::kIpAddress, 0).Value() = "001.002.003.004";
  SpButton(sp::kAolDialOptions, 1).iconState = 1;
  Wizard().SpPrimaryNumber = "5550100";
  SpClear();
  const auto focus = [](int page) { return SpPage(page).rememberedFocus; };
  for (const int page : {sp::kAolNumbers, sp::kAreaPrimary, sp::kAreaSecondary, sp::kConnectionType, sp::kDhcpHost,
                         sp::kBroadband, sp::kAdvancedDialing}) {
    EXPECT_EQ(focus(page), &SpButton(page, 0)) << page;
  }
  // The focus on the options page stays on button 2 while the tick on button 1 is removed: ticks
  // and focus are cleared separately.
  EXPECT_EQ(focus(sp::kAolDialOptions), &SpButton(sp::kAolDialOptions, 2)) << "left as it was";
  EXPECT_EQ(SpButton(sp::kAolDialOptions, 1).iconState, 0);
  EXPECT_EQ(SpEdit(sp::kIpAddress, 0).Value(), "000.000.000.000");
  EXPECT_EQ(SpEdit(sp::kAolOutsideLine, 0).Value(), "9,");
  EXPECT_EQ(SpEdit(sp::kAolCallWaiting, 0).Value(), "*70,");
  // Empty number fields keep their brackets, blanks and hyphen, because typing fills the places
  // between them.
  EXPECT_EQ(SpEdit(sp::kAolAreaCode, 0).Value(), "(   )");
  EXPECT_EQ(SpEdit(sp::kCallerNumber, 0).Value(), "(   )   -    ");
  EXPECT_TRUE(Wizard().SpPrimaryNumber.empty());
}

// A group above 255 is not refused: its high bits fall into the group before it, so the router "192.168.000.256" is
// 192.168.1.0, on the address's subnet, and "192.168.255.256" is 192.168.255.0, off it.
TEST_F(WizardFlow, ChecksTheAddressNetmaskAndRouterButNotTheNameServers) {
  // 256 is 0x100, so its low byte is 0 and its bit 8 falls on the lowest bit of the group before.
  // The bits are merged, not added: 255 already has that bit and stays 255, with no carry into
  // 168. In the next line the extra bit is shifted out of the 32-bit word.
  EXPECT_EQ(SpIpToWord("192.168.255.256"), 0xC0A8FF00u);
  EXPECT_EQ(SpIpToWord("256.000.000.001"), 0x00000001u);
  ToSetup();
  const struct {
    int field;
    const char* text;
    int page;
  } cases[] = {{0, "192.168.001.256", sp::kTest}, {2, "192.168.000.256", sp::kTest},
               {2, "192.168.001.299", sp::kTest}, {2, "192.168.255.256", sp::kIpError},
               {1, "255.255.255.256", sp::kTest}, {3, "299.299.299.299", sp::kTest},
               {4, "010.000.000.256", sp::kTest}, {3, "000.000.000.000", sp::kTest}};
  for (const auto& c : cases) {
    const char* fields[] = {"192.168.001.010", "255.255.255.000", "192.168.001.001", "000.000.000.000",
                            "000.000.000.000"};
    fields[c.field] = c.text;
    for (int i = 0; i < 5; ++i) SpEdit(sp::kIpAddress, i).Value() = fields[i];
    SpCheckIpSettings(nullptr);
    // The check has just asked for the next page, which is pending until the change is done; the
    // loop below lets it finish before the next case.
    EXPECT_EQ(Menu().pending, c.page) << c.field << " " << c.text;
    for (int i = 0; i < 100 && MenuInTransition(); ++i) Frames(1);
  }
}

// The broadband page asks for the adaptor's MAC address whatever device was chosen: with none, the answer is an error,
// and the help keeps its text.
TEST_F(WizardFlow, BroadbandPageAsksForTheMacAddressEvenWithoutADevice) {
  ToSetup();
  ASSERT_NE(Wizard().macHelp, nullptr);
  const std::string help = Wizard().macHelp->text;
  const auto ask = [&](int32_t device) {
    NetManager().net_ethernet_id = device;
    MenuPage& page = SpPage(sp::kBroadband);
    // Resets the page's step and calls its handler directly, without showing the page. The frame
    // after each call gives the request time to be answered; step 2 means that the answer has been
    // dealt with.
    page.entryState = 0;
    for (int i = 0; i < 100 && page.entryState < 2; ++i) {
      SpHandlerBroadband(page);
      Frames(1);
    }
    EXPECT_EQ(page.entryState, 2) << device;
  };
  // The order matters: without a device the help has to keep the text noted above, and the second
  // call, with a real device, then replaces it.
  ask(-1);
  EXPECT_THAT(Text(), HasSubstr("SpHandlerBroadband(): Error!"));
  EXPECT_EQ(Wizard().macHelp->text, help);
  ASSERT_FALSE(NetManager().hw_list.empty());
  ask(NetManager().hw_list[0].id);
  EXPECT_THAT(Wizard().macHelp->text, HasSubstr("Hardware MAC Address:\n02:4B:"));
}

TEST_F(WizardFlow, HardwareListFocusesTheCaptionOfTheTestedDevice) {
  ToSetup();
  // 26 characters for the vendor and 9 for the rest make 35. A name of that length is not found
  // among the captions, so the first button gets the focus instead of the second.
  const std::string longVendor = "Northwind Network Products";  // with "/Model 10" more than 32 characters
  const struct {
    std::string vendor;
    int focused;
  } cases[] = {{"Acme", 1}, {longVendor, 0}};
  for (const auto& [vendor, focused] : cases) {
    SCOPED_TRACE(vendor);
    NetCnfManager& m = NetManager();
    // The list is supplied by hand and the step set to 1, so a single call of the handler fills
    // the buttons and chooses the focus without a search for hardware.
    m.hw_state = HardwareListStep::kIdle;
    m.hw_list = {{.type = host::netcnf::kTypeEthernet, .vendor = "Other", .product = "Card"},
                 {.type = host::netcnf::kTypeEthernet, .vendor = vendor, .product = "Model 10"}};
    Wizard().SpConnKind = kConnHighSpeed;
    Wizard().SpSettingTested = true;
    Wizard().tested_data.Set(host::netcnf::kVendor, vendor);
    Wizard().tested_data.Set(host::netcnf::kProduct, "Model 10");
    MenuPage& page = SpPage(sp::kHardware);
    page.entryState = 1;
    SpHandlerHardware(page);
    const TControl* expected = &SpButton(sp::kPickHardware, focused);
    EXPECT_EQ(SpPage(sp::kPickHardware).rememberedFocus, expected);
  }
}

TEST_F(WizardFlow, AddressChecks) {
  const struct {
    const char* netmask;
    const char* router;
    bool valid;
  } cases[] = {{"255.255.255.252", "192.168.1.9", true},  {"255.255.255.254", "192.168.1.1", false},
               {"255.255.255.255", "192.168.1.1", false}, {"255.0.255.0", "192.168.1.1", false},
               {"0.0.0.0", "192.168.1.1", false},         {"255.255.255.0", "192.168.2.1", false},
               {"255.255.255.0", "192.168.1.254", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpIpSettingsValid(SpIpToWord(SpIpPad("192.168.1.10")), SpIpToWord(SpIpPad(c.netmask)),
                                SpIpToWord(SpIpPad(c.router))),
              c.valid)
        << c.netmask << " " << c.router;
  }
  // Padding gives the three-digit groups that the edit fields hold, and normalizing gives the
  // short form for the record. Empty text stays empty instead of turning into zeros.
  EXPECT_EQ(SpIpNormalize("192.168.001.010"), "192.168.1.10");
  EXPECT_EQ(SpIpPad("10.0.0.1"), "010.000.000.001");
  EXPECT_EQ(SpIpPad(""), "");
}

}  // namespace
}  // namespace konfigo
