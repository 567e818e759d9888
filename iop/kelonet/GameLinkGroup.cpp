// Group 'gmlk': small game packets over a link, with a timing trailer from which both consoles measure the two-way
// latency, keep-alives, echoes, a remote disconnect and traffic statistics. Received packets are pushed into the
// client's memory; send progress is reported there too.

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/System.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

// Two 32-bit clocks, a 16-bit latency and 16 bits of zero.
constexpr size_t kTrailerSize = 12;
constexpr size_t kMaxLinkPacket = 240;
constexpr size_t kReceiveRoom = 262;
constexpr size_t kMinReceiveBuffer = 4096;
constexpr uint32_t kTrailerPeriod = 250;
constexpr uint32_t kKeepAlivePeriod = 500;
constexpr int kKeepAliveQueue = 7;
constexpr int32_t kMaxReturnTime = 2500;
constexpr uint32_t kBucketTime = 250;
constexpr size_t kBuckets = 32;
constexpr uint16_t kFirstLatency = 200;
constexpr uint32_t kPhaseTime = 100;
constexpr uint32_t kRecentTraffic = 50;
constexpr size_t kRecordSize = 416;
constexpr size_t kGroupRecordSize = 612;
constexpr size_t kPushPayload = 512;
constexpr size_t kProgressSize = 16;

/// Record sizes as they lie in the buffers: sent ones leave room for the trailer and kind.
uint16_t SentRecordSize(size_t length) { return static_cast<uint16_t>((length + 23) & ~size_t{3}); }
// The 4-byte header and the payload, rounded up to a multiple of 4: a length of 5 gives 12.
uint16_t ReceivedRecordSize(size_t length) { return static_cast<uint16_t>((length + 7) & ~size_t{3}); }

// Starts as though one sample of 200 ms had been taken, so a bucket has values before the first
// measurement.
struct Bucket {
  uint16_t minimum = kFirstLatency, maximum = kFirstLatency, average = kFirstLatency, samples = 1;
};

/// The activity and idle phases of one direction. The first packet starts an activity phase; a phase ends 100 ms
/// after it began, an idle one only while the last packet is less than 50 ms old.
class Phases {
 public:
  // Before Start neither branch applies. Under steady traffic the two phases take turns, since an
  // active one ends by time alone.
  void Update(uint32_t now, uint32_t lastPacket) {
    const bool recent = static_cast<int32_t>(now - lastPacket) < static_cast<int32_t>(kRecentTraffic);
    const bool over = static_cast<int32_t>(now - mSince) >= static_cast<int32_t>(kPhaseTime);
    if (mState == kIdle && over && recent) {
      Begin(kActive, now);
    } else if (mState == kActive && over) {
      Begin(kIdle, now);
    }
  }
  /// The first packet.
  void Start(uint32_t now) {
    if (mState == kNone) Begin(kActive, now);
  }
  // 0 when the direction is not in this phase, and the same for the next one.
  uint32_t ActiveSince() const { return mState == kActive ? mSince : 0; }
  uint32_t IdleSince() const { return mState == kIdle ? mSince : 0; }

 private:
  enum State { kNone, kActive, kIdle };
  void Begin(State state, uint32_t now) {
    mState = state;
    mSince = now;
  }
  State mState = kNone;
  uint32_t mSince = 0;
};

// One game link on top of a CommLink, which is looked up by its handle at each use because it may
// have gone in the meantime. RecvPacket appends records to mBuffer and Recv takes them from its
// front, so the first mFill bytes are whole records.
class GameLink {
 public:
  /// An `owner` game link destroys its link when it goes.
  GameLink(LinkFactory& links, uint32_t link, bool owner, size_t bufferSize)
      : mLinks(links), mLink(link), mOwner(owner), mBuffer(std::max(bufferSize, kMinReceiveBuffer)) {
    mCreated = mLastStats = NetTick();
    if (CommLink* commLink = Link()) {
      commLink->SetCallback([this](CommLink&, uint32_t) { Notify(); });
    }
  }
  ~GameLink() {
    // The callback holds `this`, and a link that is not owned may live on.
    if (CommLink* link = Link()) link->SetCallback({});
    if (mOwner) mLinks.Destroy(mLink);
  }

