/*
 * Checks saved records against older, newer and damaged forms, then the parts that turn input into
 * game messages. The record tests build byte strings by hand from Int and Str, load them, and
 * compare both the result and whether the load succeeded; counts too large for the bytes must fail
 * instead of filling memory. The later tests send raw input or host packets to an input map, a
 * track selector and a code detector, and read what came out from a recorder or a script list.
 * Scripts are started first wherever the tested code calls into them.
 */
#include <gmock/gmock.h>

#include <string>
#include <tuple>

#include "host/modules/Loader.h"
#include "tests/support/vorn/MessageLog.h"
#include "tests/support/vorn/SavedBytes.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/JukeboxPlayList.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/game/TrackSelector.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/game/players/Player.h"
#include "vorn/game/stats/CampaignStats.h"
#include "vorn/game/stats/CheatDetector.h"
#include "vorn/game/stats/EnableMgr.h"
#include "vorn/menu/ControllerMap.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/net/Packets.h"
#include "vorn/script/ScriptEval.h"

namespace {

using test::BytesOf;
using test::LoadInto;

using test::Int;
using test::Str;

class Settings : public test::VornTest {
 protected:
  Settings() { StartPython("def get_album_num(): return 3\n"); }
};

TEST_F(Settings, RoundTripAndEveryOlderVersion) {
  GlobalSettings saved;
  saved.netIPAddress = "10.0.0.2";
  saved.netPort = "4000";
  // The fields are given values of their own, so that one which was not saved would show up as a
  // default after loading.
  saved.controllerConfigs[2].Assign(0, 3);
  saved.options.vibration = 0;
  saved.chatMacros = {"go", "wait"};
  saved.tutorialComplete = true;
  GlobalSettings loaded;
  ASSERT_TRUE(LoadInto(loaded, BytesOf(saved)));
  EXPECT_EQ(loaded.netIPAddress, "10.0.0.2");
  EXPECT_EQ(loaded.netPort, "4000");
  EXPECT_EQ(loaded.controllerConfigs, saved.controllerConfigs);
  EXPECT_EQ(loaded.options, saved.options);
  EXPECT_EQ(loaded.chatMacros, saved.chatMacros);
  EXPECT_TRUE(loaded.tutorialComplete);

  // Version 0: one configuration (an old one, read past), a dropped port and dropped macros.
  const std::string oldMap = Int(3) + Int(2) + Int(9) + Int(9);
  // The order is version, address, port, one old controller map, three single bytes, then the
  // macro count and, for the one macro, an int and its text.
  const std::string v0 =
      Int(0) + Str("1.2.3.4") + Str("99") + oldMap + std::string("\0\1\1", 3) + Int(1) + Int(5) + Str("hello");
  GlobalSettings older;
  // Both are set before loading, because the old form must leave them as they were and not reset
  // them.
  older.tutorialComplete = true;
  older.chatMacros = {"kept"};
  ASSERT_TRUE(LoadInto(older, v0));
  EXPECT_EQ(older.netIPAddress, "1.2.3.4");
  EXPECT_EQ(older.netPort, std::to_string(DefaultLobbyPort()));
  // The old map carries values of 9, but they are read past, so the first configuration is still
  // the default one.
  EXPECT_EQ(older.controllerConfigs[0], ControllerMap());
  EXPECT_EQ(older.chatMacros, std::vector<ZuStr>{"kept"});
  EXPECT_TRUE(older.tutorialComplete);
  // The dropped macros of a negative count are none.
  std::string none = v0;
  // The count lies 4 + 9 + 4 = 17 bytes before the end: itself, the int, and \"hello\" with its
  // length. It becomes -1, and the next line cuts off the 13 bytes of the macro behind it.
  none.replace(none.size() - 4 - Str("hello").size() - 4, 4, Int(-1));
  none.resize(none.size() - 4 - Str("hello").size());
  GlobalSettings noMacros;
  ASSERT_TRUE(LoadInto(noMacros, none));
  EXPECT_EQ(noMacros.netIPAddress, "1.2.3.4");

  // A macro count that the bytes cannot hold fails the stream instead of growing the table.
  std::string damaged = BytesOf(saved);
  // Finds the macro table by its start: the count 2, then the length 2 and \"go\". In this version
  // the text follows the count directly, without the int that version 0 has before it.
  const size_t macros = damaged.find(std::string("\x02\0\0\0\x02\0\0\0go", 10));
  ASSERT_NE(macros, std::string::npos);
  damaged.replace(macros, 4, Int(1 << 30));
  GlobalSettings bad;
  EXPECT_FALSE(LoadInto(bad, damaged));
  // Some growth before the bytes run out is allowed; growth to the claimed 1 << 30 entries is not.
  EXPECT_LT(bad.chatMacros.size(), 100u);

  // A later version is read as the latest, and a negative one as the first.
  for (const int32_t version : {5, 99, INT32_MAX}) {
    std::string later = BytesOf(saved);
    // The version is the first int of the form, so replacing four bytes relabels it and leaves the
    // rest as it was.
    later.replace(0, 4, Int(version));
    GlobalSettings read;
    ASSERT_TRUE(LoadInto(read, later)) << version;
    EXPECT_EQ(read.netPort, "4000") << version;
    EXPECT_EQ(read.controllerConfigs, saved.controllerConfigs) << version;
    EXPECT_EQ(read.chatMacros, saved.chatMacros) << version;
    EXPECT_TRUE(read.tutorialComplete) << version;
  }
  for (const int32_t version : {-1, INT32_MIN}) {
    std::string negative = v0;
    negative.replace(0, 4, Int(version));
    GlobalSettings read;
    read.chatMacros = {"kept"};
    ASSERT_TRUE(LoadInto(read, negative)) << version;
    EXPECT_EQ(read.netIPAddress, "1.2.3.4") << version;
    EXPECT_EQ(read.netPort, std::to_string(DefaultLobbyPort())) << version;
    EXPECT_EQ(read.chatMacros, std::vector<ZuStr>{"kept"}) << version;
    // Nothing was set before this load, so the flag must keep its default; version 0 does not
    // carry it.
    EXPECT_FALSE(read.tutorialComplete) << version;
  }
}

TEST(ControllerMap, SticksMoveTogetherAndOldFormsAreReadPast) {
  ControllerMap map;
  EXPECT_EQ(map[4], 7);
  map.Assign(7, 9);  // the expression stick to the right stick
  // One assignment changes several entries together, since a stick has more than one axis. Entry
  // 11 goes to 103 here and returns to 101 once the sticks are swapped back.
  EXPECT_EQ(map[11], 103);
  EXPECT_EQ(map[13], 100);
  EXPECT_EQ(map[15], 12);
  map.Assign(8, 9);  // the effects stick to the right stick: back to the first arrangement
  EXPECT_EQ(map[11], 101);
  EXPECT_EQ(ControllerMap::InputChoice(102), 9);
  EXPECT_EQ(ControllerMap::ActionCode(17), 0);

  ControllerMap kept;
  kept.Assign(0, 0);
  // An old map is an int, a count of 2 and that many values, 16 bytes in all. Load must read
  // exactly these, leave the map unchanged and stop in front of \"tail\", or whatever follows a
  // map in a larger record would be misread.
  const std::string old = Int(3) + Int(2) + Int(1) + Int(2) + "tail";
  IOBMemStream stream(old.data(), static_cast<int>(old.size()));
  stream.Seek(0);
  const ControllerMap before = kept;
  kept.Load(stream);
  EXPECT_EQ(kept, before);
  EXPECT_EQ(stream.Remaining(), 4);
}

class Campaign : public test::VornTest {
 protected:
  // The script functions have to exist before the stage table is filled.
  Campaign() {
    StartPython("def get_stage_beatval(stage, difficulty): return 0\ndef get_levels(): return []\n");
    MetSessionTable::FillStages();
  }
};

TEST_F(Campaign, StoresScoresInTheirFormAndKeepsThreeSkills) {
  LevelStats level("neon", 1);
  level.skills[1].completed = true;
  // Scores are saved in 16 bits, which hold 65535 at most; 70000 must be written as FF FF and not
  // wrap round to 4464.
  level.skills[1].bestScore = 70000;
  const std::string bytes = BytesOf(level);
  EXPECT_EQ(bytes.size(), 1 + 8 + 1 + 3 * 4u);
  // Three results of four bytes close the record, so the second one starts eight bytes before the
  // end.
  EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), std::string("\x02\x01\xFF\xFF", 4))
      << "a best score beyond the form is kept at its most";

  // A version-1 form with a single result still gives a record of three.
  CampaignStats stats;
  const std::string v1 =
      Int(1) + Int(1) + Int(0) + Str("neon") + Int(2) + Int(1) + Int(0) + std::string("\1", 1) + Int(1234);
  // After version and count come an int, the name, the stage 2 and a result count of 1, then that
  // result. Loading must fill the record up to three results, since other code can then index a
  // skill without asking how many were saved.
  ASSERT_TRUE(LoadInto(stats, v1));
  ASSERT_EQ(stats.GetLevels().size(), 1u);
  EXPECT_EQ(stats.GetLevels()[0].skills.size(), 3u);
  EXPECT_EQ(stats.GetLevels()[0].stage, 2);
  EXPECT_EQ(stats.GetLevels()[0].skills[0].bestScore, 1234);
  EXPECT_EQ(stats.GetHighScore(0, "neon"), 1234);
  EXPECT_TRUE(stats.IsLevelCompleted(0, "neon"));
  EXPECT_FALSE(stats.IsLevelCompleted(0, "elsewhere"));

  // The smallest older record: no name and no results.
  CampaignStats bare;
  ASSERT_TRUE(LoadInto(bare, Int(1) + Int(1) + Int(0) + Str("") + Int(3) + Int(0)));
  ASSERT_EQ(bare.GetLevels().size(), 1u);
  EXPECT_EQ(bare.GetLevels()[0].stage, 3);
  EXPECT_EQ(bare.GetLevels()[0].skills.size(), 3u);

  CampaignStats reloaded;
  ASSERT_TRUE(LoadInto(reloaded, BytesOf(stats)));
  EXPECT_EQ(reloaded.GetHighScore(0, "neon"), 1234);
  // The count claims 1 << 28 records and no bytes follow, so the load has to fail.
  EXPECT_FALSE(LoadInto(reloaded, Int(2) + Int(1 << 28)));

  // A form of another version reads no records: its count gives empty ones, however few bytes follow.
  CampaignStats later;
  ASSERT_TRUE(LoadInto(later, Int(3) + Int(30)));
  EXPECT_GE(later.GetLevels().size(), 30u);
  // Since this version reads nothing per record, running out of bytes cannot stop a wild count;
  // the count itself has to be refused, and so does a negative one.
  EXPECT_FALSE(LoadInto(later, Int(3) + Int(1 << 28)));
  EXPECT_FALSE(LoadInto(later, Int(3) + Int(-1)));
}

