/*
 * Serves a client's requests from a ring of slots in I/O processor memory. A wake-up command hands
 * over the address of the ring's header; the request thread checks it, then takes slots in
 * sequence order, calls the member that each one names and sends output and reply to EE memory by
 * DMA. Members are found by handler words, which the client reads from the member table. When no
 * request is waiting, the thread sleeps for a varying time or runs the idle callbacks.
 */
#include "iop/kelonet/Rpc.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
using host::IopAddress;

constexpr int kRequestPriority = 9;
constexpr int kMinDelayMs = 10, kMaxDelayMs = 100;
constexpr host::Time kDetachedSleep = 200ms, kRetrySleep = 5ms, kDmaRetry = 100us;
/// Idle callbacks run when this many system clock cycles have passed without a request.
constexpr uint64_t kIdleCycles = 201 * 32768;
constexpr size_t kMaxOutput = 0xFF'FFF0;
constexpr size_t kMaxHandlers = 256;

uint32_t Word(host::ByteView bytes, size_t index) { return host::LoadScalar<uint32_t>(&bytes[index * 4]); }
void SetWord(host::ByteSpan bytes, size_t index, uint32_t value) { host::StoreScalar(&bytes[index * 4], value); }

// A size of 0 is checked as 1 byte, so the address itself must still be valid.
bool InEe(uint32_t address, size_t size) {
  return host::EeMemory().TryAt(host::EeAddress{address}, std::max<size_t>(size, 1)).has_value();
}

// Maps an address to the EE's uncached mirror of the same memory: 0x80123450 becomes 0x20123450.
uint32_t Uncached(uint32_t eeAddress) { return (eeAddress & 0x0FFF'FFFF) | 0x2000'0000; }

}  // namespace

// The handler block is never filled here: its 256 word addresses only serve as unique keys for
// mHandlers.
Rpc::Rpc() : mHandlerWords(kMaxHandlers * 4) {
  mThread = host::Thread(host::Processor::Iop, "RpcThread", kRequestPriority, [this] { Run(); });
  // The thread signals once its command handler is in place.
  mLock.Wait();
  // The lock starts at 0, so the wait above lasts until Run signals. This second signal leaves it
  // free for its normal use.
  mLock.Signal();
}

Rpc::~Rpc() {
  // The command goes first, so that no wake-up reaches an object whose thread is ending.
  host::SetSifCommandHandler(kWakeCommand, {});
  mThread.Terminate();
}

// Looks for the member and, on the way, for the first free entry; a group of 0 marks an entry as
// free.
int Rpc::RegisterMember(uint32_t group, uint32_t function, MemberHandler handler) {
  mLock.Wait();
  const auto done = [this](int result) {
    mLock.Signal();
    return result;
  };
  const auto entries = [this] { return mTable.Span(); };
  std::optional<size_t> slot, free;
  for (size_t i = 0; i < mEntries; ++i) {
    const auto entry = entries().subspan(i * kMemberSize, kMemberSize);
    if (Word(entry, kMemberGroup) == group && Word(entry, kMemberFunction) == function) {
      slot = i;
      break;
    }
    if (!free && Word(entry, kMemberGroup) == 0) free = i;
  }
  uint32_t handlerWord = 0;
  if (slot) {
    // A replaced member keeps its handler word, so a client that has already read the table still
    // reaches it.
    handlerWord = Word(entries().subspan(*slot * kMemberSize), kMemberHandler);
  } else {
    // The first word that no member holds: after an unregistered group, not simply the next one.
    for (size_t i = 0; i < kMaxHandlers && !handlerWord; ++i) {
      const uint32_t word = mHandlerWords.Start().value + static_cast<uint32_t>(i * 4);
      if (!mHandlers.contains(word)) handlerWord = word;
    }
    if (!handlerWord) return done(0);
    if (!free) {
      // The old table stays until the copy is done, so a failed allocation changes nothing.
      host::IopBuffer grown((mEntries + kMemberTableStep) * kMemberSize, host::HeapEnd::High);
      if (!grown) return done(0);
      std::ranges::copy(mTable.Span(), grown.Span().begin());
      mTable = std::move(grown);
      mEntries += kMemberTableStep;
      // Takes the last of the new entries; later members fill the others from the front.
      free = mEntries - 1;
    }
    slot = free;
  }
  const auto entry = entries().subspan(*slot * kMemberSize, kMemberSize);
  SetWord(entry, kMemberIndex, static_cast<uint32_t>(*slot));
  SetWord(entry, kMemberGroup, group);
  SetWord(entry, kMemberFunction, function);
  SetWord(entry, kMemberHandler, handlerWord);
  mHandlers[handlerWord] = std::move(handler);
  return done(1);
}

