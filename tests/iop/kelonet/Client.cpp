/*
 * Speaks the module's request protocol from the main processor's side. A call writes a request
 * into a ring slot in I/O processor memory, wakes the module with a SIF command and polls the same
 * slot of a reply ring in its own memory until the sequence number matches. Handler words come
 * from a member table that is fetched once and cached. Network start-up and the game link helper
 * are built on these calls; received game packets come by a separate path, as pushes into a buffer
 * that must be armed again after each one.
 */
#include "tests/iop/kelonet/Client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/card/Card.h"
#include "host/modules/Loader.h"
#include "host/net/ConfigDatabase.h"
#include "host/sif/Dma.h"
#include "tests/support/TestConsole.h"

namespace kelonet::test {
namespace {

using namespace std::chrono_literals;

// Answer copies no more than this, even if a reply states a greater length.
constexpr size_t kOutputSize = 64 << 10;

}  // namespace

Client::Client(uint32_t slots, uint32_t modulus)
    : mSlots(slots),
      mModulus(modulus),
      mHeader(kQueueHeaderSize),
      mRequests(slots * kSlotSize),
      mStaging(slots * kSlotSize),
      mDmaIds(slots * 4),
      mReplies(slots * kSlotSize),
      mOutput(kOutputSize) {
  // The module finds all the rings through this header, so it is complete before Attach sends its
  // address. The second word at kFirstSlot is the end of the request ring, one past its last slot.
  host::ByteWriter header(mHeader.Span());
  header.Seek(kSequenceModulus).U32(modulus);
  header.Seek(kFirstSlot).U32(mRequests.Start().value).U32(mRequests.Start().value + slots * kSlotSize);
  header.Seek(kStagingArea).U32(mStaging.Start().value);
  header.Seek(kReplyRing).U32(mReplies.Start().value);
  header.Seek(kDmaIds).U32(mDmaIds.Start().value);
  Attach();
}

// The body runs before the members are destroyed, so the module is told to let go while the
// buffers still exist.
Client::~Client() { Detach(); }

void Client::Attach() {
  host::SendSifCommand(kWakeCommand, mHeader.Start().value);
  ::test::RunFor(1ms);
}

void Client::Detach() {
  host::SendSifCommand(kWakeCommand, kDetach);
  ::test::RunFor(1ms);
}

uint32_t Client::Place(uint32_t handler, Arguments arguments, uint32_t sequence, size_t capacity) {
  const uint32_t slot = mSlot;
  host::ByteWriter request;
  request.U32(arguments.arg2).U32(arguments.arg3).U32(mOutput.Start().value).U32(static_cast<uint32_t>(capacity));
  request.U32(arguments.arg0).U32(arguments.arg1).U32(handler).U32(sequence);
  // Cleared before the request leaves, so that an old reply in this slot cannot pass for the new
  // one and a fast reply is not wiped.
  std::ranges::fill(mReplies.Span().subspan(slot * kSlotSize, kSlotSize), 0);
  host::SendToIop(mRequests.Start() + slot * kSlotSize, request.View());
  mSlot = (mSlot + 1) % mSlots;
  return slot;
}

void Client::Wake() const { host::SendSifCommand(kWakeCommand, kWakeOnly); }

Reply Client::Answer(uint32_t slot, uint32_t sequence) const {
  host::ByteReader words(mReplies.Span().subspan(slot * kSlotSize, kSlotSize));
  Reply reply;
  words.Skip(8);
  const uint32_t output = words.U32();
  reply.length = words.U32();
  words.Skip(4);
  reply.result = words.I32();
  words.Skip(4);
  // The sequence alone is not enough: after 0xFFFF the default modulus wraps it to 0, which is
  // also what a cleared slot holds. The output address, never 0 in a real reply, tells them apart.
  // Length and result are filled in either way and mean something only when `answered` is set.
  reply.answered = words.U32() == sequence && output == mOutput.Start().value;
  if (reply.answered) {
    const auto output = mOutput.Span().first(std::min<size_t>(reply.length, kOutputSize));
    reply.output.assign(output.begin(), output.end());
  }
  return reply;
}

// On a timeout the test is marked as failed but goes on, and the reply comes back with `answered`
// false.
Reply Client::CallHandler(uint32_t handler, Arguments arguments, size_t capacity) {
  const uint32_t sequence = mSequence;
  mSequence = (mSequence + 1) % mModulus;
  const uint32_t slot = Place(handler, arguments, sequence, capacity);
  Wake();
  Reply reply;
  EXPECT_TRUE(::test::RunUntil([&] { return (reply = Answer(slot, sequence)).answered; }, 10s))
      << "no reply to handler " << handler;
  return reply;
}

uint32_t Client::Handler(uint32_t group, uint32_t function) {
  if (mTable.empty()) {
    // Goes through CallHandler because Call would need this very table. The result counts the
    // table's rows, even those that did not fit, so the loop also stops at the end of the output.
    const Reply table = CallHandler(kTableCall, {}, 128 * kMemberSize);
    host::ByteReader entries(table.output);
    for (int i = 0; i < table.result && entries.Remaining() >= kMemberSize; ++i) {
      entries.Skip(4);
      const uint64_t key = static_cast<uint64_t>(entries.U32()) << 32;
      const uint32_t member = entries.U32();
      const uint32_t handler = entries.U32();
      // Rows with group 0 are free and are left out.
      if (key) mTable[key | member] = handler;
    }
  }
  const auto found = mTable.find(static_cast<uint64_t>(group) << 32 | function);
  return found == mTable.end() ? 0 : found->second;
}

Reply Client::Call(uint32_t group, uint32_t function, Arguments arguments, size_t capacity) {
  const uint32_t handler = Handler(group, function);
  EXPECT_NE(handler, 0u) << "no member " << group << " " << function;
  return CallHandler(handler, arguments, capacity);
}

uint32_t Client::Block(host::ByteView bytes, size_t size) {
  host::IopBuffer& block = mBlocks.emplace_back(std::max({bytes.size(), size, size_t{16}}));
  // The bytes must have arrived before the address is handed out, as the next request may use it
  // at once. No block is freed before the client is, so each call in a poll takes new memory.
  host::WaitDma(host::SendToIop(block.Start(), bytes));
  return block.Start().value;
}

uint32_t Client::Text(std::string_view text) {
  host::Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return Block(bytes);
}

std::string PrivateAddress(int host) {
  // Process 1234 gets 127.235.4.x: 1 + 1234 % 250 and 1234 / 250. Process numbers 64000 apart
  // share a subnet.
  const unsigned process = static_cast<unsigned>(getpid());
  return "127." + std::to_string(1 + process % 250) + "." + std::to_string(process / 250 % 256) + "." +
         std::to_string(host);
}

bool StartNetwork(Client& client) {
  namespace net = host::net;
  host::card::Insert({0, 0});
  constexpr const char* kDatabase = "mc0:/RIRERUZI/RIRERUZI";
  net::ConfigDatabase database(kDatabase);
  net::ConfigEntry device{.type = net::EntryType::Device, .userName = "Sample/Adaptor", .fields = {{"type", "1"}}};
  net::ConfigEntry interface {
    .type = net::EntryType::Interface, .userName = "Home", .fields = { {"type", "1"} }
  };
  // Add gives each entry its system name, which the combination below refers to, so these two go
  // in first.
  if (database.Add(device) < 0 || database.Add(interface) < 0) return false;
  net::ConfigEntry combination{.type = net::EntryType::Combination,
                               .userName = "Combination1",
                               .fields = {{"attach_ifc", interface.systemName}, {"attach_dev", device.systemName}}};
  if (database.Add(combination) < 0 || database.Save() < 0) return false;
  const std::string text = std::string(kDatabase) + "#Combination1";
  if (client.Call(kNetwork, kNetworkStartup, {.arg2 = client.Text(text)}).result != 0) return false;
  return ::test::RunUntil(
      [&] {
        return static_cast<uint32_t>(client.Call(kNetwork, kStatus, {.arg1 = kConnection}).result) == kStateOnline;
      },
      5s);
}

GameLinkClient::GameLinkClient(Client& client, uint32_t link) : mClient(client), mPush(1024) {
  mHandle = static_cast<uint32_t>(client.Call(kGameLink, kCreate, {.arg0 = link, .arg1 = 4096}).result);
}

int32_t GameLinkClient::Send(const std::vector<GamePacket>& packets) {
  host::ByteWriter records;
  for (const GamePacket& packet : packets) {
    const size_t start = records.Position();
    // Payload plus 20, rounded up to a multiple of four: 2 bytes give 24 and 5 give 28. The
    // payload's size is stored in one byte, so it may not exceed 255.
    const size_t stride = (packet.payload.size() + 23) & ~size_t{3};
    records.U16(static_cast<uint16_t>(stride)).U8(packet.kind).U8(static_cast<uint8_t>(packet.payload.size()));
    records.Append(packet.payload).Fill(start + stride - records.Position());
  }
  const host::Bytes bytes = records.Release();
  return mClient
      .Call(kGameLink, kSend,
            {.arg0 = mHandle, .arg2 = mClient.Block(bytes), .arg3 = static_cast<uint32_t>(bytes.size())})
      .result;
}

void GameLinkClient::Arm() {
  // Cleared before the call, since a push may land as soon as the module has the address. A
  // trailer word of 0 then means that nothing has come.
  std::ranges::fill(mPush.Span(), 0);
  mClient.Call(kGameLink, kReceive, {.arg0 = mHandle, .arg1 = mPush.Start().value});
  mArmed = true;
}

std::vector<GamePacket> GameLinkClient::Take() {
  if (!mArmed) Arm();
  std::vector<GamePacket> packets;
  host::ByteReader header(mPush.Span().first(kPushHeaderSize));
  const uint32_t trailer = header.U32();
  header.Skip(4);
  header.Skip(4);
  const uint32_t length = header.U32();
  const uint32_t start = mPush.Start().value;
  // These early returns do not arm again, so the push under way can still finish and be taken
  // later.
  if (trailer == 0 || trailer - start + kPushHeaderSize > mPush.Size()) return packets;
  // A push is whole once its trailer points back at its header.
  if (host::LoadScalar<uint32_t>(&mPush.Span()[trailer - start]) != start) return packets;
  host::ByteReader records(mPush.Span().subspan(kPushHeaderSize, length));
  while (records.Remaining() >= kGamePacketHeader) {
    const size_t begin = records.Position();
    const uint16_t size = records.U16();
    GamePacket packet{.kind = records.U8()};
    const uint8_t payload = records.U8();
    const host::ByteView bytes = records.Take(payload);
    packet.payload.assign(bytes.begin(), bytes.end());
    // A size below the header's would move the reader back or keep it in place, and the loop would
    // not end.
    if (!records.Ok() || size < kGamePacketHeader) break;
    packets.push_back(std::move(packet));
    records.Seek(begin + size);
  }
  Arm();
  return packets;
}

// Runs before the members of derived fixtures are built, so a client held by one finds the module
// loaded.
KelonetTest::KelonetTest() { EXPECT_GT(host::LoadModule("cdrom0:\\IRX\\KELONET.IRX"), 0); }

}  // namespace kelonet::test
