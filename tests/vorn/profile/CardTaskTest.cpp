/*
 * Drives the memory card tasks against a card that is a folder on disk, and checks the reports,
 * the files left behind and the data read back. Requests to the front end wait in a queue; `Run`
 * advances it frame by frame until it is idle, while the fixture, which is also the listener,
 * notes each callback. `Run` then hands over those notes, so a test queues requests, calls `Run`,
 * and compares kinds, ports and results in order. Cards are changed through `host::card` or by
 * editing the files directly. Two tests at the end need no fixture: they examine the queue with a
 * fake device and the icon record by itself.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/card/Card.h"
#include "host/input/Pad.h"
#include "host/kernel/Faults.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/JukeboxPlayList.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/SaveFolders.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

constexpr int kSlot1 = 0;
// Port codes step by 256 from one port to the next, and the low part picks the multitap slot: host
// slot {1, 0} is 256, and {0, 1} is 1.
constexpr int kSlot2 = 256;

// One callback as it was heard. `result` holds kilobytes for "space", and `port` is -1 for "all",
// whose callback names no port. The defaulted comparison is what lets `ElementsAre` match whole
// reports.
struct Report {
  std::string kind;
  int port;
  int result;
  bool operator==(const Report&) const = default;
  // Lets a failed match print as "save(0, 2)" instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Report& r) {
    return out << r.kind << "(" << r.port << ", " << r.result << ")";
  }
};

class CardTasks : public test::VornTest, public MemcardUser {
 protected:
  CardTasks() {
    // Profiles count their campaign through the disc's scripts.
    MountSampleDisc();
    StartPython();
    cards.SetUser(this);
  }

  /// Frames until the queue is empty, and what was heard meanwhile.
  std::vector<Report> Run() {
    // The limit of 5000 frames ends a run whose task never finishes, so the test fails on its
    // reports instead of hanging. `frames` starts again at 0 in each run and keeps its value
    // afterwards for tests that check the duration.
    for (frames = 0; !cards.IsIdle() && frames < 5000; ++frames) {
      cards.Update();
      test::RunFor(host::kFieldTime);
    }
    // Leaves `heard` empty, so the next run returns just its own reports. `states` is not emptied
    // here; tests clear it themselves.
    return std::exchange(heard, {});
  }

  // Takes the host's port number, 0 or 1, and not a port code such as 256.
  static fs::path Card(int port = 0) { return host::card::Folder(host::card::Slot{port, 0}); }
  static fs::path ProfileFolder() { return Card() / "BAQZRT-40412gen"; }

  /// Leaves `kb` kilobytes free on the card in slot 1.
  static void LeaveFree(int kb) {
    // The filler is emptied first so that an earlier call does not count as used space. Its new
    // size is then the free space less `kb`: with 7000 KB free and `kb` 60, it grows to 6940 KB.
    // `kb` must not exceed the free space, because a negative difference would turn into a huge
    // unsigned size.
    const fs::path filler = Card() / "filler";
    test::WriteFile(filler, "");
    const int used = host::card::kCapacityKb - FreeNow();
    fs::resize_file(filler, uintmax_t(host::card::kCapacityKb - used - kb) * 1024);
  }
  static int FreeNow() {
    host::card::Info info;
    host::card::GetInfo({0, 0}, &info);
    // `GetInfo` starts the look and `Wait` completes it, so `info` is read after the wait.
    host::card::Wait();
    return info.freeKb;
  }

  static PersonaList Named(std::initializer_list<const char*> names) {
    PersonaList list;
    for (const char* name : names) {
      list.push_back(std::make_unique<MetPersonaData>());
      list.back()->SetUsername(name);
      // A fixed text, so that a test can tell that more than the name survives the trip to the
      // card.
      list.back()->birthday = "12/21/02  10:55";
    }
    return list;
  }

  void OnConnectState(MemcardState state, int result) override {
    // Keeps the whole state beside the short report, since the label, format and free space do not
    // fit in a `Report`.
    states.push_back(state);
    heard.push_back({"state", state.portCode, result});
  }
  void OnAllConnectStates() override { heard.push_back({"all", -1, 0}); }
  void OnMinimumSaveSpace(int port, int kb) override { heard.push_back({"space", port, kb}); }
  void OnFormatCard(int port, int result) override { heard.push_back({"format", port, result}); }
  void OnUnformatCard(int port, int result) override { heard.push_back({"unformat", port, result}); }
  void OnSavePersonas(int port, int result) override { heard.push_back({"save", port, result}); }
  void OnLoadPersonas(int port, int result) override { heard.push_back({"load", port, result}); }
  void OnSaveJukeboxPlayList(int port, int result) override { heard.push_back({"save playlist", port, result}); }
  void OnLoadJukeboxPlayList(int port, int result) override { heard.push_back({"load playlist", port, result}); }

  MemcardFrontEnd cards{std::make_unique<MemcardDZ2>()};
  std::vector<Report> heard;
  // Filled in two ways: by `OnConnectState`, and directly by `GetAllConnectStates` when a test
  // passes this list to it. Both add to the same list in the order the tasks run.
  std::vector<MemcardState> states;
  int frames = 0;
};

TEST_F(CardTasks, AProfileSaveWritesTheFolderFilesAndReadsBack) {
  // Must come before the save, because the size of the written icon file is compared with this
  // buffer.
  LoadMemcardIcon();
  ASSERT_FALSE(MemcardIconBuffer::Bytes().empty()) << "the disc's save icon";
  PersonaList personas = Named({"ann", "bob"});
  cards.SavePersonas(kSlot1, personas);
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 0}));
  EXPECT_GE(frames, 28) << "fourteen operations of two frames each";
  EXPECT_EQ(test::ReadFile(ProfileFolder() / "icon.sys").size(), 964u);
  EXPECT_EQ(test::ReadFile(ProfileFolder() / "vorn1.ico").size(), MemcardIconBuffer::Bytes().size());
  // The length is given because the text contains a zero byte, at which a plain literal would end:
  // the file is two bytes long.
  EXPECT_EQ(test::ReadTextFile(ProfileFolder() / "BAQZRT-40412gen"), std::string("0\0", 2));

  PersonaList loaded = Named({"kept"});
  cards.LoadPersonas(kSlot1, loaded);
  EXPECT_THAT(Run(), ElementsAre(Report{"load", kSlot1, 0}));
  ASSERT_EQ(loaded.size(), 3u) << "a load appends";
  EXPECT_EQ(loaded[1]->GetUsername(), "ann");
  EXPECT_EQ(loaded[2]->GetUsername(), "bob");
  EXPECT_EQ(loaded[2]->birthday, "12/21/02  10:55");
  // `Named` never sets `nameCopy`, so this value comes from the save and load themselves.
  EXPECT_EQ(loaded[2]->nameCopy, "bob");

  cards.SavePersonas(kSlot1, PersonaList());
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 0}));
  // An empty list still writes its four-byte count, here zero.
  EXPECT_EQ(test::ReadFile(ProfileFolder() / "pers.dat"), host::Bytes(4, 0));
}

TEST_F(CardTasks, TwoTasksRunOneAfterTheOther) {
  PersonaList personas = Named({"ann"});
  PersonaList loaded;
  cards.SavePersonas(kSlot1, personas);
  cards.LoadPersonas(kSlot1, loaded);
  cards.Update();
  // One frame finishes neither task, so both are still counted.
  EXPECT_EQ(cards.Pending(), 2);
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 0}, Report{"load", kSlot1, 0}));
  EXPECT_EQ(loaded.size(), 1u) << "the load ran after the save had written";
}

TEST_F(CardTasks, SavesQueuedTogetherEachWriteTheirOwnData) {
  PersonaList personas = Named({"ann", "bob"});
  JukeboxPlayList playlist;
  cards.SavePersonas(kSlot1, personas);
  cards.SaveJukeboxPlayList(kSlot1, playlist, 1);
  // Emptied while the save is still waiting, so a save that read the caller's list when its turn
  // came would write no profiles. The playlist queued behind it would likewise show up in the
  // profile file if the two shared their data.
  personas.clear();
  Run();
  PersonaList loaded;
  cards.LoadPersonas(kSlot1, loaded);
  EXPECT_THAT(Run(), ElementsAre(Report{"load", kSlot1, 0}));
  EXPECT_EQ(loaded.size(), 2u) << "the profiles as they were when the save was queued";
}

TEST_F(CardTasks, ASaveNeedsSixtyKilobytesFreeAndAFormattedCard) {
  PersonaList personas = Named({"ann"});
  // 59 and 60 lie on either side of the limit. The refused save leaves no folder, so the second
  // measurement starts from the same card.
  LeaveFree(59);
  cards.SavePersonas(kSlot1, personas);
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 2}));
  EXPECT_FALSE(fs::exists(ProfileFolder()));
  LeaveFree(60);
  cards.SavePersonas(kSlot1, personas);
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 0}));

  host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
  cards.SavePersonas(kSlot1, personas);
  PersonaList loaded;
  cards.LoadPersonas(kSlot1, loaded);
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 1}, Report{"load", kSlot1, 1}));
  cards.SavePersonas(kSlot2, personas);
  // No card was put in slot 2, and this is the result for that.
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot2, 15}));
}

TEST_F(CardTasks, EachFailingOperationOfASaveIsHeardOnceAndLosesNothing) {
  PersonaList old = Named({"ann", "bob"});
  cards.SavePersonas(kSlot1, old);
  Run();
  const host::Bytes saved = test::ReadFile(ProfileFolder() / "pers.dat");
  // Counts the operations of one save that replaces an existing file, the same situation as in the
  // loops below, so that `nth` can strike each of them in turn.
  const int first = host::OperationCount(host::FaultSite::Card);
  PersonaList newer = Named({"ann", "bob", "cat"});
  cards.SavePersonas(kSlot1, newer);
  Run();
  const int operations = host::OperationCount(host::FaultSite::Card) - first;
  ASSERT_GE(operations, 14);
  // Puts the two old profiles back, so that the file equals `saved` when the first fault strikes.
  cards.SavePersonas(kSlot1, old);
  Run();

  for (const auto fault : {host::card::Fault::Failed, host::card::Fault::ShortWrite, host::card::Fault::Removed}) {
    host::card::SetFault(fault);
    for (int nth = 1; nth <= operations; ++nth) {
      host::InjectFault(host::FaultSite::Card, nth);
      cards.SavePersonas(kSlot1, newer);
      const std::vector<Report> reports = Run();
      ASSERT_EQ(reports.size(), 1u) << nth;
      // A short write strikes only a write; any other operation then runs as usual.
      if (fault != host::card::Fault::ShortWrite) {
        EXPECT_NE(reports[0].result, 0) << nth;
      }
      // A short write that strikes no write lets the save succeed, and the file then rightly holds
      // the newer profiles.
      if (reports[0].result != 0) {
        EXPECT_EQ(test::ReadFile(ProfileFolder() / "pers.dat"), saved) << "the old file stays whole at " << nth;
      }
      // Done before the follow-up save, which has to succeed and so must not meet a fault still
      // waiting for its turn.
      host::InjectFault(host::FaultSite::Card, 1, 0);
      // The follow-up save needs a card in the slot again.
      if (fault == host::card::Fault::Removed) host::card::Insert({0, 0});
      // Every file that the failed save opened was closed again: three saves in a row still open their files.
      cards.SavePersonas(kSlot1, old);
      // This save also restores the two old profiles, so each round starts from the contents in
      // `saved`.
      EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 0})) << nth;
    }
  }
}

TEST_F(CardTasks, ADamagedOrOverlongProfileFileChangesNothing) {
  PersonaList personas = Named({"ann", "bob"});
  cards.SavePersonas(kSlot1, personas);
  Run();
  const host::Bytes whole = test::ReadFile(ProfileFolder() / "pers.dat");
  host::Bytes cut = whole;
  // The first profile is still complete here, so a load that appended while reading would leave
  // "ann" in the list.
  cut.resize(cut.size() - 3);
  // The count promises one profile of two, and a count of 10000 profiles comes with nothing more.
  host::Bytes counted = whole;
  counted[0] = 1;
  // The count is stored low byte first: 0x27 * 256 + 0x10 = 9984 + 16 = 10000.
  const host::Bytes huge = {0x10, 0x27, 0, 0};
  PersonaList loaded = Named({"kept"});
  for (const host::Bytes* damaged : std::initializer_list<const host::Bytes*>{&cut, &counted, &huge}) {
    test::WriteFile(ProfileFolder() / "pers.dat", *damaged);
    cards.LoadPersonas(kSlot1, loaded);
    EXPECT_THAT(Run(), ElementsAre(Report{"load", kSlot1, kMcDamaged})) << damaged->size();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->GetUsername(), "kept");
  }
  // A first profile of a later version is read as the current one.
  host::Bytes later = whole;
  // Byte 4 follows the four-byte count and is the first byte of the first profile, where its
  // version begins.
  later[4] = 99;
  test::WriteFile(ProfileFolder() / "pers.dat", later);
  cards.LoadPersonas(kSlot1, loaded);
  EXPECT_THAT(Run(), ElementsAre(Report{"load", kSlot1, 0}));
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[1]->GetUsername(), "ann");
  EXPECT_EQ(loaded[2]->GetUsername(), "bob");
  // Drops the two profiles just loaded, so that three again means one kept and two appended.
  loaded.resize(1);
  test::WriteFile(ProfileFolder() / "pers.dat", whole);
  cards.LoadPersonas(kSlot1, loaded);
  EXPECT_THAT(Run(), ElementsAre(Report{"load", kSlot1, 0}));
  EXPECT_EQ(loaded.size(), 3u);

  cards.LoadPersonas(kSlot2, loaded);
  // Runs before either queued load does, as nothing advances until `Run`. The load from slot 1
  // then finds a card without the file and reports 3.
  fs::remove(ProfileFolder() / "pers.dat");
  cards.LoadPersonas(kSlot1, loaded);
  EXPECT_THAT(Run(), ElementsAre(Report{"load", kSlot2, 15}, Report{"load", kSlot1, 3}));

  // A list too large for the file buffer fails before anything is written.
  PersonaList many;
  // The names alone come to 400 * 200 = 80000 characters.
  for (int i = 0; i < 400; ++i) {
    many.push_back(std::make_unique<MetPersonaData>());
    many.back()->SetUsername(ZuStr(200, 'x'));
  }
  cards.SavePersonas(kSlot1, many);
  EXPECT_THAT(Run(), ElementsAre(Report{"save", kSlot1, 15}));
  // The file was removed above, so its absence shows that the failed save did not create it.
  EXPECT_FALSE(fs::exists(ProfileFolder() / "pers.dat"));
}

TEST_F(CardTasks, PlaylistsAreFilesOfTheirNumber) {
  JukeboxPlayList playlist;
  playlist.Append({"lvl", "my mix", "1", "", 0});
  cards.SaveJukeboxPlayList(kSlot1, playlist, 7);
  JukeboxPlayList other;
  cards.LoadJukeboxPlayList(kSlot1, other, 6);
  // Number 6 was never saved, so its load reports a missing file although playlist 7 lies in the
  // same folder.
  EXPECT_THAT(Run(), ElementsAre(Report{"save playlist", kSlot1, 0}, Report{"load playlist", kSlot1, 3}));
  EXPECT_TRUE(fs::exists(Card() / "BAQZRT-40412juk" / "jukebox7.dat"));
  cards.LoadJukeboxPlayList(kSlot1, other, 7);
  Run();
  ASSERT_EQ(other.Size(), 1);
  EXPECT_EQ(other.GetSong(0)->name, "my mix");
}

TEST_F(CardTasks, TheCheckListsTheSlotsInOrder) {
  host::card::Insert({1, 0});
  cards.GetAllConnectStates(states);
  // The whole list is announced once, with no "state" report for each slot.
  EXPECT_THAT(Run(), ElementsAre(Report{"all", -1, 0}));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].slotLabel, "1");
  EXPECT_EQ(states[1].slotLabel, "2");
  EXPECT_EQ(states[1].portCode, kSlot2);
  EXPECT_EQ(states[0].formatted, 1);
  EXPECT_GT(states[0].freeSpace, 7000);

  host::card::Remove({0, 0});
  states.clear();
  cards.GetAllConnectStates(states);
  cards.GetConnectState(kSlot1);
  Run();
  ASSERT_EQ(states.size(), 2u) << "slot 2 only, then the state of the empty slot";
  EXPECT_EQ(states[0].slotLabel, "2");
  // The list leaves an empty slot out, but a direct question about it is still answered, with an
  // empty label and -1 values.
  EXPECT_EQ(states[1], (MemcardState{kSlot1, "", -1, -1, 0}));

  host::pad::SetMultitap(true);
  host::card::Insert({0, 0});
  host::card::Insert({0, 2});
  states.clear();
  cards.GetAllConnectStates(states);
  Run();
  // Inserted after the list was taken, so "1-B" can come only from the direct question with port
  // code 1.
  host::card::Insert({0, 1});
  cards.GetConnectState(1);
  Run();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].slotLabel, "1-A");
  EXPECT_EQ(states[1].slotLabel, "1-C");
  EXPECT_EQ(states[2].slotLabel, "1-B");
  // The multitap setting belongs to the host and not to this fixture, so it is put back by hand.
  host::pad::SetMultitap(false);
}

TEST_F(CardTasks, SpaceNeededCountsTheFilesThatAreMissing) {
  const auto needed = [&] {
    cards.MinimumSaveSpace(kSlot1);
    // `at` throws when nothing was heard, where an index into an empty list would be undefined.
    return Run().at(0).result;
  };
  EXPECT_EQ(needed(), 256);
  PersonaList personas = Named({"ann"});
  cards.SavePersonas(kSlot1, personas);
  Run();
  EXPECT_EQ(needed(), 216);
  fs::create_directories(Card() / "BAQZRT-40412glo");
  test::WriteFile(Card() / "BAQZRT-40412glo" / "globset.dat", "x");
  // A one-byte file takes the full 50 KB off, 216 - 50 = 166, so presence counts and not size.
  // Removing the profile file below adds its 40 KB back, 166 + 40 = 206, even though the rest of
  // its folder remains.
  EXPECT_EQ(needed(), 166);
  fs::remove(ProfileFolder() / "pers.dat");
  EXPECT_EQ(needed(), 206);
}

TEST_F(CardTasks, SpaceNeededLooksAtSlotOneFirstWhateverTheSlotItWeighs) {
  // The card library keeps a slot's news of a new card until that slot is looked at. The opening look goes to slot 1,
  // so a new card in slot 2 is still news after its space was weighed, and slot 1's news is taken.
  const auto news = [](host::card::Slot slot) {
    // Looking takes the news as well, so a second call for the same slot would answer false. No
    // details are wanted, hence the null.
    host::card::GetInfo(slot, nullptr);
    return host::card::Wait() == host::card::kChanged;
  };
  host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
  host::card::Insert({1, 0}, host::card::Inserted::NewFormatted);
  cards.MinimumSaveSpace(kSlot2);
  EXPECT_THAT(Run(), ElementsAre(Report{"space", kSlot2, 256}));
  EXPECT_FALSE(news({0, 0}));
  EXPECT_TRUE(news({1, 0}));
}

TEST_F(CardTasks, FormattingLeavesAFormattedCardAlone) {
  cards.FormatCard(kSlot1);
  EXPECT_THAT(Run(), ElementsAre(Report{"format", kSlot1, 13}));
  host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
  cards.FormatCard(kSlot1);
  cards.FormatCard(kSlot2);
  EXPECT_THAT(Run(), ElementsAre(Report{"format", kSlot1, 0}, Report{"format", kSlot2, 15}));
  cards.GetConnectState(kSlot1);
  Run();
  EXPECT_EQ(states.back().formatted, 1);

  cards.UnformatCard(kSlot1);
  cards.GetConnectState(kSlot1);
  // The state report carries 1 for the unformatted card, while the state itself says `formatted`
  // 0.
  EXPECT_THAT(Run(), ElementsAre(Report{"unformat", kSlot1, 0}, Report{"state", kSlot1, 1}));
  EXPECT_EQ(states.back().formatted, 0);
}

TEST(CardFrontEnd, NumbersRequestsInOrderAndSkipsThePollOfTheFrameThatEmptiesIt) {
  // Fails every operation in the poll that sees it, and notes whose it was.
  struct FailingCard : Memcard {
    void Poll() override {
      // Counted before the check for an empty queue, so that polls with nothing to do are seen
      // too.
      ++polls;
      if (mOps.empty()) return;
      // Taken off the queue before `Finish`, and held here so that the operation lives until
      // `Finish` has returned.
      const std::unique_ptr<MemcardOp> op = std::move(mOps.front());
      mOps.pop_front();
      owners.push_back(op->mOwnerId);
      op->mResult = host::card::kNoCard;
      op->Finish();
    }
    int polls = 0;
    std::vector<int> owners;
  };
  auto owned = std::make_unique<FailingCard>();
  // Moving the pointer into the front end does not move the object, so this reference stays good
  // as long as `cards` lives.
  FailingCard& card = *owned;
  MemcardUser user;
  MemcardFrontEnd cards(std::move(owned));
  cards.SetUser(&user);
  cards.GetConnectState(kSlot1);
  cards.FormatCard(kSlot2);
  cards.GetConnectState(kSlot2);
  // Each frame polls once and fails the operation of one task, so three frames go through owners
  // 1, 2 and 3.
  for (int frame = 0; frame < 3; ++frame) cards.Update();
  EXPECT_THAT(card.owners, ElementsAre(1, 2, 3));
  EXPECT_EQ(card.polls, 3);
  cards.Update();
  EXPECT_EQ(cards.Pending(), 0);
  EXPECT_EQ(card.polls, 3) << "the frame that deletes the last task leaves the device alone";
  cards.Update();
  EXPECT_EQ(card.polls, 4);
}

TEST_F(CardTasks, TheDeviceAdvancesWithNoTaskQueued) {
  struct : MemcardCBHandler {
    void OnCheckInfo(const CheckInfoOp& op) override { status = op.mStatus; }
    // Stays empty until the callback comes, which tells "never called" apart from any real status.
    std::optional<MemcardStatus> status;
  } direct;
  cards.Device().CheckInfo(&direct, kSlot1, 0);
  // `Run` loops only while the front end is not idle, so an operation on the device must count as
  // work even with no task queued.
  Run();
  EXPECT_EQ(direct.status, MemcardStatus::Ok);
}

TEST(SaveIcon, TheIconRecordHoldsTheTitleInFullWidth) {
  // The record's fixed parts, written out by hand.
  SaveFileMCT task(nullptr, nullptr, 0, 1);
  task.BuildIconSys("Vornatica - Vorns");
  const auto& record = task.IconSys();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data()), 4), "DZ2D");
  EXPECT_EQ(record[6], 24);
  EXPECT_EQ(record[12], 96);
  EXPECT_EQ(record[16], 128);
  // The colours start at byte 16 and take 16 bytes each, four to a component, so the second green
  // is at 16 + 16 + 4 = 36.
  EXPECT_EQ(record[16 + 16 + 4], 128) << "the second colour's green";
  const uint8_t half[] = {0x00, 0x00, 0x00, 0x3F};  // 0.5f
  EXPECT_TRUE(std::equal(half, half + 4, &record[80]));
  const uint8_t title[] = {0x82, 0x75, 0x82, 0x8F, 0x82, 0x92, 0x82, 0x8E};  // "Vorn"
  EXPECT_TRUE(std::equal(title, title + 8, &record[192]));
  // Each character takes two bytes. The blank after the dash is the twelfth, at 11 * 2 = 22, and
  // the 17 characters end at 17 * 2 = 34, where a zero follows.
  EXPECT_EQ(record[192 + 22], 0x81) << "the blank after the dash";
  EXPECT_EQ(record[192 + 23], 0x40);
  EXPECT_EQ(record[192 + 34], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[324])), "vorn1.ico");
  EXPECT_EQ(record[963], 0);

  const struct {
    char c;
    uint16_t code;
  } codes[] = {{'0', 0x824F}, {'9', 0x8258}, {'Z', 0x8279}, {'a', 0x8281}, {'~', 0x8150}, {'@', 0x8197}, {'\t', 0}};
  for (const auto& c : codes) EXPECT_EQ(AsciiToSjisChar(c.c), c.code) << c.c;
}

}  // namespace