  void SetCallback(std::function<void()> callback) { mCallback = std::move(callback); }
  CommLink* Link() const { return mLinks.Find(mLink); }

  /// Sends whole records from `records`, one only when `count` is 1; the bytes of the records sent.
  int Send(host::ByteView records, bool one);
  /// Whole records up to `length` bytes into `target`; the bytes taken.
  size_t Recv(host::ByteSpan target);
  /// The received records waiting, empty when none.
  host::ByteView Peek() const { return host::ByteView(mBuffer).first(mFill); }
  void Process();
  void Notify();
  host::Bytes Status();

 private:
  bool SendPacket(uint8_t kind, host::ByteView payload);
  bool RecvPacket();
  void Sample(int32_t returnTime, uint32_t arrival, uint32_t interval);

  LinkFactory& mLinks;
  uint32_t mLink;
  bool mOwner;
  host::Bytes mBuffer;
  size_t mFill = 0;
  NetCrit mLock;
  // Notifications that found the lock held; Send catches up on them.
  int mMissed = 0;
  std::function<void()> mCallback;
  // Packets stored since the callback last ran.
  int mArrived = 0;

  uint32_t mCreated = 0;
  uint32_t mLastSend = 0, mLastReceive = 0;
  // The peer's clock from its last trailer and our tick when that came; together they give the
  // peer's time at a later moment.
  uint32_t mTrailerArrival = 0, mPeerClock = 0, mTrailerSent = 0, mBucketStart = 0, mLastSample = 0;
  int32_t mLatency = kFirstLatency, mDeviation = 0;
  uint32_t mPeerLatency = 0;
  uint32_t mTotalSent = 0, mTotalReceived = 0;
  Phases mSendPhases, mReceivePhases;
  uint32_t mBytesSecond = 0, mPacketsSecond = 0, mLineSecond = 0;
  uint32_t mBytesCount = 0, mPacketsCount = 0, mLinkBytes = 0, mLinkPackets = 0, mLastStats = 0;
  std::array<Bucket, kBuckets> mHistory{};
  size_t mBucket = 0;
};

// Builds the payload, an optional trailer and the kind as the last byte, where the receiver looks
// first and then works backwards. Nothing is recorded unless the link takes the packet, so a
// trailer that was due remains due.
bool GameLink::SendPacket(uint8_t kind, host::ByteView payload) {
  CommLink* link = Link();
  if (!link) return false;
  const uint32_t now = link->Tick();
  const bool trailer =
      (kind & kTimingFlag) || static_cast<int32_t>(now - mTrailerSent) > static_cast<int32_t>(kTrailerPeriod);
  host::ByteWriter packet;
  packet.Append(payload);
  if (trailer) {
    // Returns the peer's clock, moved on by the time it was held here. If the peer stamped 5000,
    // and that came at our 900 and is answered at 940, 5040 goes back. Arriving at the peer's
    // 5100, it shows 60 ms of travel both ways, without the 40 ms of waiting.
    packet.U32(mPeerClock + (now - mTrailerArrival)).U32(now);
    // Half of the two-way latency plus deviation, rounded up, so the starting value of 200 is sent
    // as 100.
    packet.U16(static_cast<uint16_t>((mLatency + mDeviation + 1) / 2)).U16(0);
  }
  packet.U8(trailer ? (kind | kTimingFlag) : kind);
  if (link->Send(packet.View()) <= 0) return false;
  mLastSend = now;
  if (trailer) mTrailerSent = now;
  mTotalSent += static_cast<uint32_t>(payload.size() + 1);
  mBytesCount += static_cast<uint32_t>(payload.size() + 1);
  ++mPacketsCount;
  mSendPhases.Start(now);
  mSendPhases.Update(now, mLastSend);
  return true;
}

