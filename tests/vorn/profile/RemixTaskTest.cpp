/*
 * Runs the memory card tasks that save, load, list and delete remixes, and checks the files they
 * leave in the numbered remix folders. Each folder has an index file, whose entries name the data
 * files beside it. The tests queue requests on the front end, Run drives them to the end and hands
 * back their result codes, and the helpers read, write or cut the index directly. The fault tests
 * repeat a save with a failure at each card operation in turn to see what survives.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "host/card/Card.h"
#include "host/kernel/Faults.h"
#include "host/modules/Loader.h"
#include "tests/support/vorn/RemixJam.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/remix/RemixInfo.h"

namespace {

namespace fs = std::filesystem;
using test::PutJam;
using test::SharedStreamBytes;
using testing::ElementsAre;

constexpr int kSlot1 = 0;

// The fixture is itself the card user, so the answers to its requests come back through the
// callbacks below.
class RemixTasks : public test::VornTest, public MemcardUser {
 protected:
  RemixTasks() {
    StartPython("");
    host::LoadModule("ezmidi.irx");
    TheApp().Create();
    cards.SetUser(this);
  }
  ~RemixTasks() override { TheApp().Destroy(); }

  // Steps the queued tasks one field at a time until the front end is idle, with a cap of 20000
  // frames so that a stuck task cannot hang the test. The results are moved out, so the next call
  // starts from an empty list.
  std::vector<int> Run() {
    for (int frames = 0; !cards.IsIdle() && frames < 20000; ++frames) {
      cards.Update();
      test::RunFor(host::kFieldTime);
    }
    return std::exchange(results, {});
  }

  // Puts a jam in the shared stream, which is what gets saved, and answers the single result. It
  // runs everything queued, so at(0) is the save's own result only if no other request is pending;
  // with no answer at all, at(0) throws.
  int Save(const std::string& name, const std::string& level = "lvl") {
    PutJam(level);
    VornAppearance creator;
    creator.SetUsername("maker");
    cards.SaveRemix(kSlot1, ZuStr(name), {creator}, ZuStr(level), 3);
    return Run().at(0);
  }

  static fs::path Folder(int number) { return test::RemixFolder(number); }
  // Expects the index to read without failure, so it suits only folders whose index is whole.
  static RemixIndex IndexOf(int folder) {
    const host::Bytes bytes = test::ReadFile(Folder(folder) / "index");
    IOBMemStream stream(bytes);
    RemixIndex index;
    index.Load(stream);
    EXPECT_FALSE(stream.Fail());
    return index;
  }
  /// Cuts the folder's index inside its last entry; the bytes left.
  static host::Bytes CutIndexShort(int folder) {
    host::Bytes index = test::ReadFile(Folder(folder) / "index");
    // Five bytes fall inside the last entry, so the entries before it can still be read in full.
    index.resize(index.size() - 5);
    test::WriteFile(Folder(folder) / "index", index);
    return index;
  }
  // Writes an index alone, without the data files it names; file "1" gets the remix name "old 1".
  static void WriteIndex(int folder, const std::vector<std::string>& files) {
    RemixIndex index;
    for (const std::string& file : files) {
      RemixIndexElement& element = index.elements.emplace_back();
      element.SetRemixName("old " + file);
      element.SetLevelName("lvl");
      element.SetFileName(file);
    }
    IOBMemStream stream;
    index.Save(stream);
    fs::create_directories(Folder(folder));
    test::WriteFile(Folder(folder) / "index", stream.View());
  }

  // The four kinds of answer share one list, so a test that queues several requests reads their
  // results in the order they were answered.
  void OnSaveRemix(int, int result) override { results.push_back(result); }
  void OnLoadRemix(int, int result) override { results.push_back(result); }
  void OnDeleteRemix(int, int result) override { results.push_back(result); }
  void OnListRemixes(int, int result) override { results.push_back(result); }

  MemcardFrontEnd cards{std::make_unique<MemcardDZ2>()};
  std::vector<int> results;
};

TEST_F(RemixTasks, ASavedRemixLoadsBackIntoTheSharedStream) {
  ASSERT_EQ(Save("groove 01"), 0);
  const std::string data = test::ReadTextFile(Folder(1) / "1");
  // The remix name starts at byte 37 of the data file; ten bytes cover the nine characters and the
  // zero after them.
  EXPECT_EQ(data.substr(37, 10), std::string("groove 01\0", 10));
  EXPECT_TRUE(fs::exists(Folder(1) / "icon.sys"));
  const RemixIndex index = IndexOf(1);
  ASSERT_EQ(index.elements.size(), 1u);
  EXPECT_EQ(index.elements[0].FileName(), "1");
  EXPECT_EQ(index.elements[0].albumNum, 3);
  EXPECT_EQ(index.elements[0].gameOK, 1);
  EXPECT_EQ(index.elements[0].creators.at(0).GetUsername(), "maker");

  // Emptied so that the bytes compared below can only come from the load.
  TheApp().ResetMemStream();
  // The name exists but for another level, and that is answered with 11, the same code as for a
  // name that is not there.
  cards.LoadRemix(kSlot1, "groove 01", "other level");
  cards.LoadRemix(kSlot1, "groove 01", "lvl");
  EXPECT_THAT(Run(), ElementsAre(11, 0));
  EXPECT_EQ(SharedStreamBytes(), data);

  std::vector<RemixInfo> listed;
  cards.ListRemixes(kSlot1, listed);
  EXPECT_THAT(Run(), ElementsAre(0));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].remixName, "groove 01");
  EXPECT_FALSE(listed[0].factory);
}

TEST_F(RemixTasks, FoldersFillUpToThirteenAndANameIsReplacedInPlace) {
  for (int i = 1; i <= 13; ++i) ASSERT_EQ(Save("mix " + std::to_string(i)), 0) << i;
  // Folder 1 holds thirteen entries by now, so the fourteenth remix opens folder 2, where file
  // numbers start again at 1.
  ASSERT_EQ(Save("mix 14"), 0);
  EXPECT_EQ(IndexOf(1).elements.size(), 13u);
  ASSERT_EQ(IndexOf(2).elements.size(), 1u);
  EXPECT_EQ(IndexOf(2).elements[0].FileName(), "1");

  // A 32-character title is stored cut to 31, and still counts as the same remix.
  const std::string longName(32, 'L');
  ASSERT_EQ(Save(longName), 0);
  // The full 32 characters must match the 31 that were stored; otherwise folder 2 would end up
  // with three entries instead of "mix 14" and this one.
  ASSERT_EQ(Save(longName, "another level"), 0);
  ASSERT_EQ(IndexOf(2).elements.size(), 2u);
  EXPECT_EQ(IndexOf(2).elements[1].LevelName(), "another level");
  // Replacing needs no free entry, so it works in a full folder.
  ASSERT_EQ(Save("mix 3"), 0);
  EXPECT_EQ(IndexOf(1).elements.size(), 13u);
}

TEST_F(RemixTasks, ARemixWrittenOverKeepsTheLastByteOfEachNameField) {
  WriteIndex(1, {"1"});
  RemixIndex index = IndexOf(1);
  // Fills the old field to its last byte, so that what the save writes can be told from what it
  // leaves. Of the 32 bytes, "lvl" and 28 zeros are written and the last A stays.
  index.elements[0].levelName.fill('A');
  index.elements[0].fileName.back() = 'F';
  IOBMemStream stream;
  index.Save(stream);
  test::WriteFile(Folder(1) / "index", stream.View());

  ASSERT_EQ(Save("old 1"), 0);
  const RemixIndex written = IndexOf(1);
  const RemixIndexElement& element = written.elements.at(0);
  EXPECT_EQ(std::string(element.levelName.data(), element.levelName.size()), "lvl" + std::string(28, '\0') + "A");
  EXPECT_EQ(element.fileName.back(), 'F');
  EXPECT_EQ(element.RemixName(), "old 1");
}

TEST_F(RemixTasks, ANewRemixGoesToTheFirstFolderWithRoom) {
  WriteIndex(1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"});
  // Folder 1 is full and folder 2 does not exist. Folder 3 has room, so it is used before a new
  // folder is made, and the new file is 5 + 1 = 6; the gap from 2 to 4 is not filled.
  WriteIndex(3, {"1", "5"});
  ASSERT_EQ(Save("fresh"), 0);
  EXPECT_FALSE(fs::exists(Folder(2)));
  EXPECT_EQ(IndexOf(3).elements.back().FileName(), "6");
  EXPECT_TRUE(fs::exists(Folder(3) / "6"));
}

TEST_F(RemixTasks, DeletingRewritesTheIndexAndKeepsTheFolder) {
  ASSERT_EQ(Save("only"), 0);
  // Both requests are queued before Run, so the failed one also shows that it does not hold up the
  // next.
  cards.DeleteRemix(kSlot1, "missing");
  cards.DeleteRemix(kSlot1, "only");
  EXPECT_THAT(Run(), ElementsAre(11, 0));
  // The index file remains and reads as a whole index with no entries.
  EXPECT_TRUE(IndexOf(1).elements.empty());
  EXPECT_FALSE(fs::exists(Folder(1) / "1"));
  EXPECT_TRUE(fs::is_directory(Folder(1)));
}

TEST_F(RemixTasks, AFolderWithoutAnIndexIsEmptyAndADamagedOneIsNeverRewritten) {
  fs::create_directories(Folder(1));
  ASSERT_EQ(Save("first"), 0);
  EXPECT_EQ(IndexOf(1).elements.size(), 1u);
  std::vector<RemixInfo> listed;
  // A second folder with no index must neither fail the listing nor add to it.
  fs::create_directories(Folder(2));
  cards.ListRemixes(kSlot1, listed);
  EXPECT_THAT(Run(), ElementsAre(0));
  EXPECT_EQ(listed.size(), 1u);

  const host::Bytes damaged = CutIndexShort(1);
  // The save has to fail before it writes anything: the index keeps its bytes and no data file 2
  // appears.
  EXPECT_NE(Save("second"), 0);
  EXPECT_EQ(test::ReadFile(Folder(1) / "index"), damaged);
  EXPECT_FALSE(fs::exists(Folder(1) / "2"));
  cards.ListRemixes(kSlot1, listed);
  cards.LoadRemix(kSlot1, "first", "lvl");
  EXPECT_THAT(Run(), ElementsAre(kMcDamaged, kMcDamaged));
}

TEST_F(RemixTasks, ADamagedIndexHidesNoRemixOfTheOtherFolders) {
  ASSERT_EQ(Save("kept"), 0);
  // The same remix now lies in both folders, so it can still be found once the index of folder 1
  // is cut.
  fs::copy(Folder(1), Folder(2));
  const host::Bytes damaged = CutIndexShort(1);

  // Listed and loaded from folder 02; the list says that a folder could not be read.
  std::vector<RemixInfo> listed;
  cards.ListRemixes(kSlot1, listed);
  cards.LoadRemix(kSlot1, "kept", "lvl");
  EXPECT_THAT(Run(), ElementsAre(kMcDamaged, 0));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].remixName, "kept");
  // Deleted from folder 02 alone; then no folder that can be read holds it, and one cannot be.
  cards.DeleteRemix(kSlot1, "kept");
  // The answer is kMcDamaged and not 11, because the unreadable folder might still hold the remix.
  cards.LoadRemix(kSlot1, "kept", "lvl");
  EXPECT_THAT(Run(), ElementsAre(0, kMcDamaged));
  EXPECT_TRUE(IndexOf(2).elements.empty());
  EXPECT_EQ(test::ReadFile(Folder(1) / "index"), damaged);
  EXPECT_TRUE(fs::exists(Folder(1) / "1"));
}

TEST_F(RemixTasks, AFailureAtAnyStepReportsOnceAndLosesNoOtherRemix) {
  ASSERT_EQ(Save("keep me"), 0);
  const host::Bytes index = test::ReadFile(Folder(1) / "index");
  // A save without faults is run first to count its card operations, which gives the range of nth
  // below.
  const int before = host::OperationCount(host::FaultSite::Card);
  ASSERT_EQ(Save("another"), 0);
  const int operations = host::OperationCount(host::FaultSite::Card) - before;
  // Takes the trial save back, so that the faulted saves start with "keep me" alone.
  fs::remove(Folder(1) / "2");
  test::WriteFile(Folder(1) / "index", index);
  for (const auto fault : {host::card::Fault::Failed, host::card::Fault::Removed}) {
    host::card::SetFault(fault);
    for (int nth = 1; nth <= operations; ++nth) {
      // Makes the nth card operation of the save fail. Each one must be reported, up to the last,
      // and with one answer only.
      host::InjectFault(host::FaultSite::Card, nth);
      PutJam("lvl");
      cards.SaveRemix(kSlot1, "another", {}, "lvl", 0);
      const std::vector<int> heard = Run();
      ASSERT_EQ(heard.size(), 1u) << nth;
      EXPECT_NE(heard[0], 0) << nth;
      // Cleared before the load, so that a failure there could only come from what the save left
      // on the card.
      host::InjectFault(host::FaultSite::Card, 1, 0);
      // A Removed fault takes the card out, and the load below needs it back.
      if (fault == host::card::Fault::Removed) host::card::Insert({0, 0});
      cards.LoadRemix(kSlot1, "keep me", "lvl");
      EXPECT_THAT(Run(), ElementsAre(0)) << "after a fault at operation " << nth;
    }
  }
}

TEST_F(RemixTasks, ARemixWrittenOverIsWrittenInPlaceAndAFailureIsReportedOnce) {
  ASSERT_EQ(Save("mix"), 0);
  ASSERT_EQ(Save("other"), 0);
  const std::string oldData = test::ReadTextFile(Folder(1) / "1");
  // Keeps the whole folder in memory, so that each faulted run can start from the same files.
  std::map<fs::path, host::Bytes> before;
  for (const auto& file : fs::directory_iterator(Folder(1))) before[file.path()] = test::ReadFile(file.path());
  // Level, phrases and album all differ from the first save, so both the index entry and the data
  // file show which version they hold.
  const auto overwrite = [&] {
    PutJam("other level", "other phrases");
    cards.SaveRemix(kSlot1, "mix", {}, "other level", 4);
    return Run();
  };
  const int first = host::OperationCount(host::FaultSite::Card);
  ASSERT_THAT(overwrite(), ElementsAre(0));
  const int operations = host::OperationCount(host::FaultSite::Card) - first;
  // The entry keeps its data file, which now holds the new remix; no file is added.
  const RemixIndex index = IndexOf(1);
  ASSERT_EQ(index.elements.size(), 2u);
  EXPECT_EQ(index.elements[0].FileName(), "1");
  EXPECT_EQ(index.elements[0].LevelName(), "other level");
  EXPECT_EQ(index.elements[0].albumNum, 4);
  const std::string newData = test::ReadTextFile(Folder(1) / "1");
  EXPECT_NE(newData, oldData);
  EXPECT_FALSE(fs::exists(Folder(1) / "3"));

  for (const auto fault : {host::card::Fault::Failed, host::card::Fault::Removed}) {
    host::card::SetFault(fault);
    for (int nth = 1; nth <= operations; ++nth) {
      // Puts the old files back first, since an earlier pass may have renewed the remix and a
      // repeat could not be told from it.
      fs::remove_all(Folder(1));
      for (const auto& [path, bytes] : before) test::WriteFile(path, bytes);
      host::InjectFault(host::FaultSite::Card, nth);
      const std::vector<int> heard = overwrite();
      host::InjectFault(host::FaultSite::Card, 1, 0);
      if (fault == host::card::Fault::Removed) host::card::Insert({0, 0});
      ASSERT_EQ(heard.size(), 1u) << nth;
      // Success is reported exactly when the index names the new remix over the new data; the other remix stays.
      const RemixIndex after = IndexOf(1);
      ASSERT_EQ(after.elements.size(), 2u) << nth;
      // The first save used "lvl", so the level name in the entry tells whether the index was
      // renewed. A failure after that point may not be reported as one, nor a success before it.
      const bool renewed = after.elements[0].LevelName() == "other level";
      EXPECT_EQ(heard[0] == 0, renewed) << nth << ": heard " << heard[0];
      if (renewed) {
        EXPECT_EQ(test::ReadTextFile(Folder(1) / "1"), newData) << nth;
      }
      TheApp().ResetMemStream();
      cards.LoadRemix(kSlot1, "other", "lvl");
      EXPECT_THAT(Run(), ElementsAre(0)) << nth;
    }
  }
  // The loop ends with Removed selected; the kind is set back to Failed for what runs later.
  host::card::SetFault(host::card::Fault::Failed);
}

TEST_F(RemixTasks, ADataFileCutShortOfItsBlockIsNotLoadedAndBytesAfterItAreLeft) {
  ASSERT_EQ(Save("cut"), 0);
  const std::string data = test::ReadTextFile(Folder(1) / "1");
  // Two bytes short of the length the block names is enough for the load to be refused.
  test::WriteFile(Folder(1) / "1", data.substr(0, data.size() - 2));
  cards.LoadRemix(kSlot1, "cut", "lvl");
  EXPECT_THAT(Run(), ElementsAre(kMcDamaged));
  // Extra bytes after the block do no harm, and the shared stream then holds the whole file, "xy"
  // included.
  for (const std::string& whole : {data, data + "xy"}) {
    test::WriteFile(Folder(1) / "1", whole);
    TheApp().ResetMemStream();
    cards.LoadRemix(kSlot1, "cut", "lvl");
    EXPECT_THAT(Run(), ElementsAre(0)) << whole.size() << " of " << data.size();
    EXPECT_EQ(SharedStreamBytes(), whole);
  }
}

TEST_F(RemixTasks, AnIndexCutInsideAnEntryStillListsAndLoadsTheEntriesBeforeIt) {
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(Save(name), 0);
  const host::Bytes damaged = CutIndexShort(1);
  std::vector<RemixInfo> listed;
  cards.ListRemixes(kSlot1, listed);
  cards.LoadRemix(kSlot1, "a", "lvl");
  // The entry for "c" is the one that was cut, so the answer is kMcDamaged and not that the remix
  // is missing.
  cards.LoadRemix(kSlot1, "c", "lvl");
  EXPECT_THAT(Run(), ElementsAre(kMcDamaged, 0, kMcDamaged));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].remixName, "a");
  EXPECT_EQ(listed[1].remixName, "b");
  // Neither a save nor a delete writes the damaged index back.
  EXPECT_NE(Save("d"), 0);
  // The entry for "a" can be read, but deleting it would mean writing the index back without the
  // part that was lost.
  cards.DeleteRemix(kSlot1, "a");
  EXPECT_THAT(Run(), ElementsAre(kMcDamaged));
  EXPECT_EQ(test::ReadFile(Folder(1) / "index"), damaged);
}

TEST_F(RemixTasks, ARemixWhosePhrasesCannotBeReadIsNotLoaded) {
  ASSERT_EQ(Save("garbled"), 0);
  const std::string data = test::ReadTextFile(Folder(1) / "1");
  constexpr size_t kHead = 70;
  // After the 70-byte head come one byte, the slot count at 71, the section count at 75 and four
  // bytes for each of the seven characters of "phrases", 107 bytes in all.
  ASSERT_EQ(data.size(), kHead + 1 + 4 + 4 + 4 * std::string("phrases").size());
  // Each keeps the length that its block names: a section count beyond the bytes, a slot count beyond them, a slot
  // that holds a phrase of no version, and a second track cut short.
  std::string sections = data;
  sections[kHead + 5] = 99;
  std::string slots = data;
  slots[kHead + 1] = 99;
  // Replaces bytes 70 to 76 with a slot count of 1 and the text "1" as that slot's phrase; the
  // file stays 107 bytes long.
  std::string phrase = data.substr(0, kHead) +
                       std::string(
                           "\x01\x01\0\0\0"
                           "1"
                           "\0",
                           7) +
                       data.substr(kHead + 7);
  std::string track = data + std::string("\x01\x05\0", 3);
  std::string* const cases[] = {&sections, &slots, &phrase, &track};
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string& damaged = *cases[i];
    const int32_t length = static_cast<int32_t>(damaged.size());
    // The first four bytes hold the block's length. It is set to the real size, 110 for the longer
    // track case, so that the length check passes and only the phrases can be at fault.
    std::memcpy(damaged.data(), &length, sizeof length);
    test::WriteFile(Folder(1) / "1", damaged);
    cards.LoadRemix(kSlot1, "garbled", "lvl");
    EXPECT_THAT(Run(), ElementsAre(kMcDamaged)) << "case " << i;
  }
  // The untouched bytes load again, which shows that the refusals came from the edits alone.
  test::WriteFile(Folder(1) / "1", data);
  cards.LoadRemix(kSlot1, "garbled", "lvl");
  EXPECT_THAT(Run(), ElementsAre(0));
}

}  // namespace
