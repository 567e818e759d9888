/*
 * Pins down the bytes that network packets save, what loading makes of them and how they print. A
 * saved packet is a two-byte routing header followed by its fields; the tests compare those bytes
 * or their number, or send a packet through RoundTrip and compare the copy's fields. The delivery
 * mode is not among the bytes, so a loaded packet has the mode its class gives it. Players travel
 * as ids and are looked up when asked for, so results depend on which Player objects exist at that
 * moment.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "tests/support/vorn/SavedBytes.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/net/Packets.h"
#include "vorn/net/TransportAddress.h"
#include "vorn/net/lobby/LobbyMsgs.h"

namespace {

using test::RoundTrip;

// Holds just what Save writes, with no type id in front: bytes 0 and 1 are the routing header and
// the packet's own fields start at byte 2.
host::Bytes Saved(const Message& packet) {
  IOBMemStream stream;
  packet.Save(stream);
  return host::Bytes(stream.View().begin(), stream.View().end());
}

// The header is a 16-bit word, low byte first: routing in the low four bits, from in the six bits
// starting at bit 4, to in the six starting at bit 10. ToOthers, 1, -1 gives 0xFC12, which splits
// into 2, 1 and 63, and 63 read as a signed six-bit number is -1.
TEST(Packets, TheRoutingHeaderPacksIntoTwoBytes) {
  struct Case {
    Packet::Routing routing;
    int from, to;
    host::Bytes bytes;
  };
  for (const Case& c :
       {Case{Packet::Routing::ToOthers, 1, -1, {0x12, 0xFC}}, Case{Packet::Routing::ToOne, 0, 3, {0x01, 0x0C}},
        Case{Packet::Routing::ToOthers, -1, -1, {0xF2, 0xFF}}}) {
    SCGameAbortedPacket packet;
    packet.routing = c.routing, packet.mode = GameDelivery::Unreliable;
    packet.from = c.from, packet.to = c.to;
    EXPECT_EQ(Saved(packet), c.bytes);
    SCGameAbortedPacket read;
    IOBMemStream stream(c.bytes);
    read.Load(stream);
    // The sent packet was set to Unreliable, yet the copy says ReliableOrdered: Load leaves the
    // mode as the constructor set it.
    EXPECT_EQ(std::tuple(read.routing, read.from, read.to, read.mode),
              std::tuple(c.routing, c.from, c.to, GameDelivery::ReliableOrdered));
  }
  // Six bits: 31 stays, 32 wraps to -32.
  SCGameAbortedPacket wide;
  // 32 is 100000 in binary and the top of the six bits counts as -32, so an id outside -32 to 31
  // arrives as a different one.
  wide.from = 32, wide.to = 31;
  const SCGameAbortedPacket read = RoundTrip(wide);
  EXPECT_EQ(std::pair(read.from, read.to), std::pair(-32, 31));
}

TEST(Packets, EveryIdFrom600To635MakesItsOwnClassWithItsHeader) {
  using R = Packet::Routing;
  using To = Packet::Recipient;
  using M = GameDelivery;
  // Row n describes id 600 + n. The order of the rows is therefore part of the check, and a row
  // put in the middle would shift all the ids after it.
  const struct {
    R routing;
    To recipient;
    M mode;
  } headers[36] = {
      {R::ToHost, To::NetManager, M::ReliableOrdered},
      {R::ToOne, To::NetManager, M::ReliableOrdered},
      {R::ToOne, To::NetManager, M::ReliableOrdered},
      {R::ToAll, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToHost, To::NetManager, M::ReliableOrdered},
      {R::ToHost, To::NetManager, M::ReliableOrdered},
      {R::ToAll, To::GameController, M::ReliableOrdered},
      {R::ToHost, To::NetManager, M::ReliableOrdered},
      {R::ToAll, To::GameController, M::ReliableOrdered},
      {R::ToAll, To::GameController, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::World, M::Unreliable},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::Reliable},
      {R::ToAll, To::World, M::ReliableOrdered},
      {R::ToHost, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::World, M::Reliable},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::World, M::Reliable},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::World, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::Unreliable},
      {R::ToOne, To::NetManager, M::Unreliable},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
      {R::ToOthers, To::World, M::Reliable},
      {R::ToOthers, To::NetManager, M::ReliableOrdered},
  };
  for (int id = 600; id <= 635; ++id) {
    std::unique_ptr<Message> message = MessageRegistry::Create(id);
    // This has to end the test on failure, because the next line dereferences the message.
    ASSERT_TRUE(message) << id;
    EXPECT_EQ(message->TypeId(), id);
    const auto* packet = dynamic_cast<Packet*>(message.get());
    ASSERT_TRUE(packet) << id;
    const auto& header = headers[id - 600];
    // The registry makes each of these packets with from and to at -1, even those routed ToOne.
    EXPECT_EQ(std::tuple(packet->routing, packet->recipient, packet->mode, packet->GetFrom(), packet->GetTo()),
              std::tuple(header.routing, header.recipient, header.mode, -1, -1))
        << message->Name();
  }
  // The state updates travel unreliably when their sender asks for it.
  EXPECT_EQ(TracksUpdatePacket(true, false).mode, GameDelivery::Unreliable);
  EXPECT_EQ(PlayerUpdatePacket(true, nullptr, 0, 0, 0, false, 0).mode, GameDelivery::Unreliable);
}

// The state word holds reg as one byte from bit 3 and btn + 1 in the two bits from bit 11, so btn
// can be -1 to 2. The cases sit on the edges of the other fields too: trk survives at -8 and 7,
// and v at 16383.
TEST(Packets, APlayerUpdatePacksItsStateIntoFourBytes) {
  const struct {
    float reg;
    int btn, trk, v;
    float regBack;
    int btnBack, trkBack, vBack;
  } cases[] = {
      {1.0f, -1, -1, 16383, 1.0f, -1, -1, 16383},
      {0.999f, 2, 7, 16384, 254 / 255.0f, 2, 7, 0},
      {0.5f, 0, -8, 5, 127 / 255.0f, 0, -8, 5},
  };
  // reg is cut down to whole 255ths: 0.999 * 255 is 254.7 and travels as 254, while 0.5 gives
  // 127.5 and travels as 127. v keeps its low 14 bits, so 16384 comes back as 0.
  for (const auto& c : cases) {
    const PlayerUpdatePacket sent(true, nullptr, c.btn, c.trk, c.v, true, c.reg);
    const host::Bytes bytes = Saved(sent);
    ASSERT_EQ(bytes.size(), 6u);
    // The word is put together low byte first, after the two header bytes. The top byte is widened
    // to unsigned before its shift, since an int shifted by 24 could run into the sign bit.
    const uint32_t bits = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | uint32_t{bytes[5]} << 24;
    EXPECT_EQ((bits >> 3) & 0xFF, static_cast<uint32_t>(c.reg * 255)) << c.reg;
    EXPECT_EQ((bits >> 11) & 3, static_cast<uint32_t>(c.btn + 1)) << c.btn;
    const PlayerUpdatePacket read = RoundTrip(sent);
    EXPECT_FLOAT_EQ(read.reg, c.regBack);
    EXPECT_EQ(std::tuple(read.btn, read.trk, read.v, read.caught), std::tuple(c.btnBack, c.trkBack, c.vBack, true));
    // After one trip reg is already a whole number of 255ths, so a second trip must not change the
    // state any further.
    EXPECT_TRUE(read.SameState(RoundTrip(read)));
  }
  // The null player travels as -2 in three bits and comes back as the null player, looked up on arrival.
  SetOwnerPacket owner(&NullPlayer::Get(), 3, -5, -1);
  // The id sits in the lowest three bits of the first byte after the header, and -2 in three-bit
  // two's complement is 110.
  EXPECT_EQ(Saved(owner)[2] & 7, 0b110);
  const SetOwnerPacket read = RoundTrip(owner);
  EXPECT_EQ(read.owner.Id(), -2);
  EXPECT_EQ(read.owner.Get(), &NullPlayer::Get());
  // The constructor takes b, pts and tr in that order, whereas the tuple lists tr first.
  EXPECT_EQ(std::tuple(read.tr, read.b, read.pts), std::tuple(-1, 3, -5));
}

TEST(Packets, ACripplerNamesItsVictimsByIdAndFindsThemWhenAsked) {
  // The null player and a null pointer are distinct victims: the first comes back as the
  // NullPlayer object, the second as null, and both count towards VictimCount.
  CripplePacket sent(nullptr, {&NullPlayer::Get(), nullptr});
  const CripplePacket read = RoundTrip(sent);
  ASSERT_EQ(read.VictimCount(), 2);
  EXPECT_EQ(read.GetVictim(0), &NullPlayer::Get());
  EXPECT_EQ(read.GetVictim(1), nullptr);
  EXPECT_EQ(read.player.Get(), nullptr);
  // Two header bytes, then four bytes each for the crippler, the victim count and each of the two
  // victims.
  EXPECT_EQ(Saved(sent).size(), 2u + 4 + 4 + 2 * 4);

  // A victim whose player does not exist yet is found once it does.
  struct Late : Player {
    // Constructing a Player with id 3 is enough to make it findable. The reference holds on to the
    // id rather than to the result of a lookup, so the same packet finds nobody before this object
    // exists and finds it afterwards.
    Late() : Player(3, "p", "p") {}
  };
  CripplePacket early;
  early.victims = {PlayerRef::ById(3)};
  EXPECT_EQ(early.GetVictim(0), nullptr);
  const Late late;
  EXPECT_EQ(early.GetVictim(0), &late);
}

TEST(Packets, JoiningAndControlPacketsCarryTheirFields) {
  PlayerInfo info(2, "blue", VornAppearance(), 1);
  EXPECT_EQ(RoundTrip(SCPlayerJoinedPacket(info)).info.name, ZuStr("blue"));
  EXPECT_EQ(RoundTrip(CSClientStatusPacket(4)).status, 4);

  SCAllClientsStatusPacket table;
  // Add takes the client's id and then its status; the check below reads the second entry, which
  // would come out wrong if the first were read with the wrong length.
  table.Add(0, 4), table.Add(1, 3);
  const auto clients = RoundTrip(table).clients;
  ASSERT_EQ(clients.size(), 2u);
  EXPECT_EQ(std::tuple(clients[1].id, clients[1].status), std::tuple(1, 3));

  RemixInfo remix;
  remix.remixName = "mine";
  const auto begin = RoundTrip(SCRemixSharingBeginPacket("t", "me", 600, true, remix));
  EXPECT_EQ(std::tuple(begin.title, begin.sender, begin.size, begin.shareOnly, begin.remix.remixName),
            std::tuple(ZuStr("t"), ZuStr("me"), 600, true, ZuStr("mine")));

  const auto chat = RoundTrip(LaunchpadChatPacket("ann", 7, "hi"));
  EXPECT_EQ(std::tuple(chat.name, chat.value, chat.text), std::tuple(ZuStr("ann"), 7, ZuStr("hi")));
  std::ostringstream printed;
  chat.Print(printed);
  // The number 7 travels with the chat line but does not appear in its printed text.
  EXPECT_EQ(printed.str(), " from:-1 to:-1 ann: hi");

  const auto time = RoundTrip(TimePacket(11, 22));
  // Unreliable comes from TimePacket's own constructor here, as the mode is not sent.
  EXPECT_EQ(std::tuple(time.echo, time.now, time.mode), std::tuple(11, 22, GameDelivery::Unreliable));
  EXPECT_EQ(Saved(TimePacket(1, 2)).size(), 10u);
  EXPECT_EQ(RoundTrip(RequestTimePacket(5)).time, 5);
  // A default heartbeat carries 3; this checks the constructor only, not the trip.
  EXPECT_EQ(HeartbeatPacket().value, 3);
  EXPECT_EQ(RoundTrip(ClientDroppedPacket(2)).player, 2);
}

TEST(Packets, ARemixPieceKeepsItsBytesAndRefusesAnOversizedOne) {
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  // 256 bytes is the largest piece that fits, so this is the upper edge of the legal sizes. It
  // saves as the header, a four-byte size and the data.
  const SCRemixStreamPacket full(bytes.data(), 256);
  EXPECT_EQ(Saved(full).size(), 2u + 4 + 256);
  const auto read = RoundTrip(full);
  EXPECT_TRUE(std::equal(read.data.begin(), read.data.end(), bytes.begin()));
  // An empty piece may be given a null pointer, and then saves only the header and the size.
  EXPECT_EQ(Saved(SCRemixStreamPacket(nullptr, 0)).size(), 2u + 4);

  // A size beyond the piece buffer, or beyond the bytes sent, fails the stream.
  for (int32_t size : {257, 40, -1}) {
    IOBMemStream stream;
    // A packet without fields of its own supplies a valid two-byte header, so the load gets as far
    // as the size written by hand below.
    SCGameAbortedPacket().Save(stream);
    // 257 is one more than the buffer holds, 40 promises more than the 20 bytes that follow, and
    // -1 is no size at all. A refused piece must also report size 0, so that a caller who looks at
    // it finds no data to use.
    stream << size;
    stream.Write(bytes.data(), 20);
    stream.Seek(0);
    SCRemixStreamPacket packet;
    packet.Load(stream);
    EXPECT_TRUE(stream.Fail()) << size;
    EXPECT_EQ(packet.size, 0) << size;
  }
}

TEST(Packets, ATruncatedPacketFailsItsStream) {
  SPJoinAcceptPacket accept;
  accept.plid = 1;
  accept.clr = "purple";
  accept.AddPlayerInfo(PlayerInfo(0, "host", VornAppearance(), 0));
  const host::Bytes whole = Saved(accept);
  // One byte short, half, and four bytes, which leaves just two after the header. The first cut
  // shows that the load needs the very last byte.
  for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t{4}}) {
    IOBMemStream stream(host::Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    SPJoinAcceptPacket read;
    read.Load(stream);
    EXPECT_TRUE(stream.Fail()) << cut;
  }
}

// Each text is a four-byte length, low byte first, followed by its characters without a
// terminator. The port follows as four more bytes, and a default address has port -1, hence the
// four 0xFF. "bc" becomes 2, 0, 0, 0, 'b', 'c'.
TEST(TransportAddress, SavesThreeCountedTextsAndThePort) {
  const auto saved = [](const TransportAddress& address) {
    IOBMemStream stream;
    address.Save(stream);
    return host::Bytes(stream.View().begin(), stream.View().end());
  };
  EXPECT_EQ(saved(TransportAddress()), (host::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  const TransportAddress address("a", "bc", "", 5);
  const host::Bytes bytes = saved(address);
  EXPECT_EQ(bytes, (host::Bytes{1, 0, 0, 0, 'a', 2, 0, 0, 0, 'b', 'c', 0, 0, 0, 0, 5, 0, 0, 0}));
  IOBMemStream stream(bytes);
  TransportAddress read;
  read.Load(stream);
  EXPECT_FALSE(stream.Fail());
  EXPECT_EQ(read, address);
  std::ostringstream printed;
  read.Print(printed);
  // The empty third text still gets its separator, which explains the two spaces before the 5.
  EXPECT_EQ(printed.str(), "[TransportAddress a bc  5]");
}

TEST(NetPlayerInfo, PrintsItsFourFieldsByName) {
  std::ostringstream printed;
  printed << NetPlayerInfo{.accountId = 7, .screenName = "ann", .stats = "AbCd", .connection = 3};
  EXPECT_EQ(printed.str(), "{NetPlayerInfo  accountID: 7 screenName: ann stats: AbCd connection: 3}");
}

template <class T>
std::string Printed(const T& packet) {
  std::ostringstream out;
  packet.Print(out);
  return out.str();
}

TEST(Packets, PlayPacketsPrintTheirFieldsAfterTheHeader) {
  TracksUpdatePacket tracks(false, true);
  tracks.entries.push_back({.playerId = 1, .track = 2, .order = 0, .tag = 9});
  NeutralizePacket neutralize(4, 2, 3);
  neutralize.Add(nullptr, 5);
  CripplePacket cripple;
  cripple.player.SetId(1), cripple.victims = {PlayerRef::ById(0), PlayerRef::ById(2)};
  JamEffectPacket jam;
  jam.b = 8, jam.tr = 1, jam.type = 3;
  SCAllPlayersInfoPacket info;
  info.players = {{0, 2}, {1, 5}};
  SPJoinDenyPacket deny;
  deny.reason = 2;
  const std::string h = " from:-1 to:-1 ";
  // Printed order is not constructor order: BumpPacket(nullptr, 7, 3) prints tr:3 v:7, and
  // AutocatchPacket(nullptr, 12, 4, 2) prints tr:2 bar:12 len:4. The entry added to neutralize
  // leaves no trace in its text.
  const std::pair<std::string, std::string> cases[] = {
      {Printed(UpdateScorePacket(2, -40)), h + "pid:2 score-delta:-40"},
      {Printed(tracks), h + "(1 t2.0 v9)  bmp?1"},
      {Printed(BumpPacket(nullptr, 7, 3)), h + "[no player] tr:3 v:7"},
      {Printed(neutralize), h + " bar:4 len:2 tr:3"},
      {Printed(AutocatchPacket(nullptr, 12, 4, 2)), h + "[no player] tr:2 bar:12 len:4"},
      {Printed(AdvanceSectionPacket(16, true)), h + "16 1"},
      {Printed(GameChatPacket(nullptr, "go")), h + "[no player] go"},
      {Printed(PlayerUpdatePacket(true, nullptr, 1, 2, 30, true, 0.5f)),
       h + "[no player] reg:0.5 btn:1 trk:2,v:30 catch:1"},
      {Printed(jam), h + "[no player] tr:1 b:8 type:3"},
      {Printed(info), h + " (p:0 tr:2) (p:1 tr:5)"},
      {Printed(deny), h + "2"},
      {Printed(SCGameOverPacket(true)), h + "1"},
  };
  for (const auto& [printed, expected] : cases) EXPECT_EQ(printed, expected);
  // The crippler prints the player objects it names; none of these ids names one here.
  std::ostringstream none;
  // Standard libraries differ in how they print a null pointer, so the expected text is made by
  // the same operator instead of being spelled out.
  none << static_cast<const void*>(nullptr);
  EXPECT_EQ(Printed(cripple), h + none.str() + " (" + none.str() + " " + none.str() + " )");

  // The joining packets print the appearance and the parameters in their own forms.
  VornAppearance appearance;
  // The expected text comes from the appearance's and parameters' own printing, so these checks
  // fix only what the packets put around it and in which order.
  appearance.SetUsername("ann");
  std::ostringstream looks;
  appearance.Print(looks);
  GameParams params;
  params.level = "song";
  std::ostringstream game;
  game << params;
  // Built with these arguments, the join request prints from:0, and so does the load-level packet
  // below, unlike the -1 of the other packets here.
  EXPECT_EQ(Printed(PSJoinRequestPacket(appearance, 7)), " from:0 to:-1 " + looks.str() + " 7");
  SPJoinAcceptPacket accept;
  accept.plid = 2, accept.params = params, accept.clr = "red", accept.appearance = appearance;
  EXPECT_EQ(Printed(accept), h + " plid:2" + game.str() + " clr:red thm:" + looks.str());
  EXPECT_EQ(Printed(BSLoadLevelPacket(params)), " from:0 to:-1 " + game.str());
}

}  // namespace