// Feeds one two-way time into the moving average and the history. The longer the gap since the
// last trailer, the more the new value weighs, in 1024ths; from 1024 ms on it replaces the old
// average.
void GameLink::Sample(int32_t returnTime, uint32_t arrival, uint32_t interval) {
  if (returnTime < 0 || returnTime > kMaxReturnTime) return;
  if (interval < 1024) {
    const int32_t weight = static_cast<int32_t>(interval);
    // The deviation goes first because it needs the old latency. With latency 200, deviation 0, a
    // sample of 100 and an interval of 256, the deviation becomes 25 and the latency 175.
    mDeviation = ((1024 - weight) * mDeviation + weight * std::abs(returnTime - mLatency)) / 1024;
    mLatency = ((1024 - weight) * mLatency + weight * returnTime) / 1024;
  } else {
    mLatency = returnTime;
    mDeviation = 0;
  }
  const uint16_t sample = static_cast<uint16_t>(returnTime);
  // A bucket takes samples for 250 ms from its first one. A silent time makes no buckets, so
  // neighbours in the ring can lie further apart.
  if (static_cast<int32_t>(arrival - mBucketStart) <= static_cast<int32_t>(kBucketTime)) {
    Bucket& bucket = mHistory[mBucket];
    bucket.minimum = std::min(bucket.minimum, sample);
    bucket.maximum = std::max(bucket.maximum, sample);
    // A running mean in whole numbers: an average of 100 over 3 samples becomes 110 with a sample
    // of 140.
    bucket.average = static_cast<uint16_t>((bucket.average * bucket.samples + sample) / (bucket.samples + 1));
    // The count stops at 65535, since wrapping to 0 would let the next sample replace the mean.
    bucket.samples = static_cast<uint16_t>(std::min(bucket.samples + 1, 0xFFFF));
  } else {
    mBucket = (mBucket + 1) % kBuckets;
    mHistory[mBucket] = {sample, sample, sample, 1};
    mBucketStart = arrival;
  }
  mLastSample = arrival;
}

// Handles one packet. True means that another may be waiting, even when this one was dropped or
// answered; false means no link, no room or no packet.
bool GameLink::RecvPacket() {
  CommLink* link = Link();
  // The largest record, for 239 bytes of payload, takes 244, so it fits whenever this test passes.
  // Otherwise the packet is left with the link until Recv has made room.
  if (!link || mBuffer.size() - mFill <= kReceiveRoom) return false;
  uint8_t packet[kMaxLinkPacket];
  uint32_t arrival = 0;
  const int size = link->Recv(packet, &arrival);
  if (size < 0) return false;
  // A packet longer than a record holds, or too short for its trailer, is dropped.
  if (size < 1 || static_cast<size_t>(size) > kMaxLinkPacket) return true;
  mLastReceive = arrival;
  mTotalReceived += static_cast<uint32_t>(size);
  mReceivePhases.Start(arrival);
  uint8_t kind = packet[size - 1];
  size_t length = static_cast<size_t>(size) - 1;
  if (kind & kTimingFlag) {
    if (length < kTrailerSize) return true;
    length -= kTrailerSize;
    host::ByteReader trailer(host::ByteView(packet + length, kTrailerSize));
    const uint32_t ourClock = trailer.U32();
    // Has to be worked out before mTrailerArrival is replaced below. The floor of 10 gives
    // trailers that arrive in the same tick some weight.
    const uint32_t interval = std::max<uint32_t>(arrival - mTrailerArrival, 10);
    mPeerClock = trailer.U32();
    mPeerLatency = trailer.U16();
    mTrailerArrival = arrival;
    Sample(static_cast<int32_t>(arrival - ourClock), arrival, interval);
    // With the flag gone, the switch and the stored record see the bare kind.
    kind &= ~kTimingFlag;
  }
  const host::ByteView payload(packet, length);
  switch (kind) {
    case kEcho:
      // The first two bytes count the replies still wanted. A count of 3 is answered with 2, then
      // 1, then 0, which gets no answer.
      if (length >= 2) {
        const int16_t count = host::LoadScalar<int16_t>(packet);
        if (count > 0) {
          host::Bytes back(payload.begin(), payload.end());
          host::StoreScalar<int16_t>(back.data(), static_cast<int16_t>(count - 1));
          SendPacket(kEcho, back);
        }
      }
      return true;
    case kDisconnect:
      link->Unconnect();
      return true;
    case kKeepAlive:
      return true;
    default:
      break;
  }
  const uint16_t recordSize = ReceivedRecordSize(length);
  host::ByteWriter record(host::ByteSpan(mBuffer).subspan(mFill, recordSize));
  record.U16(recordSize).U8(kind).U8(static_cast<uint8_t>(length)).Append(payload);
  mFill += recordSize;
  ++mArrived;
  return true;
}