TEST(RemixIndex, HasItsSizesAndWritesBackTheNameFieldsItRead) {
  RemixIndex index;
  EXPECT_EQ(BytesOf(index).size(), 8u);

  RemixIndexElement record;
  record.albumNum = 7;
  // Version 4, name fields 73, the length of an empty date 4, an int 4 and the album 4 make 89.
  EXPECT_EQ(BytesOf(record).size(), 89u);

  // A version-1 record whose names fill their fields: each name ends with its field, no album follows, and the
  // fields are written back as they were read, bytes after a terminator too.
  const std::string names =
      std::string(32, 'L') + "remix" + std::string(26, '\0') + "X" + std::string(8, 'F') + std::string("\1", 1);
  const std::string v1 = Int(1) + names + Str("today") + Int(0);
  // Three elements are there beforehand, so the load must replace them: one remains.
  index.elements.resize(3);
  ASSERT_TRUE(LoadInto(index, Int(1) + Int(1) + v1));
  ASSERT_EQ(index.elements.size(), 1u);
  const RemixIndexElement& loaded = index.elements[0];
  // The field has no terminator, so the reader has to stop at its 32nd character instead of
  // running on into the next field.
  EXPECT_EQ(loaded.LevelName(), std::string(32, 'L'));
  EXPECT_EQ(loaded.RemixName(), "remix");
  EXPECT_EQ(loaded.FileName(), std::string(8, 'F'));
  EXPECT_EQ(loaded.albumNum, 0);
  EXPECT_EQ(loaded.date, "today");
  const std::string again = BytesOf(loaded);
  // Written back as version 2, which has an album at the end: 0, because the version-1 record had
  // none.
  EXPECT_EQ(again.substr(0, 4), Int(2));
  EXPECT_EQ(again.substr(4, names.size()), names);
  EXPECT_EQ(again.substr(again.size() - 4), Int(0));

  RemixIndex bad;
  EXPECT_FALSE(LoadInto(bad, Int(1) + Int(1000)));
  // The record is whole up to its date, which claims 999 characters with two bytes left.
  EXPECT_FALSE(LoadInto(bad, Int(1) + Int(1) + Int(2) + std::string(73, 'x') + Int(999) + "ab"));
}

