// Group 'ping': echo requests with a payload of the client's choosing, and the matching replies with their sender
// and the time they took.

#include <deque>

#include "host/base/ByteWriter.h"
#include "host/kernel/System.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

constexpr size_t kRecordSize = 32;
constexpr size_t kRequestHeader = 36;
// Longer payloads are cut to this length before they go out, and a reply that carries more is
// skipped.
constexpr size_t kMaxPayload = 1024;
constexpr size_t kQueuePlaces = 8;
// Placed at byte 28 of the requests sent here. An echo reply without it answers some other request
// and is skipped.
constexpr uint32_t kMarker = 0x6753'5073;
constexpr uint8_t kTimeToLive = 64;
constexpr uint8_t kIcmp = 1;
constexpr uint8_t kEchoRequest = 8, kEchoReply = 0;
constexpr uint32_t kPollPeriod = 5000;
constexpr size_t kMaxTextArgument = 4096;

struct EchoReply {
  uint32_t sequence = 0;
  uint32_t sender = 0;
  int32_t time = 0;
  host::Bytes payload;
};

// One raw ICMP socket and the replies it has brought in. Requests leave at once; the socket's
// callback fills the queue through Collect, and Response empties it one reply a call, with mLock
// around each access to the queue.
class PingSession {
 public:
  explicit PingSession(SocketLayer& sockets) : mSockets(sockets) {}
  ~PingSession() {
    if (mSocket) mSockets.Close(mSocket);
  }

  bool Open() {
    mSocket = mSockets.Open(SocketType::Raw);
    // On failure the socket stays in mSocket, so the destructor closes it when the caller drops
    // the session.
    if (!mSocket || mSockets.Bind(*mSocket, Sockaddr::Inet(0, kIcmp)) < 0) return false;
    mSockets.SetCallback(*mSocket, kCallOnReceive, kPollPeriod, [this](Socket&) { Collect(); });
    Collect();  // the first receive sets the socket's thread going
    return true;
  }

  // Builds the whole IP packet by hand: a 20-byte IP header with the target at byte 16, then the
  // ICMP header, the marker at 28, the send time at 32 and the payload at 36. The payload is
  // padded to a multiple of 4, so 5 bytes make a 44-byte packet and its echo brings back 8. The
  // result is the sequence number, or -1 when the send fails.
  int Request(uint32_t address, host::ByteView payload) {
    const uint32_t sequence = ++mSequence;
    payload = payload.first(std::min(payload.size(), kMaxPayload));
    host::Bytes packet(kRequestHeader + host::RoundUp(payload.size(), 4));
    host::ByteWriter writer(packet);
    writer.Fill(8).U8(kTimeToLive).U8(kIcmp).Fill(6);
    writer.Write<uint32_t>(0);
    host::StoreScalar(&packet[16], address, std::endian::big);
    writer.Seek(20).U8(kEchoRequest).U8(0).U16(0);
    host::StoreScalar(&packet[24], static_cast<uint16_t>(sequence), std::endian::big);
    host::StoreScalar(&packet[26], static_cast<uint16_t>(sequence), std::endian::big);
    writer.Seek(28).U32(kMarker).U32(NetTick()).Append(payload);
    // The sum covers the ICMP part only, from byte 20, and must be taken last, while its own field
    // at byte 22 is still 0.
    const uint16_t sum = static_cast<uint16_t>(~NetCheck16(0, host::ByteView(packet).subspan(20)));
    host::StoreScalar(&packet[22], sum, std::endian::big);
    return mSockets.Sendto(*mSocket, packet, nullptr) < 0 ? -1 : static_cast<int>(sequence);
  }

  /// The oldest reply's sequence number (1 for 0), or 0 when none waits.
  int Response(host::ByteSpan output, uint32_t& length) {
    // An output too small for the fixed part leaves the reply in the queue for a later call.
    if (output.size() < kPingReplyHeader) return 0;
    // The socket thread appends replies: the queue is only looked at under the lock.
    mLock.Enter();
    if (mReplies.empty()) {
      mLock.Leave();
      return 0;
    }
    const EchoReply reply = std::move(mReplies.front());
    mReplies.pop_front();
    mLock.Leave();
    // A payload longer than the remaining room is cut. The reply has already left the queue, so
    // the rest cannot be fetched again.
    const size_t copied = std::min(reply.payload.size(), output.size() - kPingReplyHeader);
    host::ByteWriter writer(output);
    writer.U32(reply.sequence).U32(reply.sender).I32(reply.time).Append(host::ByteView(reply.payload).first(copied));
    length = static_cast<uint32_t>(kPingReplyHeader + copied);
    // Packets carry 16 bits of the sequence number, so request 65536 comes back as 0, which as a
    // result would mean that no reply waits. The record in the output still says 0.
    return reply.sequence == 0 ? 1 : static_cast<int>(reply.sequence);
  }

