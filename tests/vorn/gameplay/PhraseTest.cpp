/*
 * Covers phrases from single gems up to what is drawn. The first tests check how a phrase orders
 * its gems and how phrases, gems and the per-bar database are saved, reloaded or refused. The
 * later ones send messages to the two gem makers and read what a recorder collects as their sink.
 * Streams are rewound with Seek(0) before each first read, and owners are stored as ids, so a
 * matching player has to exist when a phrase is loaded.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/TestConsole.h"
#include "tests/vorn/gameplay/GameplayTest.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/gameplay/phrases/GemMakers.h"
#include "vorn/gameplay/phrases/GemRecord.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"

namespace {

// Keeps the order in which the phrase holds its gems, so comparing the result checks sorting as
// well as content.
std::vector<int> TicksOf(const Phrase& phrase) {
  std::vector<int> ticks;
  for (const auto& gem : phrase.Gems()) ticks.push_back(gem.tick);
  return ticks;
}

TEST(Phrase, KeepsOneGemATickInOrderAndTogglesOnRequest) {
  Phrase phrase;
  // AddGem returns the gem that was at the tick, or -1 if the tick was free. Adding 1 at tick 240
  // therefore returns 3 and replaces it. Adding 1 there again with the last argument true returns
  // 1 and removes the gem.
  EXPECT_EQ(phrase.AddGem(0, 1, 0, false), -1);
  EXPECT_EQ(phrase.AddGem(480, 2, 0, false), -1);
  EXPECT_EQ(phrase.AddGem(240, 3, 0, false), -1);
  EXPECT_EQ(phrase.AddGem(240, 1, 0, false), 3);
  EXPECT_EQ(TicksOf(phrase), (std::vector{0, 240, 480}));
  EXPECT_EQ(phrase.AddGem(240, 1, 0, true), 1);
  EXPECT_EQ(TicksOf(phrase), (std::vector{0, 480}));
}

TEST(Phrase, ComesBackFromItsStoredForm) {
  test::TestPlayer owner(2);
  Phrase phrase;
  phrase.SetOwner(&owner);
  phrase.AddGem(30, 3, -2, false);
  phrase.AddMusic(10, StdMidiMsg(0x92, 60, 100));
  phrase.AddAxisPoint(0, 1.0f);
  phrase.AddAxisPoint(100, 0.5f);
  phrase.SetPoints(9);
  IOBMemStream stream;
  Phrase::SaveOptional(stream, &phrase);
  // An absent phrase gets a record of its own, which the second LoadOptional below reads back as
  // null.
  Phrase::SaveOptional(stream, nullptr);
  stream.Seek(0);

  const RefPtr<Phrase> loaded = Phrase::LoadOptional(stream);
  ASSERT_TRUE(loaded);
  // Equality leaves the points out: the original has 9 and the loaded phrase 0, yet they compare
  // equal.
  EXPECT_EQ(*loaded, phrase);
  EXPECT_EQ(loaded->Gems()[0].trans, -2);
  EXPECT_EQ(loaded->GetOwner(), &owner);
  EXPECT_EQ(loaded->GetPoints(), 0);  // not stored
  ASSERT_EQ(loaded->AxisPoints().size(), 2u);
  // Axis values are held, not interpolated: tick 50 still has the value set at tick 0, and the
  // next one applies from tick 100.
  EXPECT_EQ(loaded->AxisValueAt(50), 1.0f);
  // An axis value is stored as one byte. 0.5 * 255 is 127.5, which is cut to 127 and comes back as
  // about 0.498.
  EXPECT_NEAR(loaded->AxisValueAt(100), 127 / 255.0f, 1e-6);
  EXPECT_EQ(loaded->GetMusic()->GetCount(), 1);
  // Null with a stream that has not failed means that no phrase was stored. Bad data also gives
  // null, but sets Fail, so a caller has to look at both.
  EXPECT_FALSE(Phrase::LoadOptional(stream));
  EXPECT_FALSE(stream.Fail());
}

TEST(Phrase, RefusesAStoredFormThatItCannotTrust) {
  test::TestConsole console;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* printed;
  } cases[] = {
      {"version 1",
       {'1', 1, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, '0'},
       "need to write support for version 1 phrase gems\n"},
      {"version 200", {'1', 200, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, '0'}, "Error reading phrase. Unknown version#\n"},
      {"more gems than bytes", {'1', 2, 0xFF, 0xFF, 0xFF, 0x7F, 0xFE, 0xFF, 0xFF, 0xFF, '0'}, ""},
      {"cut short", {'1', 2, 1, 0, 0, 0, 5}, ""},
  };
  // The text is taken in each pass, so a case is compared with its own output only. Just the two
  // version errors print something; a bad count or a short stream is reported through Fail alone.
  for (const auto& c : cases) {
    IOBMemStream stream(c.bytes.data(), static_cast<int>(c.bytes.size()));
    stream.Seek(0);
    EXPECT_FALSE(Phrase::LoadOptional(stream)) << c.what;
    EXPECT_TRUE(stream.Fail()) << c.what;
    EXPECT_EQ(console.TakeText(), c.printed) << c.what;
  }
  // A negative count of axis points reads none, and the phrase keeps its gems and music.
  {
    Phrase phrase;
    phrase.AddGem(30, 3, 0, false);
    phrase.AddMusic(10, StdMidiMsg(0x92, 60, 100));
    IOBMemStream stored;
    Phrase::SaveOptional(stored, &phrase);
    std::vector<uint8_t> bytes(stored.View().begin(), stored.View().end());
    // The phrase has no axis points, so its record ends with their two-byte count. Two bytes of
    // 0xFF turn that count into -1. With any axis point added above, this would overwrite point
    // data instead.
    bytes[bytes.size() - 2] = bytes[bytes.size() - 1] = 0xFF;
    IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.Seek(0);
    const RefPtr<Phrase> loaded = Phrase::LoadOptional(stream);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Gems().size(), 1u);
    EXPECT_TRUE(loaded->AxisPoints().empty());
    EXPECT_EQ(loaded->GetMusic()->GetCount(), 1);
  }
  // A version above 2 shares the layout; a stored owner of -1 becomes the first player.
  test::TestPlayer first(0);
  const std::vector<uint8_t> newer = {'1', 3, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, '0'};
  IOBMemStream stream(newer.data(), static_cast<int>(newer.size()));
  stream.Seek(0);
  const RefPtr<Phrase> loaded = Phrase::LoadOptional(stream);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetOwner(), &first);
}

TEST(Gem, TravelsInSevenBytes) {
  test::TestPlayer three(3);
  // The two gems sit at both ends of the signed fields: -4 and 3 are the limits of three bits, -8
  // and 7 those of four. 16383 is the largest value of fourteen bits, and an id of 513 needs more
  // than one byte.
  const Gem gems[] = {{.id = 513, .gem = 3, .trans = -4, .bar = 16383, .track = -8, .loc = 16383, .owner = nullptr},
                      {.id = 1, .gem = 1, .trans = 3, .bar = 12, .track = 7, .loc = 960, .owner = &three}};
  for (const Gem& gem : gems) {
    IOBMemStream stream;
    Gem::Save(gem, stream);
    EXPECT_EQ(stream.Tell(), kGemWireSize);
    stream.Seek(0);
    Gem read;
    Gem::Load(read, stream);
    EXPECT_EQ(std::tuple(read.id, read.gem, read.trans, read.bar, read.track, int{read.loc}),
              std::tuple(gem.id, gem.gem, gem.trans, gem.bar, gem.track, int{gem.loc}));
    // A gem without an owner comes back with the null player object, not with a null pointer.
    EXPECT_EQ(read.owner, gem.owner ? gem.owner : &NullPlayer::Get());
  }
  std::ostringstream printed;
  Gem::Print(gems[1], printed);
  Gem::Print(gems[0], printed);
  // Positions print as bar, beat and ticks, with bars and beats counted from 1, at 480 ticks a
  // beat and four beats a bar. 16383 is 8 bars (15360), 2 beats (960) and 63 ticks, hence 9:3:63.
  // Print adds no separator, so the two texts run together.
  EXPECT_EQ(printed.str(),
            "gem: 1 trans:3 bar:12 loc:1:3:0tk tr:7 id:1 pid:3"
            "gem: 3 trans:-4 bar:16383 loc:9:3:63tk tr:-8 id:513[no player]");
}

class PhraseDatabaseTest : public test::GameplayTest {};

TEST_F(PhraseDatabaseTest, SavesAndLoadsEveryTrackOfAJam) {
  Build(CatchTracks(EveryBeat(8)));
  PhraseDatabase& database = Phrases().GetDatabase();
  // Giving bar 3 an owner also creates its phrase, which the next line relies on.
  database.SetOwner(&mPlayer, 3);
  database.GetPhrase(3)->AddGem(240, 1, 0, false);
  database.GetSectionEffect(5) = uint64_t{1} << 31;
  IOBMemStream stream;
  database.Save(stream);
  // Of the 16 bars, 15 are empty and take one byte each. The bracket is the phrase in bar 3:
  // presence flag, version, gem count, one gem, owner and the flag for no music.
  EXPECT_EQ(stream.Tell(), 1 + 4 + 15 + (1 + 1 + 4 + 4 + 4 + 1) + 4 + 3 * 4);

  // Without the reset, the old contents could satisfy the checks below even if Load read nothing.
  database.Reset();
  stream.Seek(0);
  database.Load(stream);
  ASSERT_FALSE(stream.Fail());
  EXPECT_EQ(database.GetOwner(3), &mPlayer);
  EXPECT_EQ(database.GetPhrase(3)->GemCount(), 1);
  EXPECT_FALSE(database.GetPhrase(2));
  // The effect was set through index 5 and is read through index 4, since both reach the same
  // section. Only four bytes are stored, so bit 31 becomes the sign.
  EXPECT_EQ(database.GetSectionEffect(4), 0xFFFFFFFF80000000u);  // widened with its sign

  database.ClearOwners();
  EXPECT_TRUE(database.GetOwner(3)->IsNull());
}

TEST_F(PhraseDatabaseTest, RefusesDataOfALargerLevel) {
  Build(CatchTracks(EveryBeat(8)));
  PhraseDatabase& database = Phrases().GetDatabase();
  // Gives the database something to lose: after the refused load, bar 3 is empty rather than left
  // as it was.
  database.SetOwner(&mPlayer, 3);
  // The count after the first byte asks for 17 bars, one more than this level has.
  const uint8_t tooMany[] = {1, 17, 0, 0, 0};
  IOBMemStream stream(tooMany, sizeof tooMany);
  stream.Seek(0);
  database.Load(stream);
  EXPECT_TRUE(stream.Fail());
  EXPECT_FALSE(database.GetPhrase(3));
}

}  // namespace

namespace {

class GemMakers : public test::GameplayTest {};

TEST_F(GemMakers, StoredMusicIsShownAsDurationGems) {
  Build(CatchTracks(EveryBeat(2)));
  AxeOldGemMaker maker(*mTrack);
  test::Recorder shown;
  maker.AddSink(&shown);
  Phrase phrase;
  phrase.SetOwner(&mPlayer);
  phrase.AddAxisPoint(0, 1.0f);
  phrase.AddMusic(100, NoteMsg(60, 100, 100, 0));
  phrase.AddMusic(300, NoteMsg(62, 100, 200, 0));
  phrase.AddMusic(500, StdMidiMsg(0xB0, 46, 0));
  phrase.AddMusic(900, StdMidiMsg(0xB0, 46, 127));
  PhraseMsg message(&phrase, 2, 0);
  maker.OnMsg(message);
  const auto gems = shown.Of<DurGemMsg>();
  ASSERT_EQ(gems.size(), 3u);
  EXPECT_EQ(gems[0]->start, 2 * kBar + 100);
  // Stored notes are drawn 40 ticks short of their length: 100 ticks end at 160, and the 200 ticks
  // of the next note give 140.
  EXPECT_EQ(gems[0]->end, 2 * kBar + 160);
  EXPECT_EQ(gems[1]->end - gems[1]->start, 140);
  // The axis value of 1.0 is drawn at a height of 0.8.
  EXPECT_FLOAT_EQ(gems[0]->startHeight, 0.8f);
  // Controller 46 opens a held voice with value 0 and closes it with 127. The pair becomes one gem
  // that keeps its full length, 500 to 900.
  EXPECT_EQ(gems[2]->start, 2 * kBar + 500);
  EXPECT_EQ(gems[2]->end, 2 * kBar + 900);
  EXPECT_EQ(gems[2]->player, &mPlayer);

  Phrase late;
  late.AddMusic(1000, NoteMsg(60, 100, 30000, 0));
  shown.all.clear();
  // This is the last bar that starts within the finite ticks, so a note of 30000 ticks runs past
  // the limit and its end is clamped to kMaxFinite.
  PhraseMsg lateMessage(&late, Sch::Tick::kMaxFinite / kBar, 0);
  maker.OnMsg(lateMessage);
  ASSERT_EQ(shown.Of<DurGemMsg>().size(), 1u);
  EXPECT_EQ(shown.Last<DurGemMsg>()->end, Sch::Tick::kMaxFinite);

  Phrase silent;
  shown.all.clear();
  PhraseMsg silentMessage(&silent, 1, 0);
  maker.OnMsg(silentMessage);
  EXPECT_TRUE(shown.all.empty());
}

TEST_F(GemMakers, LiveNotesAreShortGemsAndAHeldVoiceABeginAndAnEnd) {
  Build(CatchTracks(EveryBeat(2)));
  AxeNewGemMaker maker(*mTrack);
  test::Recorder shown;
  maker.AddSink(&shown);
  const int track = mTrack->GetNumber();
  const auto send = [&](Message&& message) { maker.OnMsg(message); };
  // These two messages give the maker its player and stick height, which the gems drawn afterwards
  // carry.
  send(TrackSelectMsg(0, &mPlayer, track, 0, 0));
  send(AxisRegisterMsg(0, &mPlayer, 1.0f, track));
  send(StdMidiMsg(500, 0x90, 60, 100));
  send(StdMidiMsg(500, 0x91, 64, 100));
  send(StdMidiMsg(600, 0x80, 60, 0));  // a note-off draws nothing
  const auto notes = shown.Of<DurGemMsg>();
  ASSERT_EQ(notes.size(), 2u);
  for (const DurGemMsg* note : notes) {
    // A live note has no known length when it starts, so it gets a fixed 80 ticks, on either
    // channel.
    EXPECT_EQ(std::tuple(int{note->start}, int{note->end}, note->live, note->player),
              std::tuple(500, 580, true, static_cast<Player*>(&mPlayer)));
    EXPECT_FLOAT_EQ(note->startHeight, 0.8f);
  }

  // Only one voice is held at a time: a second begin and an end with none open are ignored.
  send(StdMidiMsg(700, 0xB0, 46, 127));
  send(StdMidiMsg(800, 0xB0, 46, 0));
  send(StdMidiMsg(900, 0xB0, 46, 0));
  send(StdMidiMsg(1000, 0xB0, 46, 127));
  send(StdMidiMsg(1100, 0xB0, 47, 0));  // another controller
  const auto held = shown.Of<SusGemMsg>();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(std::tuple(held[0]->stage, int{held[0]->time}), std::tuple(SusGemMsg::Stage::Begin, 800));
  EXPECT_EQ(std::tuple(held[1]->stage, int{held[1]->time}), std::tuple(SusGemMsg::Stage::End, 1000));
  // Begin and end share a nonzero id, by which a receiver can pair them.
  EXPECT_EQ(held[0]->id, held[1]->id);
  EXPECT_NE(held[0]->id, 0);

  // Another player's stick moves nothing; one behind the front player takes nothing over.
  test::TestPlayer second(1);
  send(AxisRegisterMsg(1200, &second, 0.0f, track));
  send(TrackSelectMsg(1200, &second, track, 1, 0));
  // The maker's state shows only in what it draws, so another note is needed to see that height
  // and player are unchanged.
  send(StdMidiMsg(1300, 0x90, 60, 100));
  EXPECT_FLOAT_EQ(shown.Last<DurGemMsg>()->startHeight, 0.8f);
  EXPECT_EQ(shown.Last<DurGemMsg>()->player, &mPlayer);
}

}  // namespace