TEST(JukeboxPlayList, SavesItsEntriesAndIgnoresPositionsOutside) {
  JukeboxPlayList list;
  EXPECT_EQ(BytesOf(list).size(), 8u);
  list.Append({"neon", "abc", "f", "", 1});
  // The entry adds 8 bytes: 4 + 3 for \"abc\" with its length and one for the disc flag, which
  // comes last. The level's name is not among them.
  EXPECT_EQ(BytesOf(list).size(), 16u);
  EXPECT_EQ(BytesOf(list).back(), '\1');
  list.Append({"neon", "second", "g", "", 0});
  list.Append({"neon", "third", "h", "", 0});
  EXPECT_FALSE(list.GetSong(3));
  EXPECT_FALSE(list.GetSong(-1));
  // Position 3 is one past the last of three entries, so removing it must change nothing.
  list.RemoveAt(3);
  EXPECT_EQ(list.Size(), 3);
  // The function returns true for entries to keep. \"second\" goes, and \"third\" moves up to
  // position 1.
  list.RemoveMissing([](const JukeboxPlayList::Entry& entry) { return entry.name != "second"; });
  ASSERT_EQ(list.Size(), 2);
  EXPECT_EQ(list.GetSong(1)->name, "third");

  JukeboxPlayList loaded;
  ASSERT_TRUE(LoadInto(loaded, BytesOf(list)));
  EXPECT_EQ(loaded.GetSong(0)->name, "abc");
  EXPECT_TRUE(loaded.GetSong(0)->onDisc);
  // The load reports success even so, and the two entries from before stay in place.
  EXPECT_TRUE(LoadInto(loaded, Int(0) + Int(5)));
  EXPECT_EQ(loaded.Size(), 2) << "a version below 1 changes nothing";
}