// Empties the link, then updates the rates and keeps the connection alive. Both callers hold
// mLock.
void GameLink::Process() {
  while (RecvPacket()) {
  }
  CommLink* link = Link();
  if (!link) return;
  const uint32_t now = link->Tick();
  // Rates are scaled by the time that really passed: 3000 bytes in 1500 ms give 2000 a second.
  if (const uint32_t elapsed = now - mLastStats; elapsed >= 1000) {
    mBytesSecond = mBytesCount * 1000 / elapsed;
    mPacketsSecond = mPacketsCount * 1000 / elapsed;
    const uint32_t linkBytes = link->bytesSent - mLinkBytes, linkPackets = link->packetsSent - mLinkPackets;
    mLineSecond = (linkBytes + 41 * linkPackets) * 1000 / elapsed;
    mLinkBytes = link->bytesSent;
    mLinkPackets = link->packetsSent;
    mBytesCount = mPacketsCount = 0;
    mLastStats = now;
  }
  if (mTotalSent > 0) mSendPhases.Update(now, mLastSend);
  if (mTotalReceived > 0) mReceivePhases.Update(now, mLastReceive);
  // The timing flag keeps latency measured while the game sends nothing. With seven or more
  // packets queued, no keep-alive is added.
  if (static_cast<int32_t>(now - mLastSend) > static_cast<int32_t>(kKeepAlivePeriod) &&
      link->Queued() < kKeepAliveQueue) {
    SendPacket(kKeepAlive | kTimingFlag, {});
  }
}

void GameLink::Notify() {
  // Never waits for the lock. The missed count makes a Send in progress run Process before it
  // leaves.
  if (!mLock.Try()) {
    ++mMissed;
    return;
  }
  Process();
  if (mFill > 0 && mCallback && mArrived > 0) {
    mArrived = 0;
    // The copy stays valid if the callback replaces itself through SetCallback. It runs with mLock
    // held, and the group's callback enters that lock again in Recv.
    const auto callback = mCallback;
    callback();
  }
  mMissed = 0;
  mLock.Leave();
}

// Returns how many bytes of records were used up, so that the caller can offer the rest again. It
// stops at the first record that the link refuses, which keeps the order.
int GameLink::Send(host::ByteView records, bool one) {
  mLock.Enter();
  size_t sent = 0;
  while (records.size() - sent >= kGamePacketHeader) {
    host::ByteReader record(records.subspan(sent));
    record.Skip(2);  // the module sets the stride of sent records from their length
    const uint8_t kind = record.U8();
    const uint8_t length = record.U8();
    // A length of 5 gives a stride of 28: the header, the payload and spare room, rounded down to
    // a multiple of 4.
    const size_t size = SentRecordSize(length);
    // A record must lie within the bytes given.
    if (size > records.size() - sent) break;
    // A disconnect record is not sent as a packet; it closes this end's link and counts as used
    // up.
    if ((kind & ~kTimingFlag) == kDisconnect) {
      if (CommLink* link = Link()) link->Unconnect();
    } else if (!SendPacket(kind, record.Take(length))) {
      break;
    }
    sent += size;
    if (one) break;
  }
  if (mMissed > 0) Process();
  mLock.Leave();
  return static_cast<int>(sent);
}

size_t GameLink::Recv(host::ByteSpan target) {
  mLock.Enter();
  size_t taken = 0;
  // A one-byte target takes the first record, whatever its size, and copies nothing.
  const bool one = target.size() == 1;
  while (taken + kGamePacketHeader <= mFill) {
    const uint16_t size = host::LoadScalar<uint16_t>(&mBuffer[taken]);
    // Records are not split: with records of 12 and 16 bytes waiting, a target of 20 gets 12.
    if (!one && taken + size > target.size()) break;
    if (one && taken > 0) break;
    taken += size;
  }
  if (!one) std::copy_n(mBuffer.begin(), taken, target.begin());
  std::copy(mBuffer.begin() + taken, mBuffer.begin() + mFill, mBuffer.begin());
  mFill -= taken;
  mLock.Leave();
  return taken;
}

