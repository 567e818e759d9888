/*
 * Walks the boot's card check through its message boxes for cards that are unformatted, missing,
 * full or damaged. A test prepares the slot first, then steps frames until a box with a given key
 * shows, answers it and waits for the hand-over to the next screen. What counts afterwards is the
 * autosave flag, the recorded card states and, for damaged files, that the bytes on the card are
 * unchanged. The settings file is read before the profiles.
 */
#include <gmock/gmock.h>

#include "host/card/Card.h"
#include "tests/support/Files.h"
#include "tests/support/vorn/SavedBytes.h"
#include "tests/vorn/profile/CardScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"

namespace test {
namespace {

/// The boot's card check, on the sample disc's menus.
class CardCheck : public CardScreenTest {
 protected:
  bool HandedOver() {
    return FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetKeloScreen"); });
  }
  static int Saving() { return MetSharedState::Get()->autosave; }

  /// The damaged-file box `key` names the card in slot 1; RETRY reads the card again and meets it again; CONTINUE goes
  /// on.
  void ToldOfADamagedFileThenContinue(const char* key) {
    ASSERT_TRUE(BoxShows(key));
    EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MakeString(MetGetText(764).c_str(), "1"));
    Answer(0);
    // Waiting for the reading notice proves that the first box has gone; otherwise the next check
    // could be met by the box already open.
    ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get()->GetKey() == "mem_load"; }));
    ASSERT_TRUE(BoxShows(key)) << "retry reads the card again";
    Answer(1);
    ASSERT_TRUE(HandedOver());
  }
};

TEST_F(CardCheck, AnUnformattedCardIsFormattedOnYesAndSavingGoesOn) {
  host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
  ASSERT_TRUE(BoxShows("mem_format_check"));
  Answer(1);
  ASSERT_TRUE(BoxShows("format_success"));
  Answer(0);
  ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get()->GetKey() == "mem_autosave"; }));
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(Saving(), 1);
  const MemcardState& card = GlobalSettings::Get()->cardStates.at(0);
  EXPECT_EQ(card.formatted, 1);
  EXPECT_EQ(card.freeSpace, 8000);
  // Handed over, the check leaves the visible list, so that a forced leave of every screen cannot repeat it.
  EXPECT_FALSE(renderer->IsVisible(MetScreen::FindScreen("MetMemDetectStartup")));
}

TEST_F(CardCheck, ACardOnlyInSlotTwoIsAskedForAndContinueTurnsSavingOff) {
  host::card::Remove({0, 0});
  host::card::Insert({1, 0});
  // The message screen may not exist in the first frames, hence the null test before its key is
  // read.
  ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get() && MetMsgScreen::Get()->GetKey() == "mem_load"; }));
  // The box has to stay away for more than 360 units of the clock, measured from the first notice.
  const float checking = renderer->GetClock();
  ASSERT_TRUE(BoxShows("mem_check"));
  EXPECT_GT(renderer->GetClock(), checking + 360);
  Answer(0);
  ASSERT_TRUE(BoxShows("mem_check")) << "retry checks again and finds no card again";
  Answer(1);
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(Saving(), 0);
  EXPECT_EQ(GlobalSettings::Get()->cardStates.at(0).portCode, 256) << "the card in slot 2 is listed, and never used";
}

TEST_F(CardCheck, AFullCardWarnsWithTheShortfall) {
  // Leave 100 KB free on a card that holds the profile file only: the saves need 216.
  const auto folder = host::card::Folder({0, 0});
  std::filesystem::create_directories(folder / "BAQZRT-40412gen");
  // Four zero bytes are a valid file with a profile count of 0.
  test::WriteFile(folder / "BAQZRT-40412gen" / "pers.dat", std::string(4, '\0'));
  test::WriteFile(folder / "filler", "");
  host::card::Info info;
  host::card::GetInfo({0, 0}, &info);
  // The result is waited for before freeKb is read. With 8000 KB free, the filler would grow to
  // 7900 KB.
  host::card::Wait();
  std::filesystem::resize_file(folder / "filler", uintmax_t(info.freeKb - 100) * 1024);
  ASSERT_TRUE(BoxShows("warn_game_needs_space"));
  Answer(1);
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(Saving(), 1) << "the profile file is there, so saving stays on";
}

TEST_F(CardCheck, ADamagedProfileFileIsToldOfAndContinueTurnsSavingOffLeavingItAsItWas) {
  const auto file = host::card::Folder({0, 0}) / "BAQZRT-40412gen" / "pers.dat";
  std::filesystem::create_directories(file.parent_path());
  const std::string damaged("\x02\0\0\0\x63\0\0\0", 8);  // two profiles, the first of version 99
  test::WriteFile(file, damaged);
  ToldOfADamagedFileThenContinue("notifyloadfailed");
  // A failed ASSERT in the helper returns from the helper alone, so the test has to stop itself.
  if (HasFatalFailure()) return;
  EXPECT_EQ(Saving(), 0);
  EXPECT_TRUE(MetSharedState::CardProfileList().empty());
  // Equal bytes show that continuing wrote nothing over the file.
  EXPECT_EQ(test::ReadTextFile(file), damaged);
}

/// Whole settings of mono sound, with the version word set to `version`.
std::string MonoSettings(int32_t version) {
  GlobalSettings settings;
  settings.options.stereo = 0;
  std::string bytes = test::BytesOf(settings);
  // The version is the first four bytes. Mono differs from the default of stereo, so a test can
  // tell a value read from the file from a default.
  bytes.replace(0, 4, test::Int(version));
  return bytes;
}

/// A settings file cut short in its lobby address, and one with no bytes at all.
enum class Damage { Cut, Empty };

class DamagedSettings : public CardCheck, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedSettings, AreToldOfAndContinueGoesOnWithTheDefaultsLeavingTheFileAsItWas) {
  const auto file = host::card::Folder({0, 0}) / "BAQZRT-40412glo" / "globset.dat";
  std::filesystem::create_directories(file.parent_path());
  // The empty file is a case of its own: it exists, with nothing to read, and has to be reported
  // like the cut one.
  const std::string damaged = GetParam() == Damage::Cut ? MonoSettings(GlobalSettings::kVersion).substr(0, 13) : "";
  test::WriteFile(file, damaged);
  ToldOfADamagedFileThenContinue("notifysettingsfailed");
  if (HasFatalFailure()) return;
  EXPECT_EQ(Saving(), 1) << "the profiles are read and saved as ever";
  EXPECT_EQ(GlobalSettings::Get()->options.stereo, 1) << "the defaults stay";
  EXPECT_EQ(test::ReadTextFile(file), damaged);
}

TEST_F(CardCheck, SettingsOfALaterVersionAreReadAsTheLatest) {
  const auto file = host::card::Folder({0, 0}) / "BAQZRT-40412glo" / "globset.dat";
  std::filesystem::create_directories(file.parent_path());
  test::WriteFile(file, MonoSettings(99));
  ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get() && MetMsgScreen::Get()->GetKey() == "load"; }))
      << "the settings are read, and the profiles are next";
  ASSERT_TRUE(HandedOver());
  EXPECT_EQ(GlobalSettings::Get()->options.stereo, 0);
}

INSTANTIATE_TEST_SUITE_P(CardCheck, DamagedSettings, testing::Values(Damage::Cut, Damage::Empty));

}  // namespace
}  // namespace test