TEST(InputMap, KeysDirectionsAndTheLaterMappingOfAButton) {
  Player player(0, "green", "someone");
  struct Local : Player {
    using Player::Player;
    // This player reports controller 0, and the messages from the bound pad are expected to name
    // it.
    int GetController() const override { return 0; }
  } local(1, "purple", "someone");
  std::vector<Player*> players{&player, &local};
  InputMap map(TheApp(), players);
  test::Recorder heard;
  map.AddSink(&heard);
  map.AddBinding(InputDevice::Joy, 1, 3, 0, InputAction::RotateLeft, 0);
  map.AddBinding(InputDevice::Joy, 1, 3, 0, InputAction::RotateRight, 0);
  map.AddBinding(InputDevice::Joy, 1, 102, 0, InputAction::PowerupX, 0);

  auto raw = [&](InputDevice device, int button, float value) {
    map.Receive(RawControllerMsg(5, ControllerEvent{device, 1, button, value}));
  };
  raw(InputDevice::Key, 3, 0.99f);
  raw(InputDevice::Joy, 3, 0.0f);
  // Of the two raw events just one gives a message, and it is the second binding's, a turn to the
  // right.
  ASSERT_EQ(heard.all.size(), 1u);
  EXPECT_TRUE(heard.all[0]->Is<RotRightMsg>());
  EXPECT_EQ(heard.all[0]->As<RotRightMsg>()->player, &local);

  heard.all.clear();
  // A message goes out when the direction changes, not for each reading: nine values give three
  // messages, 1 on the way up, 0 on the way back and -1 near the low end.
  for (float value : {0.5f, 0.7f, 0.79f, 0.81f, 1.0f, 0.76f, 0.74f, 0.22f, 0.1f}) raw(InputDevice::Joy, 102, value);
  std::vector<int> directions;
  for (auto& message : heard.all) directions.push_back(message->As<AxisXPowMsg>()->value);
  EXPECT_EQ(directions, (std::vector<int>{1, 0, -1}));

  map.DisableAll();
  raw(InputDevice::Joy, 3, 0.99f);
  // Still the three messages from before; a press after DisableAll adds none.
  EXPECT_EQ(heard.all.size(), 3u);
}