// Free entries count as left alone too, unless the group is 0. Erasing the handler makes its word
// available to a later member.
int Rpc::UnregisterModule(uint32_t group) {
  int left = 0;
  for (size_t i = 0; i < mEntries; ++i) {
    const auto entry = mTable.Span().subspan(i * kMemberSize, kMemberSize);
    if (Word(entry, kMemberGroup) != group) {
      ++left;
      continue;
    }
    mHandlers.erase(Word(entry, kMemberHandler));
    std::ranges::fill(entry, 0);
  }
  return left;
}

int Rpc::RegisterIdle(std::function<void()> callback, const void* key) {
  mLock.Wait();
  int position = static_cast<int>(kIdleCapacity);
  for (size_t i = 0; i < mIdle.size(); ++i) {
    if (!mIdle[i].callback) {
      mIdle[i] = {std::move(callback), key};
      position = static_cast<int>(i + 1);
      break;
    }
  }
  mLock.Signal();
  return position;
}

int Rpc::UnregisterIdle(const void* key) {
  mLock.Wait();
  int position = static_cast<int>(kIdleCapacity);
  for (size_t i = 0; i < mIdle.size(); ++i) {
    if (mIdle[i].callback && mIdle[i].key == key) {
      mIdle[i] = {};
      position = static_cast<int>(i + 1);
      break;
    }
  }
  mLock.Signal();
  return position;
}

// Blocks the calling thread until the DMA queue accepts the transfer.
host::DmaId Rpc::SendToEe(uint32_t eeAddress, host::ByteView source) {
  for (;;) {
    const host::DmaId id = host::SendToEe(host::EeAddress{eeAddress}, source);
    if (id != host::DmaId::None) return id;
    host::Print("rpc-i: busy waiting on DMA\n");
    host::Delay(kDmaRetry);
  }
}

host::DmaId Rpc::Transfer(uint32_t eeAddress, host::ByteView source) {
  const uint32_t target = Uncached(eeAddress);
  // The check covers the padded size, as the DMA moves whole units: 20 bytes need 32 bytes of
  // valid target.
  if (!InEe(target, host::RoundUp(source.size(), host::kDmaUnit))) return host::DmaId::None;
  return SendToEe(target, source);
}

// Word 3 of the header holds the payload's length, and the block must have room behind the padded
// payload for a trailer. A length of 20 is padded to 32, so the trailer starts 32 bytes after the
// header's end. Header and trailer each get the other's EE address in word 0, and the trailer
// repeats words 2 and 3.
int Rpc::Push(uint32_t eeTarget, IopAddress block) {
  if (block.value % 16 != 0) {
    host::Print("rpc-i/push: someone trying push with misaligned source\n");
    return -1;
  }
  if (eeTarget % 64 != 0) {
    host::Print("rpc-i/push: someone trying push with misaligned target\n");
    return -1;
  }
  const auto header = host::IopMemory().TryAt(block, kPushHeaderSize);
  if (!header) return -1;
  const size_t padded = host::RoundUp<size_t>(Word(*header, 3), 16);
  const auto whole = host::IopMemory().TryAt(block, padded + 2 * kPushHeaderSize);
  if (!whole || !InEe(Uncached(eeTarget), whole->size())) return -1;
  const auto trailer = whole->subspan(kPushHeaderSize + padded, kPushHeaderSize);
  SetWord(*whole, 0, eeTarget + static_cast<uint32_t>(kPushHeaderSize + padded));
  SetWord(trailer, 0, eeTarget);
  SetWord(trailer, 2, Word(*whole, 2));
  SetWord(trailer, 3, Word(*whole, 3));
  SendToEe(Uncached(eeTarget), *whole);
  return 0;
}

// An odd option asks for the version text at the address without its low bit. Any value not
// matched before the last branch is a queue header's address, taken only while none is attached: a
// client must detach before another can attach. Each case ends the thread's current sleep early.
void Rpc::Wake(uint32_t option) {
  if (option == kWakeOnly) {
  } else if (option & 1) {
    const uint32_t target = option & ~1u;
    if (InEe(target, sizeof kVersionText)) {
      host::SendToEe(host::EeAddress{target}, host::AsBytes(std::string_view(kVersionText, sizeof kVersionText)));
    }
  } else if (option == kDetach) {
    mAttached = 0;
  } else if (mAttached == 0) {
    mAttached = option;
  }
  host::ReleaseWait(mThread.Id());
}