// Writes 17 words and then 32 buckets of 8 bytes, 324 bytes in all. The last word is the index of
// the newest bucket, from which a reader can put the ring in order.
host::Bytes GameLink::Status() {
  host::ByteWriter status;
  const uint32_t now = Link() ? Link()->Tick() : NetTick();
  status.U32(now).U32(static_cast<uint32_t>(mLatency + mDeviation)).U32(mPeerLatency).U32(mCreated);
  status.U32(mTotalSent).U32(mTotalReceived).U32(mLastSend).U32(mLastReceive);
  status.U32(mSendPhases.ActiveSince()).U32(mReceivePhases.ActiveSince());
  status.U32(mSendPhases.IdleSince()).U32(mReceivePhases.IdleSince());
  status.U32(mBytesSecond).U32(mPacketsSecond).U32(mLineSecond).U32(mLastSample).U32(static_cast<uint32_t>(mBucket));
  for (const Bucket& bucket : mHistory)
    status.U16(bucket.minimum).U16(bucket.maximum).U16(bucket.average).U16(bucket.samples);
  return status.Release();
}

/// The group's record of one game link: its send buffer, and the push of received packets to the client.
struct GameLinkUse {
  std::unique_ptr<GameLink> link;
  // Holds a header, up to 512 bytes of records and a second header's worth of space.
  host::IopBuffer push{kPushHeaderSize * 2 + kPushPayload};
  host::IopBuffer progress{kProgressSize};
  // Where the client wants the progress count; 0 turns the reports off.
  uint32_t progressAddress = 0;
  uint32_t consumed = 0;
  host::Bytes sendBuffer;
  // The bytes from `read` to `fill` still have to be sent; those before `read` are done with.
  size_t fill = 0, read = 0;
  // Where the next push goes, or 0 while the client is not waiting for one.
  uint32_t pushTarget = 0;
  uint32_t tag = 0;
};

// Serves game links to the client. Send queues records, which Update passes to the link at once
// and again when the RPC server is idle. Receive names a target for one push, which Notify makes
// at once if records are waiting, or else when a packet arrives.
class GameLinkGroup : public Group {
 public:
  uint32_t Code() const override { return kGameLink; }

  void Register(Services& services) override {
    mServices = &services;
    Rpc& rpc = services.rpc;
    AddMember(rpc, kGameLink, kCreate, this, &GameLinkGroup::Create);
    AddMember(rpc, kGameLink, kDestroy, this, &GameLinkGroup::Destroy);
    AddMember(rpc, kGameLink, kStatus, this, &GameLinkGroup::Status);
    AddMember(rpc, kGameLink, kSend, this, &GameLinkGroup::Send);
    AddMember(rpc, kGameLink, kReceive, this, &GameLinkGroup::Receive);
  }

 private:
  int32_t Create(uint32_t link, uint32_t bufferSize, uint32_t progress, uint32_t progressSize, host::ByteSpan,
                 uint32_t&) {
    if (!mServices->links.Find(link)) return 0;
    // The send buffer is part of the record: a size that memory cannot hold fails the call.
    if (kGroupRecordSize + size_t{bufferSize} > host::kIopMemorySize) return 0;
    auto use = std::make_unique<GameLinkUse>();
    if (!use->push || !use->progress) return 0;
    use->sendBuffer.resize(bufferSize);
    // The block's first word is itself the client address for progress reports; a shorter block
    // means no reports.
    if (static_cast<int32_t>(progressSize) >= 4) {
      if (const auto block = BlockAt(progress, 4)) use->progressAddress = host::LoadScalar<uint32_t>(block->data());
    }
    use->link = std::make_unique<GameLink>(mServices->links, link, false, use->sendBuffer.size());
    // `use` is moved away below, but the object stays where it is, so the callbacks can hold this
    // pointer. It is also the key by which Destroy removes the idle function.
    GameLinkUse* raw = use.get();
    use->link->SetCallback([this, raw] { Notify(*raw); });
    const uint32_t handle = mUses.Add(std::move(use), kGroupRecordSize + raw->sendBuffer.size());
    if (handle) mServices->rpc.RegisterIdle([this, raw] { Update(*raw); }, raw);
    return static_cast<int32_t>(handle);
  }