TEST(TrackSelector, QueuesPlayersOnTracksAndBumpsToTheFront) {
  struct Local : Player {
    Local(int id, int track) : Player(id, "p", "p"), track(track) {}
    int GetController() const override { return GetId(); }
    int GetTrack() const override { return track; }
    int track;
  } a(0, -1), b(1, -1), c(2, -1);
  TrackSelector selector({&a, &b, &c}, false);
  test::Recorder heard;
  selector.AddSink(&heard);
  // Each starts off the tracks at -1, so one step puts them on track 0 in turn: a has order 0, b 1
  // and c 2.
  for (Player* p : {static_cast<Player*>(&a), static_cast<Player*>(&b), static_cast<Player*>(&c)})
    selector.Rotate(p, 1);
  EXPECT_EQ(selector.FindRecord(&c)->order, 2);
  // Being on no track is a place like a track: the last to leave it empties it, just before its own move.
  const auto joins = heard.Of<TrackSelectMsg>();
  ASSERT_EQ(joins.size(), 4u);
  EXPECT_EQ(std::tuple(joins[2]->player->IsNull(), joins[2]->track), std::tuple(true, -1));
  EXPECT_EQ(joins[3]->player, &c);
  EXPECT_FALSE(selector.SelectTrack(&b, 0, 9));

  heard.all.clear();
  // c passes to the front and the others move back one place in their old order. The announced
  // victim is a, who was in front before.
  EXPECT_TRUE(selector.Bump(&c, 1));
  EXPECT_EQ(selector.FindRecord(&c)->order, 0);
  EXPECT_EQ(selector.FindRecord(&a)->order, 1);
  EXPECT_EQ(selector.FindRecord(&b)->order, 2);
  const auto* deployed = heard.all.back()->As<DeployedPowerupMsg>();
  ASSERT_NE(deployed, nullptr);
  EXPECT_EQ(deployed->victim, &a);
  EXPECT_FALSE(selector.Bump(&c, 2));

  // One step down from track 0 wraps round to track 7. The gap it leaves closes, so b moves from
  // order 2 to 1.
  selector.Rotate(&a, -1);
  EXPECT_EQ(selector.FindRecord(&a)->track, 7);
  EXPECT_EQ(selector.FindRecord(&b)->order, 1);
  // c and b are the last two on track 0. After c goes the track is still occupied; b's move
  // empties it, and that is announced just before the move itself.
  selector.SelectTrack(&c, -1, 0);
  selector.SelectTrack(&b, -1, 0);
  const auto* emptied = heard.all.back()->As<TrackSelectMsg>();
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(emptied->player, &b);
  const auto* before = heard.all[heard.all.size() - 2]->As<TrackSelectMsg>();
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->player->IsNull()) << "the last player off track 0 empties it";
  EXPECT_EQ(before->track, 0);
}

TEST(TrackSelector, TakesTheHostsTracksUnlessTheyCrossANewerLocalRequest) {
  struct Seated : Player {
    Seated(int id, int controller) : Player(id, "p", "p"), controller(controller) {}
    int GetController() const override { return controller; }
    int controller;
  } local(0, 0), remote(1, -1), far(2, -1);
  TrackSelector selector({&local, &remote, &far}, false);
  test::Recorder heard;
  selector.AddSink(&heard);
  selector.Rotate(&local, 1);
  // The tag counts local requests. The host sends it back in its packets, which shows how far it
  // had got when it wrote them.
  ASSERT_EQ(selector.FindRecord(&local)->tag, 1);

  using Entry = TracksUpdatePacket::Entry;
  // An entry holds player id, track, order and tag. The recorder is cleared first, so a check sees
  // just what this packet caused.
  auto host = [&](bool bump, std::vector<Entry> entries) {
    heard.all.clear();
    TracksUpdatePacket packet(false, bump);
    packet.entries = std::move(entries);
    selector.Receive(packet);
  };
  // The entry for the local player has tag 0 where its latest request has 1. The packet is passed
  // over as a whole, so the other two players do not move either.
  host(false, {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 5, 0, 0}});
  EXPECT_TRUE(heard.all.empty()) << "the host has not seen the local move yet";
  EXPECT_EQ(selector.FindRecord(&remote)->track, -1);

  // Tag 1 has caught up with the local request. The local player is already where the host puts
  // it, so the two messages are for the other two.
  host(false, {{0, 0, 0, 1}, {1, 0, 1, 0}, {2, 5, 0, 0}});
  ASSERT_EQ(heard.Of<TrackSelectMsg>().size(), 2u);
  EXPECT_EQ(heard.Of<TrackSelectMsg>()[0]->player, &remote);
  EXPECT_EQ(std::pair(selector.FindRecord(&remote)->track, selector.FindRecord(&remote)->order), std::pair(0, 1));

  // With the bump flag set, the swapped orders on track 0 are announced as a bump: the player now
  // in front did it, the one it displaced is the victim.
  host(true, {{0, 0, 1, 1}, {1, 0, 0, 0}, {2, 5, 0, 0}});
  const auto* bumped = heard.Last<DeployedPowerupMsg>();
  ASSERT_NE(bumped, nullptr);
  EXPECT_EQ(std::tuple(bumped->player, bumped->victim, bumped->track),
            std::tuple(static_cast<Player*>(&remote), static_cast<Player*>(&local), 0));

  host(false, {{0, 0, 1, 1}, {1, 0, 0, 0}, {2, -1, 0, 0}});
  const auto moves = heard.Of<TrackSelectMsg>();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0]->player->IsNull()) << "the track that lost its last player comes first";
  EXPECT_EQ(moves[0]->track, 5);
  EXPECT_EQ(std::pair(moves[1]->player, moves[1]->track), std::pair(static_cast<Player*>(&far), -1));
}