std::optional<Rpc::Queue> Rpc::ReadQueue(IopAddress address) const {
  const auto header = host::IopMemory().TryAt(address, kQueueHeaderSize);
  if (!header) return std::nullopt;
  const auto at = [&](QueueHeader offset) { return host::LoadScalar<uint32_t>(&(*header)[offset]); };
  Queue queue{.header = address,
              .slots = {at(kFirstSlot)},
              .staging = {at(kStagingArea)},
              .dmaIds = {at(kDmaIds)},
              .replyRing = at(kReplyRing),
              .modulus = at(kSequenceModulus)};
  const uint32_t end = at(kSlotsEnd);
  // Tested before the subtraction, which is unsigned and would wrap to a huge count.
  if (end <= queue.slots.value) return std::nullopt;
  queue.count = (end - queue.slots.value) / kSlotSize;
  // Requests begin in slot 1, so a ring needs two slots; sequence numbers run modulo a number that must not be 0.
  if (queue.count < 2 || queue.modulus == 0) return std::nullopt;
  const size_t ring = queue.count * kSlotSize;
  auto& iop = host::IopMemory();
  if (!iop.TryAt(queue.slots, ring) || !iop.TryAt(queue.staging, ring) || !iop.TryAt(queue.dmaIds, queue.count * 4) ||
      !InEe(queue.replyRing, ring)) {
    return std::nullopt;
  }
  return queue;
}

bool Rpc::Finished(uint32_t slot) const { return host::DmaDone(mSent[slot]); }

// Slots from oldest up to current hold replies whose DMA may still run; current is the slot to be
// served next, and expected the sequence number it must carry.
void Rpc::Run() {
  host::SetSifCommandHandler(kWakeCommand, [this](uint32_t option) { Wake(option); });
  mLock.Signal();
  std::optional<Queue> queue;
  uint32_t current = 1, oldest = 1, expected = 1;
  int delay = (kMinDelayMs + kMaxDelayMs) / 2;
  uint64_t lastIdle = host::IopClock();
  for (;;) {
    if (mAttached == 0) {
      if (queue) {
        mOutput = {};
        // Clears the header in the client's queue on detach. The address is looked up again, as
        // the client owns that memory.
        if (const auto header = host::IopMemory().TryAt(queue->header, kQueueHeaderSize)) std::ranges::fill(*header, 0);
        queue.reset();
      }
      host::Delay(kDetachedSleep);
      continue;
    }
    if (!queue || queue->header.value != mAttached) {
      queue = ReadQueue({mAttached});
      if (!queue) {
        host::Printf("rpc-i: refusing the queue at %08x\n", mAttached);
        mAttached = 0;
        continue;
      }
      current = oldest = 1;
      expected = 1;
      delay = (kMinDelayMs + kMaxDelayMs) / 2;
      mOutput = {};
      mSent.assign(queue->count, host::DmaId::None);
    }
    while (oldest != current && Finished(oldest)) oldest = (oldest + 1) % queue->count;
    // One slot always stays unused, so that oldest equal to current can only mean that no reply is
    // pending. With 4 slots, current 3 and oldest 0 count as full.
    if ((current + 1) % queue->count == oldest) {
      host::Print("rpc-i: waiting on full queue!\n");
      host::Delay(kRetrySleep);
      continue;
    }
    const auto slot = host::IopMemory().At(queue->slots + current * kSlotSize, kSlotSize);
    // A slot is new only when it carries the expected number; an old request from the previous
    // round does not match.
    if (Word(slot, kSequence) != expected) {
      // The period runs from the end of the last idle pass, and a served request does not restart
      // it. Until it is over, each empty look adds 9 ms to the sleep: 55, 64, 73, up to 100.
      if (host::IopClock() - lastIdle < kIdleCycles) {
        delay = std::min(delay + (kMaxDelayMs - kMinDelayMs) / 10, kMaxDelayMs);
        host::Delay(std::chrono::milliseconds(delay));
      } else {
        for (size_t i = 0; i < mIdle.size(); ++i) {
          // Calls a copy without holding the lock, so a callback may register or unregister idle
          // entries, even its own.
          if (const auto callback = mIdle[i].callback) callback();
        }
        lastIdle = host::IopClock();
      }
      continue;
    }
    // All requests share mOutput, so the next one must wait until the earlier transfers are done,
    // or it would overwrite output still being sent.
    if (oldest != current) {
      host::Printf("rpc-i: waiting on overlap (id=%d, stat=%d)\n", static_cast<int>(mSent[oldest]),
                   Finished(oldest) ? -1 : 0);
      host::Delay(kRetrySleep);
      continue;
    }
    if (!Serve(*queue, current)) return;
    current = (current + 1) % queue->count;
    // Moves the sleep halfway to 10 ms, so a busy client is polled faster: 55, 32, 21, 15.
    delay = (delay + kMinDelayMs) / 2;
    expected = (expected + 1) % queue->modulus;
  }
}