  int32_t Destroy(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    GameLinkUse* use = mUses.Find(handle);
    if (!use) return -1;
    // Comes before the removal, since the idle function would otherwise run on a destroyed record.
    mServices->rpc.UnregisterIdle(use);
    mUses.Remove(handle);
    return 0;
  }

  int32_t Status(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan output, uint32_t& length) {
    GameLinkUse* use = mUses.Find(handle);
    if (!use || output.size() < kGameLinkStatusSize) return -1;
    const host::Bytes status = use->link->Status();
    std::ranges::copy(status, output.begin());
    length = static_cast<uint32_t>(status.size());
    return 0;
  }

  int32_t Send(uint32_t handle, uint32_t, uint32_t records, uint32_t count, host::ByteSpan, uint32_t&) {
    GameLinkUse* use = mUses.Find(handle);
    if (!use) return -1;
    const auto bytes = BlockAt(records, count);
    if (!bytes) return -1;
    // Bytes already sent are cleared away only when the new ones do not fit. In a buffer of 1000
    // with `read` 600 and `fill` 900, 300 new bytes first move the 300 unsent ones to the front,
    // and `fill` ends at 600.
    if (use->fill + bytes->size() > use->sendBuffer.size()) {
      std::copy(use->sendBuffer.begin() + use->read, use->sendBuffer.begin() + use->fill, use->sendBuffer.begin());
      use->fill -= use->read;
      use->read = 0;
    }
    if (use->fill + bytes->size() > use->sendBuffer.size()) {
      host::Print("NetPadLink-i: output buffer overflow!\n");
      return -1;
    }
    std::ranges::copy(*bytes, use->sendBuffer.begin() + use->fill);
    use->fill += bytes->size();
    Update(*use);
    // Tells what was queued, not what has gone out; the progress report tells that.
    return static_cast<int32_t>(count);
  }

  int32_t Receive(uint32_t handle, uint32_t target, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    GameLinkUse* use = mUses.Find(handle);
    if (!use) return -1;
    use->pushTarget = target;
    // The tag goes out in the push header and shows which Receive the push belongs to.
    ++use->tag;
    Notify(*use);
    return 0;
  }

  void Update(GameLinkUse& use) {
    if (use.read < use.fill) {
      const int sent = use.link->Send(host::ByteView(use.sendBuffer).subspan(use.read, use.fill - use.read), false);
      use.read += sent;
      if (sent > 0) {
        // A running total since Create, not the size of this step.
        use.consumed += static_cast<uint32_t>(sent);
        host::StoreScalar(use.progress.Span().data(), use.consumed);
        if (use.progressAddress) mServices->rpc.Transfer(use.progressAddress, use.progress.Span());
      }
    }
  }

  void Notify(GameLinkUse& use) {
    // Without a target the records stay in the game link's buffer, and a later Receive picks them
    // up.
    if (use.pushTarget == 0 || use.link->Peek().empty()) return;
    const host::ByteSpan block = use.push.Span();
    // 512 bytes hold at least one record of the largest size, 244, so a waiting record can always
    // be taken.
    const size_t taken = use.link->Recv(block.subspan(kPushHeaderSize, kPushPayload));
    if (taken == 0) return;
    host::ByteWriter header(block.first(kPushHeaderSize));
    header.Seek(8).U32(use.tag).U32(static_cast<uint32_t>(taken));
    // Each target serves one push. Clearing it keeps later packets from overwriting the client's
    // memory before the next Receive.
    const uint32_t target = std::exchange(use.pushTarget, 0);
    mServices->rpc.Push(target, use.push.Start());
  }

  Services* mServices = nullptr;
  Instances<GameLinkUse> mUses;
};

}  // namespace

std::unique_ptr<Group> MakeGameLinkGroup() { return std::make_unique<GameLinkGroup>(); }

}  // namespace kelonet
