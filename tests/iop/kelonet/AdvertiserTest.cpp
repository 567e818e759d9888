/*
 * Checks how a console announces sessions by broadcast and lists those of others, at two levels.
 * The first tests go through the module's request ring; the later ones call the advertiser
 * directly over a socket layer, where its return codes and raw table can be read. In both, a
 * second socket opened under host 7's address plays the other console and sends packets laid out
 * by one helper. Packets arrive some time after they are sent, so the checks poll the table with a
 * time limit.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/Settings.h"
#include "host/net/Network.h"
#include "iop/kelonet/Advertiser.h"
#include "tests/iop/kelonet/Client.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

/// An advertisement as another console broadcasts it.
host::Bytes Advertisement(std::string_view kind, std::string_view name, std::string_view address, uint8_t interval) {
  // The fields fill the packet exactly: 8 bytes of head with the interval at byte 3, kind at 8,
  // name at 40, 32 filler bytes at 72, address at 104, up to 224. The tests below cut and compare
  // packets by these offsets.
  host::Bytes packet(224);
  host::ByteWriter writer(packet);
  writer.U8(0x67).U8(0x45).U8(0x41).U8(interval).U32(0x0102'0304);
  writer.Seek(8).FixedText(kind, 32).FixedText(name, 32).Fill(32).FixedText(address, 120);
  return packet;
}

class Advertising : public test::KelonetTest {
 protected:
  Advertising() {
    host::GetSettings().address = test::PrivateAddress(1);
    EXPECT_TRUE(test::StartNetwork(client));
    util = static_cast<uint32_t>(client.Call(kGameUtil, kCreate).result);
  }
  // The reply's last byte is not part of the text and is cut off; the length check comes first
  // because an empty output has no last byte. The call's result, stored in `lines`, is the number
  // of lines.
  std::string Query(std::string_view kind, int32_t* lines = nullptr) {
    const auto reply = client.Call(kGameUtil, kGameUtilQuery,
                                   {.arg0 = util, .arg2 = client.Text(kind), .arg3 = uint32_t(kind.size())}, 512);
    if (lines) *lines = reply.result;
    return reply.length ? std::string(reply.output.begin(), reply.output.end() - 1) : "";
  }
  uint32_t Locate(std::string_view name) {
    return static_cast<uint32_t>(
        client
            .Call(kGameUtil, kGameUtilLocate, {.arg0 = util, .arg2 = client.Text(name), .arg3 = uint32_t(name.size())})
            .result);
  }

  test::Client client;
  uint32_t util = 0;
};

TEST_F(Advertising, HearsOtherConsolesAndNotItself) {
  client.Call(kGameUtil, kGameUtilAdvert, {.arg0 = util, .arg2 = client.Text("Race\tLobby 1")});
  ::test::RunFor(500ms);
  // Its own advertisement comes back to it, marked as its own.
  EXPECT_EQ(Locate("Lobby 1"), 0u);
  EXPECT_EQ(Query("Race"), "");

  // Another console, host 7 of the subnet.
  const std::string own = host::GetSettings().address, seventh = test::PrivateAddress(7);
  // The socket takes the address that is set while it is opened, so the setting is swapped only
  // around Open and put back before the console under test goes on.
  host::GetSettings().address = seventh;
  const int other = net::Open(net::Kind::Datagram, 9999);
  host::GetSettings().address = own;
  ASSERT_GT(other, 0);
  // The cuts below follow the fields. The address starts at byte 104, so 100 bytes carry none of
  // it, while 114 bytes hold the nine characters of "TCP:~1:77" and one zero.
  const net::Endpoint everyone{net::kLimitedBroadcast, 9999};
  net::SendTo(other, Advertisement("Race", "Lobby 7", "TCP:~1:1024\tUDP:~1:1024~2junk\tbad", 5), everyone);
  // A short packet's missing bytes are zero, not the address of the packet before it.
  net::SendTo(other, host::ByteView(Advertisement("Race", "Short", "TCP:~1:1", 5)).first(100), everyone);
  // A packet is read as its first 224 bytes, whatever its length.
  net::SendTo(other, host::ByteView(Advertisement("Cut", "Cut", "TCP:~1:77", 5)).first(114), everyone);
  host::Bytes longer = Advertisement("Long", "Long", "TCP:~1:88", 5);
  longer.resize(300, 0x41);
  net::SendTo(other, longer, everyone);
  net::SendTo(other, Advertisement("Kart", "Elsewhere", "TCP:~1:2000", 5), everyone);
  ASSERT_TRUE(::test::RunUntil([&] { return Locate("Lobby 7") != 0; }, 2s));
  EXPECT_EQ(Locate("Lobby 7"), *net::ParseIpv4(seventh));
  int32_t lines = 0;
  // Long was sent after Short and Cut, so waiting for it gives those two time to be read before
  // they are checked.
  ASSERT_TRUE(::test::RunUntil([&] { return !Query("Long").empty(); }, 2s));
  // Each tab-separated address becomes a line of its own, with ~1 replaced by the sender's
  // address. The text from ~2 on is dropped, and "bad" gives no line.
  EXPECT_EQ(Query("Race", &lines), "Lobby 7\t\tTCP:" + seventh + ":1024\nLobby 7\t\tUDP:" + seventh + ":1024\n");
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(Query("Long"), "Long\t\tTCP:" + seventh + ":88\n");
  EXPECT_EQ(Query("Cut"), "Cut\t\tTCP:" + seventh + ":77\n");
  EXPECT_EQ(Locate("Short"), 0u);  // its address is empty: a withdrawal

  // A query makes every own announcement go out within a second.
  net::SendTo(other, Advertisement("?", "", "", 0), everyone);
  bool heard = false;
  // Other packets may be waiting on this socket, so up to twenty are read and passed over. The
  // buffer is larger than 224 bytes so that a longer packet shows its real size and does not
  // match.
  for (int i = 0; i < 20 && !heard; ++i) {
    host::Bytes packet(300);
    if (net::Wait(other, net::Condition::Readable, 1200ms) != 0) break;
    const int size = net::Receive(other, packet);
    heard = size == 224 && std::string(packet.begin() + 40, packet.begin() + 47) == "Lobby 1";
  }
  EXPECT_TRUE(heard);

  // A withdrawal is an empty address, which ends the entry.
  net::SendTo(other, Advertisement("Race", "Lobby 7", "", 5), everyone);
  EXPECT_TRUE(::test::RunUntil([&] { return Locate("Lobby 7") == 0; }, 2s));
  net::Close(other);
}

TEST_F(Advertising, ANewUtilityIsInTheHostRoleUntilItConnects) {
  const auto status = [&](uint32_t selector) {
    return client.Call(kGameUtil, kStatus, {.arg0 = util, .arg1 = selector}).result;
  };
  EXPECT_EQ(status(kRoleHost), 1);
  EXPECT_EQ(status(kRoleJoin), 0);
  EXPECT_EQ(status(kHostIp), 0);
  client.Call(kGameUtil, kConnect,
              {.arg0 = util, .arg1 = static_cast<uint32_t>(kFindByName), .arg2 = client.Text(":5000")});
  // Once it searches by name, the utility holds neither role.
  EXPECT_EQ(status(kRoleHost), 0);
  EXPECT_EQ(status(kRoleJoin), 0);
}

/// The advertiser alone, over the socket layer, heard by a second console's socket.
class AdvertiserTable : public ::test::ConsoleTest {
 protected:
  AdvertiserTable() {
    host::GetSettings().address = test::PrivateAddress(1);
    // The layer is made here and not as a plain member because the console's address has to be set
    // first.
    sockets.emplace(idle);
    advertiser = Advertiser::Make(*sockets, 2);
    host::GetSettings().address = test::PrivateAddress(7);
    other = net::Open(net::Kind::Datagram, kAdvertisingPort);
    host::GetSettings().address = test::PrivateAddress(1);
  }
  ~AdvertiserTable() override {
    net::Close(other);
    advertiser.reset();
  }
  void Send(host::ByteView packet) { net::SendTo(other, packet, {net::kLimitedBroadcast, kAdvertisingPort}); }
  // Text ends at the first zero; a field filled to its end has none and is returned whole.
  static std::string Field(host::ByteView entry, size_t offset, size_t size) {
    const auto text = host::AsText(entry.subspan(offset, size));
    return std::string(text.substr(0, text.find('\0')));
  }

  // Declared in order of dependence: the layer is built on the idle list and the advertiser on the
  // layer, so destruction in reverse takes down the user before what it uses.
  IdleList idle;
  std::optional<SocketLayer> sockets;
  std::unique_ptr<Advertiser> advertiser;
  int other = 0;
};

TEST_F(AdvertiserTable, SnoopsTheTableWhenItChangedAndForgetsWhatIsNotRepeated) {
  ASSERT_TRUE(advertiser);
  ASSERT_GT(other, 0);
  EXPECT_EQ(advertiser->EnableUdp(), 0);
  EXPECT_EQ(advertiser->EnableIpx(), 0);
  EXPECT_EQ(advertiser->DisableUdp(), -1);
  EXPECT_EQ(advertiser->DisableIpx(), -1);

  const host::Bytes packet = Advertisement("Race", "Lobby 7", "TCP:~1:1024", 2);
  Send(packet);
  ASSERT_TRUE(::test::RunUntil([&] { return advertiser->Locate("Race", "", nullptr, 0) != 0; }, 2s));
  // The table has at least four entries, whatever was asked; a buffer takes only whole ones.
  host::Bytes table(4 * kAdvertEntrySize + 100, 0xEE);
  // Passed to every Snoop call so that the advertiser can tell whether the table differs from the
  // last copy. Starting at 0, the first call copies.
  uint32_t changes = 0;
  EXPECT_EQ(advertiser->Snoop(changes, table), static_cast<int>(4 * kAdvertEntrySize));
  EXPECT_EQ(table[4 * kAdvertEntrySize], 0xEE);
  const host::ByteView entry = host::ByteView(table).first(kAdvertEntrySize);
  host::ByteReader words(entry);
  EXPECT_TRUE(std::equal(&entry[4], &entry[8], &packet[4]));  // the ident's bytes as they came
  EXPECT_EQ(Field(entry, 8, 32), "Race");
  EXPECT_EQ(Field(entry, 40, 32), "Lobby 7");
  EXPECT_EQ(Field(entry, 104, 120), "TCP:~1:1024");
  const uint32_t expiry = words.Seek(224).U32();
  EXPECT_EQ(Field(entry, 228, 16), test::PrivateAddress(7));
  EXPECT_EQ(words.Seek(244).U32(), *net::ParseIpv4(test::PrivateAddress(7)));
  EXPECT_EQ(words.Seek(252).U32(), 0u);                                           // from another console
  EXPECT_EQ(Field(host::ByteView(table).subspan(kAdvertEntrySize), 40, 32), "");  // a free entry

  // Nothing changed, nothing copied.
  EXPECT_EQ(advertiser->Snoop(changes, table), 0);
  // An advertisement every 2 s lives 5 s without a repeat.
  EXPECT_GT(expiry - NetTick(), 4000u);
  // The difference is unsigned: an entry one tick past its expiry would give 0xFFFF'FFFF, which
  // passes the lower bound and is caught by this one.
  EXPECT_LE(expiry - NetTick(), 5000u);
  ::test::RunFor(4500ms);
  EXPECT_NE(advertiser->Locate("Race", "Lobby 7", nullptr, 0), 0u);
  EXPECT_TRUE(::test::RunUntil([&] { return advertiser->Locate("Race", "Lobby 7", nullptr, 0) == 0; }, 1s));
  host::Bytes one(kAdvertEntrySize + 10);
  // The expiry counts as a change, so the table is copied again, now cut to the single entry that
  // fits in the buffer.
  EXPECT_EQ(advertiser->Snoop(changes, one), static_cast<int>(kAdvertEntrySize));
  EXPECT_EQ(Field(one, 40, 32), "");
}

TEST_F(AdvertiserTable, ACancelWithdrawsTheFirstAnnouncementThatMatches) {
  ASSERT_TRUE(advertiser);
  EXPECT_EQ(advertiser->Announce("Race", "A", "", "TCP:~1:1024", 0), 0);
  EXPECT_EQ(advertiser->Announce("Race", "B", "", "TCP:~1:1024", 0), 0);
  EXPECT_EQ(advertiser->Announce("", "C", "", "TCP:~1:1024", 0), -1);
  EXPECT_EQ(advertiser->Announce("Race", "", "", "TCP:~1:1024", 0), -2);
  ::test::RunFor(300ms);
  // The newest comes first, and stays the first match once withdrawn, until a pass drops it.
  EXPECT_EQ(advertiser->Cancel("Race", ""), 0);
  EXPECT_EQ(advertiser->Cancel("Race", ""), 0);
  ::test::RunFor(300ms);
  // Both cancels above hit B: it is gone now, while A can still be withdrawn on the next line. Had
  // the second one moved on to A, that line would give -1.
  EXPECT_EQ(advertiser->Cancel("Race", "B"), -1);
  EXPECT_EQ(advertiser->Cancel("Race", "A"), 0);
  ::test::RunFor(300ms);
  EXPECT_EQ(advertiser->Cancel("", ""), -1);
}

}  // namespace
}  // namespace kelonet
