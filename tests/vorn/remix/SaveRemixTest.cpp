/*
 * Runs whole remix saves against a virtual memory card whose contents are ordinary host files, and
 * checks both the boxes shown and what is left on the card. A test starts a save with Begin, waits
 * with BoxShows, presses a button with Answer and waits for the end with Closed, while Saver notes
 * how the flow ended. Results are read back from the index file and not from the screen. The fault
 * tests first count the card operations of a good save, then make chosen ones fail.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "host/card/Card.h"
#include "host/kernel/Faults.h"
#include "tests/support/vorn/RemixJam.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/remix/MetSaveRemix.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

/// A saving screen that keeps how each flow ended.
class Saver : public MetSaveRemix {
 public:
  Saver(MetRenderer* renderer, int zone) : MetSaveRemix(renderer, zone, "fst", "metagame/shared", "screen_title") {}
  void OnSaveCancelled() override { ends.push_back("cancelled"); }
  void OnOverwriteDeclined() override { ends.push_back("declined"); }
  // Adds 1 only for the progress box; other boxes that close leave the count as it was.
  void OnOtherDialogDone(const ZuStr& key, int) override { finished += key == "save_remix"; }
  void SetCopyMode() { copyMode = 1; }
  std::vector<std::string> ends;
  int finished = 0;  ///< saves that ended with their progress box closing
};

class SaveRemix : public ScreenTest {
 protected:
  void SetUp() override {
    // The card goes in before Boot, so start-up already runs with a formatted card present.
    host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
    Boot();
    auto& entry = MetScreenRegistry::Screens()["TestSaver"];
    entry.screen = std::make_unique<Saver>(renderer.get(), kNoZone);
    entry.group = MetScreenRegistry::Entry::kStored;
    // The registry entry owns the screen; this pointer only borrows it.
    saver = static_cast<Saver*>(entry.screen.get());
    ASSERT_TRUE(FramesUntil([&] { return saver->IsReady(); }));
  }

  void Begin(const std::string& name) {
    PutJam("lvl");
    // The card state passed in is the same for every test, so a test changes the outcome through
    // the card itself or through the name.
    saver->BeginSave({0, "1", 8000, 0, 1}, 1, ZuStr(name), "lvl", {}, 7);
  }
  // A box counts only once it has focus and input is enabled, since Answer sends its events
  // without waiting.
  bool BoxShows(const char* key) {
    return FramesUntil([&] {
      MetMsgScreen* box = MetMsgScreen::Get();
      return box && box->IsShown() && box->GetKey() == key && renderer->GetFocusScreen() == box &&
             renderer->GetInputEnabled();
    });
  }
  /// Until the box has closed and the card is idle.
  bool Closed() {
    // Both conditions matter: the tests read the card's files right afterwards, and a closed box
    // alone does not show that the card work is over.
    return FramesUntil([&] { return !MetMsgScreen::Get()->IsShown() && MemcardFrontEnd::Get().IsIdle(); });
  }
  // Button 0 is selected when a box opens; button 1 needs one step to the right first.
  void Answer(int index) {
    if (index == 1) Send(MetMenuEventType::Right);
    Send(MetMenuEventType::Select);
  }
  static fs::path Folder(int number) { return test::RemixFolder(number); }
  // Names come back in index order, so the ElementsAre checks also cover the order of the entries.
  static std::vector<std::string> Names(int folder) {
    const host::Bytes bytes = ReadFile(Folder(folder) / "index");
    IOBMemStream stream(bytes);
    RemixIndex index;
    index.Load(stream);
    std::vector<std::string> names;
    for (const RemixIndexElement& element : index.elements) names.emplace_back(element.RemixName().View());
    return names;
  }
  /// Fills folders with remixes named "R<n>", 13 to a folder.
  static void PutIndexes(int count) {
    // `count` runs down through both loops, so the highest numbers come first. 49 gives R49 to R37
    // in folder 1, R36 to R24 in folder 2, R23 to R11 in folder 3 and R10 to R1 in folder 4. Only
    // index files are written, without remix data.
    for (int folder = 1; count > 0; ++folder) {
      RemixIndex index;
      for (int i = 0; i < 13 && count > 0; ++i, --count) {
        RemixIndexElement& element = index.elements.emplace_back();
        element.SetRemixName("R" + std::to_string(count));
        element.SetLevelName("lvl");
        element.SetFileName(std::to_string(i + 1));
      }
      IOBMemStream out;
      index.Save(out);
      fs::create_directories(Folder(folder));
      const host::ByteView view = out.View();
      WriteFile(Folder(folder) / "index", std::string(reinterpret_cast<const char*>(view.data()), view.size()));
    }
  }

  Saver* saver = nullptr;
};

TEST_F(SaveRemix, SavesANewRemixAndRefreshesTheCardOfSlotOne) {
  // Starts from an empty list, so the single entry found at the end must have been added by the
  // save.
  GlobalSettings::Get()->cardStates.clear();
  Begin("Song 01");
  ASSERT_TRUE(BoxShows("save_remix"));
  ASSERT_TRUE(Closed());
  EXPECT_THAT(Names(1), ElementsAre("Song 01"));
  const host::Bytes data = ReadFile(Folder(1) / "1");
  ASSERT_GT(data.size(), 69u);
  // The name begins at byte 37 and is read up to the next null byte, which is why the size is
  // checked first.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + 37), "Song 01");
  ASSERT_EQ(GlobalSettings::Get()->cardStates.size(), 1u) << "an empty card-state list takes the card";
  EXPECT_EQ(GlobalSettings::Get()->cardStates[0].formatted, 1);
  EXPECT_TRUE(saver->ends.empty());
}

// The last card operation of a save of the first card reads its state again, after the remix is whole on the card.
// A card gone by then is asked for; RETRY with the card back ends the save as a save ends.
TEST_F(SaveRemix, ACardPulledOnceTheRemixIsWrittenIsAskedForAndRetryEndsTheSave) {
  const int first = host::OperationCount(host::FaultSite::Card);
  Begin("Song 01");
  ASSERT_TRUE(Closed());
  // The difference between the two counts is what one undisturbed save takes.
  const int operations = host::OperationCount(host::FaultSite::Card) - first;

  // Without this the second save would meet its own name and ask about overwriting.
  fs::remove_all(Folder(1));
  host::card::SetFault(host::card::Fault::Removed);
  // Counted from here, so the fault falls on the last operation of the save that follows.
  host::InjectFault(host::FaultSite::Card, operations);
  saver->finished = 0;
  Begin("Song 01");
  ASSERT_TRUE(BoxShows("mem_check")) << "the check after the write asks about the card";
  EXPECT_EQ(saver->finished, 0);
  // A count of 0 disarms the fault, so RETRY meets a working card.
  host::InjectFault(host::FaultSite::Card, 1, 0);
  host::card::SetFault(host::card::Fault::Failed);
  // Inserted without naming a kind, the card returns with its files, as the next check shows.
  host::card::Insert({0, 0});
  EXPECT_THAT(Names(1), ElementsAre("Song 01"));
  Answer(0);
  ASSERT_TRUE(FramesUntil([&] { return saver->finished == 1; })) << "RETRY finds the card and the save ends";
  ASSERT_TRUE(Closed());
  EXPECT_TRUE(saver->ends.empty());
  EXPECT_THAT(Names(1), ElementsAre("Song 01"));
}

TEST_F(SaveRemix, ASameNamedRemixIsOverwrittenOnlyOnYes) {
  // Cut to the 31 characters the card keeps, a long name still finds its stored twin.
  const std::string name(32, 'x');
  Begin(name);
  ASSERT_TRUE(Closed());
  Begin(name);
  ASSERT_TRUE(BoxShows("mem_remix_dupe"));
  Answer(0);
  ASSERT_TRUE(FramesUntil([&] { return !saver->ends.empty(); }));
  // Taking the list empties it, so the second answer is judged by its own ending only.
  EXPECT_THAT(std::exchange(saver->ends, {}), ElementsAre("declined"));
  Begin(name);
  ASSERT_TRUE(BoxShows("mem_remix_dupe"));
  Answer(1);
  ASSERT_TRUE(Closed());
  // A single entry shows that the stored remix was replaced and no second one added.
  EXPECT_THAT(Names(1), ElementsAre(std::string(31, 'x')));
}

TEST_F(SaveRemix, AFullCardRefusesANewNameButStillOffersToOverwrite) {
  // 49 remixes fill three folders of 13 and put 10 in the fourth, so the fiftieth becomes the last
  // entry of folder 4.
  PutIndexes(49);
  Begin("Fiftieth");
  ASSERT_TRUE(Closed());
  EXPECT_EQ(Names(4).back(), "Fiftieth");
  Begin("Another");
  ASSERT_TRUE(BoxShows("mem_remix_2many"));
  Answer(1);
  ASSERT_TRUE(FramesUntil([&] { return !saver->ends.empty(); }));
  EXPECT_THAT(std::exchange(saver->ends, {}), ElementsAre("cancelled"));
  // R3 is already in folder 4, so saving it adds no entry; the limit of fifty holds back new names
  // only.
  Begin("R3");
  ASSERT_TRUE(BoxShows("mem_remix_dupe"));
}

TEST_F(SaveRemix, ADamagedIndexFailsTheSaveAndNothingIsOverwritten) {
  PutIndexes(1);
  const fs::path index = Folder(1) / "index";
  const std::string damaged = "\x01\0\0\0\x05\0\0\0";
  WriteFile(index, damaged);
  Begin("R1");
  ASSERT_TRUE(BoxShows("mem_check"));
  // The card is there: the box says that the save failed on what it holds, not that no card was found.
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), ZuStr("Save failed. ") + MakeString(MetGetText(764).c_str(), "1"));
  Answer(1);
  ASSERT_TRUE(FramesUntil([&] { return !saver->ends.empty(); }));
  EXPECT_THAT(std::exchange(saver->ends, {}), ElementsAre("cancelled"));
  // The flow's ending and the card's idle state are separate, so the card is left to settle before
  // its files are compared.
  ASSERT_TRUE(FramesUntil([] { return MemcardFrontEnd::Get().IsIdle(); }));
  const host::Bytes after = ReadFile(index);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data()), after.size()), damaged);
  EXPECT_FALSE(fs::exists(Folder(1) / "1"));
}

TEST_F(SaveRemix, AnUnformattedCardIsAskedAboutUntilFormattedAndThenSaved) {
  // Replaces the formatted card from SetUp.
  host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
  Begin("Fresh");
  ASSERT_TRUE(BoxShows("mem_format_check"));
  Answer(0);
  // Lets the answer take effect, so the next wait sees the box asked again and not the one just
  // answered.
  FramesFor(10);
  ASSERT_TRUE(BoxShows("mem_format_check")) << "NO asks again";
  Answer(1);
  ASSERT_TRUE(BoxShows("mem_format_done"));
  // The notice that formatting is done needs its own confirmation before the save goes on.
  Answer(0);
  ASSERT_TRUE(Closed());
  EXPECT_THAT(Names(1), ElementsAre("Fresh"));
}

TEST_F(SaveRemix, WithoutACardTheSaveIsGivenUpOnContinue) {
  host::card::Remove({0, 0});
  Begin("Lost");
  ASSERT_TRUE(BoxShows("mem_check"));
  // The first button retries, the second gives the save up.
  Answer(0);
  FramesFor(10);
  ASSERT_TRUE(BoxShows("mem_check")) << "retry checks again";
  Answer(1);
  ASSERT_TRUE(FramesUntil([&] { return !saver->ends.empty(); }));
  EXPECT_THAT(std::exchange(saver->ends, {}), ElementsAre("cancelled"));
}

/// The files of a remix folder by name.
std::map<std::string, host::Bytes> FolderFiles(const fs::path& folder) {
  std::map<std::string, host::Bytes> files;
  // Directory order is unspecified; keying by file name lets two snapshots be compared file by
  // file.
  for (const auto& entry : fs::directory_iterator(folder)) files[entry.path().filename()] = ReadFile(entry.path());
  return files;
}

TEST_F(SaveRemix, EachFailingCardOperationGivesOneFailureBoxKeepsTheOtherRemixAndRetryThenSaves) {
  Begin("Old");
  ASSERT_TRUE(Closed());
  // `before` holds the folder with only "Old" in it, `after` the same folder once "New" has been
  // saved without faults. They are the starting point and the expected result of every round
  // below.
  const std::map<std::string, host::Bytes> before = FolderFiles(Folder(1));
  const int first = host::OperationCount(host::FaultSite::Card);
  Begin("New");
  ASSERT_TRUE(Closed());
  const int operations = host::OperationCount(host::FaultSite::Card) - first;
  // With a count of zero the loop below would not run at all and the test would pass without
  // checking anything.
  ASSERT_GE(operations, 10);
  const std::map<std::string, host::Bytes> after = FolderFiles(Folder(1));
  ASSERT_THAT(Names(1), ElementsAre("Old", "New"));

  for (const auto fault : {host::card::Fault::Failed, host::card::Fault::Removed}) {
    host::card::SetFault(fault);
    for (int nth = 1; nth <= operations; ++nth) {
      // Each round starts from the same files, so the nth operation is the same step of the save
      // every time.
      fs::remove_all(Folder(1));
      for (const auto& [name, bytes] : before) WriteFile(Folder(1) / name, bytes);
      host::InjectFault(host::FaultSite::Card, nth);
      Begin("New");
      // Either of two boxes may report the failure, depending on the step that failed, so the key
      // is noted and not fixed in advance.
      const auto failureBox = [&] {
        MetMsgScreen* box = MetMsgScreen::Get();
        return box && box->IsShown() && (box->GetKey() == "mem_check" || box->GetKey() == "save_fail_no_space") &&
               renderer->GetFocusScreen() == box && renderer->GetInputEnabled();
      };
      ASSERT_TRUE(FramesUntil(failureBox)) << nth;
      const ZuStr key = MetMsgScreen::Get()->GetKey();
      // Gives a second box time to appear, which would show up as a changed key.
      FramesFor(60);
      ASSERT_TRUE(failureBox()) << nth;
      EXPECT_EQ(MetMsgScreen::Get()->GetKey(), key) << "one box for one failure at " << nth;
      // The remix already there stays listed and whole.
      const std::map<std::string, host::Bytes> now = FolderFiles(Folder(1));
      EXPECT_TRUE(now.at("1") == before.at("1")) << nth;
      EXPECT_THAT(Names(1), testing::Contains("Old")) << nth;
      host::InjectFault(host::FaultSite::Card, 1, 0);
      // The Removed fault takes the card out, so it has to be put back before the retry.
      if (fault == host::card::Fault::Removed) host::card::Insert({0, 0});
      // The first button retries, and opens every file again.
      saver->finished = 0;
      Answer(0);
      ASSERT_TRUE(FramesUntil([&] { return saver->finished == 1; }))
          << "after RETRY from " << key.c_str() << " at " << nth;
      // The progress box ending does not yet mean an idle card, and the files are read next.
      ASSERT_TRUE(Closed()) << nth;
      EXPECT_THAT(Names(1), ElementsAre("Old", "New")) << nth;
      EXPECT_TRUE(FolderFiles(Folder(1)).at("2") == after.at("2")) << "the new remix is written whole at " << nth;
      EXPECT_TRUE(saver->ends.empty()) << nth;
    }
  }
  // The kind of fault is set outside the fixture, so it is put back here for whatever runs next.
  host::card::SetFault(host::card::Fault::Failed);
}

}  // namespace
}  // namespace test
