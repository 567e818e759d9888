#include "tests/iop/kelonet/Client.h"

#include <gtest/gtest.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/modules/Loader.h"
#include "host/sif/Dma.h"
#include "tests/support/TestConsole.h"

namespace kelonet::test {
namespace {

using namespace std::chrono_literals;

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
  host::ByteWriter header(mHeader.Span());
  header.Seek(kSequenceModulus).U32(modulus);
  header.Seek(kFirstSlot).U32(mRequests.Start().value).U32(mRequests.Start().value + slots * kSlotSize);
  header.Seek(kStagingArea).U32(mStaging.Start().value);
  header.Seek(kReplyRing).U32(mReplies.Start().value);
  header.Seek(kDmaIds).U32(mDmaIds.Start().value);
  Attach();
}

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
  reply.answered = words.U32() == sequence && output == mOutput.Start().value;
  if (reply.answered) {
    const auto output = mOutput.Span().first(std::min<size_t>(reply.length, kOutputSize));
    reply.output.assign(output.begin(), output.end());
  }
  return reply;
}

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
    const Reply table = CallHandler(kTableCall, {}, 128 * kMemberSize);
    host::ByteReader entries(table.output);
    for (int i = 0; i < table.result && entries.Remaining() >= kMemberSize; ++i) {
      entries.Skip(4);
      const uint64_t key = static_cast<uint64_t>(entries.U32()) << 32;
      const uint32_t member = entries.U32();
      const uint32_t handler = entries.U32();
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
  host::WaitDma(host::SendToIop(block.Start(), bytes));
  return block.Start().value;
}

uint32_t Client::Text(std::string_view text) {
  host::Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return Block(bytes);
}

KelonetTest::KelonetTest() { EXPECT_GT(host::LoadModule("cdrom0:\\IRX\\KELONET.IRX"), 0); }

}  // namespace kelonet::test