 private:
  // Drains the socket until a receive yields nothing more. A packet that does not fit the checks
  // is passed over without ending the loop.
  void Collect() {
    host::Bytes packet(kReceiveBufferSize + kMaxPayload);
    for (int size; (size = mSockets.Recvfrom(*mSocket, packet, nullptr)) > 0;) {
      const host::ByteView reply = host::ByteView(packet).first(size);
      // The minimum size must be tested first: the reads below reach up to byte 35. The type check
      // also drops echo requests, which a raw ICMP socket can receive too.
      if (reply.size() < kRequestHeader || reply.size() > kRequestHeader + kMaxPayload || reply[20] != kEchoReply ||
          host::LoadScalar<uint32_t>(&reply[28]) != kMarker) {
        continue;
      }
      mLock.Enter();
      const bool full = mReplies.size() >= kQueuePlaces;
      mLock.Leave();
      if (full) continue;  // replies beyond the uncollected ones are dropped
      // The echo returns the tick written at send time, so the time taken needs no table of open
      // requests. The subtraction is unsigned and survives a wrap of the tick: sent at 0xFFFFFFF0
      // and back at 0x10 gives 32.
      EchoReply entry{.sequence = host::LoadScalar<uint16_t>(&reply[26], std::endian::big),
                      .sender = host::LoadScalar<uint32_t>(&reply[12], std::endian::big),
                      .time = static_cast<int32_t>(mSocket->source.arrival - host::LoadScalar<uint32_t>(&reply[32]))};
      entry.payload.assign(reply.begin() + kRequestHeader, reply.end());
      host::Printf("PingCallback: from=%08x, time=%dms, data=%.*s\n", entry.sender, entry.time,
                   static_cast<int>(entry.payload.size()), reinterpret_cast<const char*>(entry.payload.data()));
      mLock.Enter();
      mReplies.push_back(std::move(entry));
      mLock.Leave();
    }
  }

  SocketLayer& mSockets;
  Socket* mSocket = nullptr;
  // Raised before use, so the first request goes out as number 2.
  uint32_t mSequence = 1;
  NetCrit mLock;
  std::deque<EchoReply> mReplies;
};

class PingGroup : public Group {
 public:
  uint32_t Code() const override { return kPing; }

  void Register(Services& services) override {
    mServices = &services;
    Rpc& rpc = services.rpc;
    AddMember(rpc, kPing, kCreate, this, &PingGroup::Create);
    AddMember(rpc, kPing, kDestroy, this, &PingGroup::Destroy);
    AddMember(rpc, kPing, kPingRequest, this, &PingGroup::Request);
    AddMember(rpc, kPing, kPingResponse, this, &PingGroup::Response);
  }

 private:
  int32_t Create(uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    host::Print("creating ping session\n");
    auto session = std::make_unique<PingSession>(mServices->sockets);
    if (!session->Open()) return 0;
    return static_cast<int32_t>(mSessions.Add(std::move(session), kRecordSize));
  }

  int32_t Destroy(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    return mSessions.Remove(handle) ? 0 : -1;
  }

  // A negative length means that the payload is a text, a positive one that it is a block of that
  // many bytes, and 0 sends an empty payload. An unknown handle or an unreadable block gives -1.
  int32_t Request(uint32_t handle, uint32_t address, uint32_t payload, uint32_t length, host::ByteSpan, uint32_t&) {
    PingSession* session = mSessions.Find(handle);
    if (!session) return -1;
    host::Bytes bytes;
    if (static_cast<int32_t>(length) < 0) {
      const std::string text = TextAt(payload, kMaxTextArgument);
      bytes.assign(text.begin(), text.end());
      // The terminator travels with the text, unless the session's cut to 1024 bytes removes it.
      bytes.push_back(0);
    } else if (length > 0) {
      const auto block = BlockAt(payload, std::min<size_t>(length, kMaxPayload));
      if (!block) return -1;
      bytes.assign(block->begin(), block->end());
    }
    return session->Request(address, bytes);
  }

  // An unknown handle gives 0, the same answer as an empty queue.
  int32_t Response(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan output, uint32_t& length) {
    PingSession* session = mSessions.Find(handle);
    return session ? session->Response(output, length) : 0;
  }

  Services* mServices = nullptr;
  Instances<PingSession> mSessions;
};

}  // namespace

std::unique_ptr<Group> MakePingGroup() { return std::make_unique<PingGroup>(); }

}  // namespace kelonet