TEST(NoteFinder, ANoteFromTheBarBeforeCountsWhenItSoundsIntoThisOne) {
  const struct {
    int duration;
    bool found;
  } cases[] = {{960, true}, {480, false}};
  // The note starts at tick 1440 of a 1920-tick bar. With 960 ticks it lasts to 2400, well into
  // the next bar; with 480 it ends exactly on the bar line and does not count.
  for (const auto& c : cases) {
    MuseEvents bar;
    bar.push_back({1440, std::make_unique<NoteMsg>(60, 100, c.duration, 1)});
    NoteFinder finder;
    finder.Scan(bar, Sch::kTicksPerBar);
    EXPECT_EQ(finder.Found(), c.found) << c.duration;
  }
}

class Codes : public test::VornTest {};

TEST_F(Codes, ACodeCountsOnlyWithQuickPresses) {
  // The stub notes each call, so the list shows both which code was recognised and for which pad.
  StartPython("entered = []\ndef do_cheat(name, pad): entered.append((name, pad))\n");
  host::LoadModule("ezmidi.irx");
  TheApp().Create();
  InputCheatDetectorMet detector;
  const std::vector<int>& code = InputCheatDetector::MenuCodes()[3].buttons;
  // Waits before each button, and polls so that the scheduler takes in the time passed before the
  // press arrives.
  auto enter = [&](int port, std::chrono::milliseconds gap) {
    for (int button : code) {
      test::RunFor(gap);
      TheApp().GetScheduler()->Poll();
      detector.OnControllerEvent(InputDevice::Joy, port, button, 0.99f);
      detector.OnControllerEvent(InputDevice::Joy, port, button, 0.0f);
    }
  };
  enter(2, std::chrono::milliseconds(800));
  EXPECT_EQ(Eval("entered"), "[]");
  // A pause holds the scheduler's clock, but slow presses on the pause screen still start over.
  TheApp().GetScheduler()->GetTimer().Stop();
  enter(2, std::chrono::milliseconds(800));
  EXPECT_EQ(Eval("entered"), "[]");
  TheApp().GetScheduler()->GetTimer().Start();
  // A stray press ahead of the code must not stop it from counting. Port 2 is reported to the
  // script as pad 1, and port 3 further down as pad 2.
  detector.OnControllerEvent(InputDevice::Joy, 2, 1, 0.99f);
  enter(2, std::chrono::milliseconds(100));
  EXPECT_EQ(Eval("entered"), "[('expansionpacktoggle', 1)]");

  // Time that the scheduler forgets, as it does after a load, is no gap between two presses.
  for (int button : code) {
    test::RunFor(std::chrono::milliseconds(800));
    // The same 800 ms made the code fail above. SetTime makes the scheduler skip them, so the
    // presses count as following closely on one another.
    TheApp().GetScheduler()->SetTime();
    detector.OnControllerEvent(InputDevice::Joy, 3, button, 0.99f);
  }
  EXPECT_EQ(Eval("entered"), "[('expansionpacktoggle', 1), ('expansionpacktoggle', 2)]");
  TheApp().Destroy();
}

}  // namespace