// Copies whole entries only and zeroes the rest of the output. The result is the table's full
// entry count, free ones included, so the client can tell when its buffer was too small.
int32_t Rpc::ReturnTable(host::ByteSpan output, uint32_t& length) const {
  const size_t bytes = std::min(output.size(), mEntries * kMemberSize) / kMemberSize * kMemberSize;
  std::copy_n(mTable.Span().begin(), bytes, output.begin());
  std::fill(output.begin() + bytes, output.end(), 0);
  length = static_cast<uint32_t>(output.size());
  return static_cast<int32_t>(mEntries);
}

bool Rpc::Serve(const Queue& queue, uint32_t slot) {
  uint32_t request[8];
  const auto bytes = host::IopMemory().At(queue.slots + slot * kSlotSize, kSlotSize);
  for (size_t i = 0; i < 8; ++i) request[i] = Word(bytes, i);
  const auto reply = host::IopMemory().At(queue.staging + slot * kSlotSize, kSlotSize);
  SetWord(reply, kReplyArg0, request[kArg0]);

  const size_t capacity = request[kOutputCapacity];
  int32_t result = -1;
  uint32_t length = 0;
  if (capacity > mOutput.Size()) {
    // The old buffer is released first, so that its memory can go into the larger one. The buffer
    // does not shrink from one request to the next.
    mOutput = {};
    mOutput = host::IopBuffer(host::RoundUp(capacity, host::kDmaUnit));
    if (!mOutput) {
      // Without the buffer no request can be answered as asked: the module answers none from now on.
      host::Print("rpc-i: output buffer alloc failed!\n");
      return false;
    }
  }
  const host::ByteSpan output = capacity == 0 ? host::ByteSpan() : mOutput.Span().first(capacity);
  if (request[kHandler] == kTableCall) {
    result = ReturnTable(output, length);
  } else if (const auto found = mHandlers.find(request[kHandler]); found != mHandlers.end()) {
    // A copy, so the handler survives when the call replaces or unregisters its own member.
    const MemberHandler handler = found->second;
    result = handler(request[kArg0], request[kArg1], request[kArg2], request[kArg3], output, length);
  } else {
    host::Printf("rpc-i: no member at %08x\n", request[kHandler]);
  }
  length = std::min<uint32_t>(length, static_cast<uint32_t>(output.size()));
  if (length > 0 &&
      !InEe(request[kOutputAddress], host::RoundUp<size_t>(std::min<size_t>(length, kMaxOutput), host::kDmaUnit))) {
    host::Printf("rpc-i: no EE memory at %08x for the output\n", request[kOutputAddress]);
    // Only the output is dropped; the handler has run and its result still goes back.
    length = 0;
  }

  const uint32_t words[8] = {
      0, 0, request[kOutputAddress], length, request[kArg0], static_cast<uint32_t>(result), 0, request[kSequence]};
  for (size_t i = 0; i < 8; ++i) SetWord(reply, i, words[i]);
  // The output is queued ahead of the reply that announces it.
  if (length > 0) SendToEe(request[kOutputAddress], output.first(std::min<size_t>(length, kMaxOutput)));
  const host::DmaId id = SendToEe(queue.replyRing + slot * static_cast<uint32_t>(kSlotSize), reply);
  mSent[slot] = id;
  // The client's queue gets the id as well, but Finished relies on mSent, which the client's
  // writes to its queue do not change.
  SetWord(host::IopMemory().At(queue.dmaIds, queue.count * 4), slot, static_cast<uint32_t>(id));
  return true;
}

}  // namespace kelonet
