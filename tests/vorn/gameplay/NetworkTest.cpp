/*
 * Plays a bar through a graph in net mode and checks the packet that reaches the relay, then feeds
 * packets straight into the phrase store as if peers had sent them. Packets are written out and
 * read back with RoundTrip, so each field checked has to survive its stored form.
 */
#include "tests/support/vorn/SavedBytes.h"
#include "tests/vorn/gameplay/GameplayTest.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/net/Packets.h"

namespace {

using test::RoundTrip;

using test::GameplayTest;

class Network : public GameplayTest {};

TEST_F(Network, ACaptureGoesToTheOtherConsolesAndComesBackWhole) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Net);
  test::Recorder relay;
  mGraph->SetNetRelay(&relay);
  // One press on each beat of the first bar completes the capture, and that puts the
  // SetOwnerPacket in the recorder.
  for (int tick = 0; tick < kBar; tick += kBeat) ASSERT_TRUE(Press(tick));
  const auto* sent = relay.Last<SetOwnerPacket>();
  ASSERT_TRUE(sent);
  const SetOwnerPacket read = RoundTrip(*sent);
  EXPECT_EQ(std::tuple(read.owner.Get(), read.b, read.tr, read.pts), std::tuple(&mPlayer, 0, 0, mTrack->Points(0)));

  // A bar of 300 does not fit in one byte and a track of -3 needs its sign, so a field stored too
  // narrowly or as unsigned would show here.
  const DeletePhrasePacket deleted = RoundTrip(DeletePhrasePacket(300, true, -3));
  EXPECT_EQ(std::tuple(deleted.b, deleted.links, deleted.tr), std::tuple(300, true, -3));
  AddGemPacket gems;
  gems.Add({.gem = 2, .trans = -1, .bar = 7, .track = 3, .loc = 240, .owner = &mPlayer});
  const AddGemPacket readGems = RoundTrip(gems);
  ASSERT_EQ(readGems.gems.size(), 1u);
  EXPECT_EQ(std::tuple(readGems.gems[0].gem, readGems.gems[0].bar, readGems.gems[0].owner), std::tuple(2, 7, &mPlayer));
}

TEST_F(Network, PhrasesFromThePeersAreCheckedBeforeTheyAreStored) {
  Build(CatchTracks(EveryBeat(8)), PlayContext::Mode::Net);
  auto phrase = MakeRef<Phrase>();
  phrase->SetOwner(&mPlayer);
  phrase->AddGem(0, 1, 0, false);
  const SetPhrasePacket good = RoundTrip(SetPhrasePacket(phrase.get(), 5, 0));
  ASSERT_TRUE(good.phrase);

  for (const int bar : {-1, 100000}) {
    SetPhrasePacket packet(phrase.get(), bar, 0);
    Phrases().OnMsg(packet);
  }
  for (int bar = 0; bar < 16; ++bar) EXPECT_FALSE(Phrases().GetPhrase(bar)) << bar;

  // A copy is used because the same packet is sent on to bar 4 below, while bar 5 keeps its phrase
  // until the delete at the end.
  SetPhrasePacket packet = good;
  Phrases().OnMsg(packet);
  ASSERT_TRUE(Phrases().GetPhrase(5));
  EXPECT_EQ(Phrases().GetOwner(5), &mPlayer);
  EXPECT_TRUE(Phrases().HasGemAt(5, 0, 1));
  // A packet that holds no phrase empties the bar.
  packet.b = 4;
  Phrases().OnMsg(packet);
  ASSERT_TRUE(Phrases().GetPhrase(4));
  SetPhrasePacket empty(nullptr, 4, 0);
  Phrases().OnMsg(empty);
  EXPECT_FALSE(Phrases().GetPhrase(4));

  // A capture by no player of the game still takes the bar, for nobody.
  for (const int id : {-1, 3}) {
    SetOwnerPacket stranger(nullptr, 6, 3, 0);
    stranger.owner = PlayerRef::ById(id);
    Phrases().OnMsg(stranger);
    ASSERT_TRUE(Phrases().GetPhrase(6)) << id;
    EXPECT_TRUE(Phrases().GetOwner(6)->IsNull()) << id;
    EXPECT_EQ(Phrases().GetPoints(6), 3) << id;
    // Empties bar 6 so that the second id starts from a bar without a phrase, as the first did.
    Phrases().DeletePhrase(6, false, false);
  }
  // So does a gem that a peer placed for a player that has not joined here.
  AddGemMsg stray(Gem{.gem = 2, .bar = 7, .track = 0, .loc = 240, .owner = nullptr});
  // Bar 7 has no phrase yet, so the gem alone has to create one, and its owner is the null player.
  Phrases().OnMsg(stray);
  EXPECT_TRUE(Phrases().HasGemAt(7, 240, 2));
  EXPECT_TRUE(Phrases().GetOwner(7)->IsNull());
  DeletePhrasePacket gone(5, false, 0);
  Phrases().OnMsg(gone);
  EXPECT_FALSE(Phrases().GetPhrase(5));
}

}  // namespace
