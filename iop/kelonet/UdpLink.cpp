// The reliable UDP link: ordered, acknowledged packets over one datagram socket, with connection set-up, resends,
// small packets combined with redundant copies of older ones, flow control and a keep-alive.

#include <charconv>

#include "host/base/ByteWriter.h"
#include "host/kernel/System.h"
#include "iop/kelonet/Links.h"

namespace kelonet {

namespace {

namespace net = host::net;

// A datagram opens with two 32-bit words, the sequence word or control code and then the
// acknowledgement, so a full one is 8 + 512 = 520 bytes.
constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxDatagram = 520;
constexpr size_t kMaxPayload = 512;
// Data sequences start above the control codes 1 to 5, so the first word alone tells a control
// datagram from data.
constexpr uint32_t kFirstSequence = 101;
// The top four bits of the sequence word count the packets carried behind the newest, and the low
// 28 bits hold the newest sequence: 0x20000069 is packet 105 with 103 and 104 behind it.
constexpr uint32_t kExtraUnit = 0x1000'0000;
constexpr uint32_t kSequenceMask = 0x0FFF'FFFF;
constexpr uint32_t kRedundancyStart = 0x2000'0000;
constexpr int kWindow = 2048;
constexpr int kMinimumWindow = 256;
constexpr size_t kMaxCombined = 8;
constexpr size_t kLongPacket = 250;
/// Older packets ride along only while the datagram's payload stays within this.
constexpr size_t kRedundantBytes = 64;
constexpr uint32_t kEventPeriod = 100;
constexpr size_t kQuickSend = 16;

enum Control : uint32_t { kConnectRequest = 1, kConnectAccepted = 2, kDisconnect = 3, kResendRequest = 4, kPoke = 5 };

// One queued packet. In the output queue the tick is the time of Send; in the input queue it is
// the datagram's arrival, which Peek and Recv hand to the caller.
struct Record {
  uint32_t tick = 0;
  uint32_t sequence = 0;
  uint32_t acknowledgement = 0;
  host::Bytes payload;
};

}  // namespace

class UdpLink;

/// What every UDP link of the module shares: the list that one event pass serves, and the redundancy limit.
class UdpLinks {
 public:
  explicit UdpLinks(SocketLayer& sockets) : sockets(sockets) {}

  /// One pass over every link: at most one datagram read, and each link's upkeep. True when a datagram was read.
  bool ThreadData();
  /// The socket callback.
  void Event(Socket& socket);
  /// Whether another link than `except` uses the socket.
  bool Shared(const Socket* socket, const UdpLink* except) const;

  SocketLayer& sockets;
  std::list<UdpLink*> links;  ///< newest first
  // One value for all links: any link's transmission in ProcessOutput raises or resets it for the
  // others too.
  uint32_t redundancyLimit = kRedundancyStart;
};

// Listen and Connect need kIdle and lead to kListening or kConnecting; the connection request and
// its acceptance then make both ends kOpen. A disconnect or a timeout leads to kClosed, and a
// failed bind to kBindFailed. From any of these only Unconnect leads back to kIdle, so it must
// come before another Listen or Connect.
class UdpLink : public CommLink {
 public:
  UdpLink(UdpLinks& shared, uint32_t handle, int maximumPacket, int inputPackets, int outputPackets)
      : mShared(shared),
        mHandle(handle),
        mWidth(std::min((maximumPacket + 19) & ~3, 0x7FFC)),
        mInputCapacity(std::max(inputPackets, 1)),
        mOutputCapacity(std::max(outputPackets, 1)) {
    typeName = "UDP ";
    mShared.links.push_front(this);
  }

  ~UdpLink() override {
    // Leaves the list first, so that no later pass reaches this link. The disconnect has to go
    // before DropSocket, because Write does nothing without a socket.
    mShared.links.remove(this);
    if (mState == kOpen) SendControl(kDisconnect, mIdent);
    DropSocket();
  }

  int Listen(std::string_view text) override;
  int Unlisten() override { return Unconnect(); }
  int Connect(std::string_view text) override;
  int Unconnect() override;
  int SetCallback(Callback callback) override {
    mLock.Enter();
    mCallback = std::move(callback);
    // Raises an event, so that the next Upkeep calls the new callback even when no data has come.
    mFlags |= kLinkCallbackSet;
    mLock.Leave();
    return 0;
  }
  int Status() override { return StatusOf(mState); }
  int Send(host::ByteView payload) override;
  int Peek(host::ByteSpan buffer, uint32_t* tick) override { return Take(buffer, tick, false); }
  int Recv(host::ByteSpan buffer, uint32_t* tick) override { return Take(buffer, tick, true); }
  int Queued() const override { return static_cast<int>(mOutput.size()); }

 private:
  friend class UdpLinks;

  bool Listening() const { return mState == kListening; }
  int Take(host::ByteSpan buffer, uint32_t* tick, bool remove);
  void Reset();
  void InstallCallback();
  void DropSocket();
  int Listen0(Socket* socket, const Sockaddr& local);
  int Connect0(Socket* socket, const Sockaddr& peer);

  void Write(uint32_t sequenceWord, uint32_t acknowledgement, host::ByteView payload);
  void SendControl(uint32_t code, uint32_t acknowledgement) { Write(code, acknowledgement, {}); }
  void SendConnectRequest();
  void Close();
  void Setup(uint32_t code, uint32_t acknowledgement, size_t payloadSize, const Sockaddr& source);
  void ProcessFlow(uint32_t acknowledgement, bool resend);
  /// False when the packet was ahead of the expected one, which ends the datagram.
  bool ProcessInput(uint32_t sequence, host::ByteView payload, uint32_t arrival);
  void ProcessOutput();
  void ProcessAlive();
  void Upkeep(uint32_t now);

  UdpLinks& mShared;
  uint32_t mHandle;
  Socket* mSocket = nullptr;
  Sockaddr mPeer;
  LinkState mState = kIdle;
  // Names one connection: the connecting side makes it up, the listener adopts it from the
  // request, and Setup ignores control datagrams that carry another. 0 means none yet.
  uint32_t mIdent = 0;

  size_t mWidth;
  size_t mInputCapacity, mOutputCapacity;
  std::deque<Record> mInput;
  // The next sequence to accept. Everything before it has arrived in order, so mExpected - 1 is
  // the acknowledgement sent with data and keep-alives.
  uint32_t mExpected = kFirstSequence;
  uint32_t mLastAckSent = 0;
  int mReceivedBytes = 0;
  std::deque<Record> mOutput;  ///< from the oldest unacknowledged
  // An index into mOutput, never past its end: packets before it have been sent but not
  // acknowledged, those from it on still have to go. Dropping packets from the front must move it
  // back by as many.
  size_t mSendPosition = 0;    ///< the next to transmit
  uint32_t mNextSequence = kFirstSequence;
  uint32_t mLastSend = 0, mLastReceive = 0, mLastPeriodic = 0;

  NetCrit mLock;
  int mNesting = 0;
  uint32_t mFlags = 0;
  Callback mCallback;
  // Counts event passes that found this link's lock taken. Send, as the holder, makes up for them
  // before it releases the lock.
  int mMissed = 0;
};

// ---- Set-up

std::optional<LinkAddress> ParseLinkAddress(std::string_view text) {
  while (!text.empty() && text.front() >= 1 && text.front() <= 32) text.remove_prefix(1);
  LinkAddress address;
  // Without a colon the whole text is the address. ":3000" gives a port only, and a text that ends
  // at the colon is taken as having no port.
  const size_t colon = std::min(text.find(':'), text.size());
  if (colon > 0) {
    const auto parsed = net::ParseIpv4(text.substr(0, colon));
    if (!parsed) return std::nullopt;
    address.address = *parsed;
    address.hasAddress = true;
  }
  if (colon + 1 >= text.size()) return address;  // no port
  int port = 0;
  const std::string_view digits = text.substr(colon + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // A number that is followed by other characters is accepted for its leading digits; a missing,
  // negative or too large one fails the whole address.
  if (error != std::errc() || end == digits.data() || port < 0 || port > 0xFFFF) return std::nullopt;
  address.port = static_cast<uint16_t>(port);
  return address;
}

int CommLink::Resolve(std::string_view text, std::string& result) {
  result = "*";
  // Compared up to the end of the text given, so that any beginning of the name, even an empty one, names it.
  if (std::string_view("localhost").starts_with(text)) {
    // Gives the interface's own address when there is one, which other machines can use as well,
    // and the loopback address only while the interface has none.
    const net::Ipv4 own = InterfaceAddress();
    result = net::Ipv4Text(own != 0 ? own : net::kLoopback);
    return 1;
  }
  if (net::ParseIpv4(text)) {
    result = std::string(text);
    return 1;
  }
  return 0;
}

void UdpLink::Reset() {
  mInput.clear();
  mOutput.clear();
  mSendPosition = 0;
  mNextSequence = mExpected = kFirstSequence;
  mReceivedBytes = 0;
  // Puts both times 5000 ticks into the past, so the next Upkeep finds its 1000-tick wait over and
  // sends the first connection request or poke at once.
  mLastSend = mLastReceive = NetTick() - 5000;
}

void UdpLink::InstallCallback() {
  UdpLinks& shared = mShared;
  shared.sockets.SetCallback(*mSocket, kCallOnReceive, kEventPeriod,
                             [&shared](Socket& socket) { shared.Event(socket); });
}

void UdpLink::DropSocket() {
  // Links that listen on the same port share one socket, so only its last user closes it.
  if (mSocket && !mShared.Shared(mSocket, this)) mShared.sockets.Close(mSocket);
  mSocket = nullptr;
}

int UdpLink::Listen(std::string_view text) {
  const auto address = ParseLinkAddress(text);
  if (!address) return kLinkBadAddress;
  Socket* socket = mShared.sockets.Open(SocketType::Datagram);
  if (!socket) return kLinkNoSocket;
  const int result = Listen0(socket, Sockaddr::Inet(0, address->port));
  // The listener opens the way to its expected peer, which binds the port after.
  if (result == 0 && address->hasAddress) mPeer = Sockaddr::Inet(address->address, address->port + 1);
  return result;
}

// Takes over the socket given: it is either kept in mSocket or closed here, on each path, so the
// caller must not use it afterwards.
int UdpLink::Listen0(Socket* socket, const Sockaddr& local) {
  if (mState != kIdle) {
    mShared.sockets.Close(socket);
    return kLinkWrongState;
  }
  // The peer stays: a link that connected before goes on poking it while it listens.
  Reset();
  for (UdpLink* other : mShared.links) {
    // A second listener on a port cannot bind it again, so it joins the socket that is already
    // there, whose callback serves every link. Port 0 names no particular port and is never shared
    // this way.
    if (local.port != 0 && other != this && other->mSocket && other->mSocket->local.port == local.port) {
      mShared.sockets.Close(socket);
      mSocket = other->mSocket;
      mState = kListening;
      return 0;
    }
  }
  // A datagram socket bound to port 0 has no endpoint and could never hear a request, so it fails as a bind does.
  if (mShared.sockets.Bind(*socket, local) < 0 || socket->endpoint < 0) {
    mShared.sockets.Close(socket);
    mState = kBindFailed;
    return kLinkBindFailed;
  }
  mSocket = socket;
  InstallCallback();
  mShared.sockets.Recvfrom(*mSocket, {}, nullptr);
  mState = kListening;
  return 0;
}

int UdpLink::Connect(std::string_view text) {
  const auto address = ParseLinkAddress(text);
  if (!address || !address->hasAddress || address->port == 0) return kLinkBadAddress;
  Socket* socket = mShared.sockets.Open(SocketType::Datagram);
  if (!socket) return kLinkNoSocket;
  // The port above the peer's is only a preference. When it is taken, a fresh socket gets any free
  // port, and the listener learns the real one from the source of the connection request.
  if (mShared.sockets.Bind(*socket, Sockaddr::Inet(0, address->port + 1)) < 0 || socket->endpoint < 0) {
    mShared.sockets.Close(socket);
    socket = mShared.sockets.Open(SocketType::Datagram);
    if (!socket) return kLinkNoSocket;
    // Any free port will do.
    const int endpoint = net::Open(net::Kind::Datagram, 0);
    if (endpoint < 0) {
      mShared.sockets.Close(socket);
      return kLinkBindFailed;
    }
    socket->endpoint = endpoint;
  }
  return Connect0(socket, Sockaddr::Inet(address->address, address->port));
}

int UdpLink::Connect0(Socket* socket, const Sockaddr& peer) {
  if (mState != kIdle) {
    mShared.sockets.Close(socket);
    return kLinkWrongState;
  }
  Reset();
  mSocket = socket;
  mPeer = peer;
  InstallCallback();
  mShared.sockets.Recvfrom(*mSocket, {}, nullptr);
  mState = kConnecting;
  return 0;
}

// Works from every state and always ends in kIdle. The queues stay until the next Listen or
// Connect resets them, so packets that have already arrived can still be received.
int UdpLink::Unconnect() {
  if (mState == kListening) {
    DropSocket();  // closed only when no other link shares it
  } else if (mSocket) {
    if (mState == kOpen) SendControl(kDisconnect, mIdent);
    DropSocket();
  }
  mState = kIdle;
  return 0;
}

// ---- Sending and receiving

int UdpLink::Send(host::ByteView payload) {
  if (mState != kOpen) return kLinkWrongState;
  // 0 means that the queue is full and the packet was not taken; the caller has to offer it again.
  // Errors are the kLink codes.
  if (mOutput.size() >= mOutputCapacity) return 0;
  if (payload.empty()) return static_cast<int>(mOutput.size()) + 1;
  if (payload.size() > mWidth - 16) {
    host::Printf("CommUDP: Oversized packet send (%d bytes)\n", static_cast<int>(payload.size()));
    return kLinkTooLong;
  }
  mOutput.push_back({NetTick(), mNextSequence++, mExpected - 1, host::Bytes(payload.begin(), payload.end())});
  // With few packets waiting, the new one is sent at once. Behind a longer queue it waits for the
  // event pass, where Upkeep sends what the window allows.
  if (mOutput.size() < kQuickSend) {
    mLock.Enter();
    ProcessOutput();
    if (mMissed > 0) {
      // While this thread held the lock, an event pass may have given up on all links. Reading
      // until no datagram is left does that work now instead of at the next event.
      while (mShared.ThreadData()) {
      }
      mMissed = 0;
    }
    mLock.Leave();
  }
  // Acknowledgements handled above may have emptied the queue again, and a bare 0 would read as a
  // full queue.
  return std::max(static_cast<int>(mOutput.size()), 1);
}

int UdpLink::Take(host::ByteSpan buffer, uint32_t* tick, bool remove) {
  if (mInput.empty()) return kLinkNothing;
  const Record& record = mInput.front();
  // A buffer that is too small gets the beginning of the packet, yet the result is the full
  // length. With Recv the rest is then gone, so callers should compare the result with their
  // buffer size.
  std::copy_n(record.payload.begin(), std::min(buffer.size(), record.payload.size()), buffer.begin());
  if (tick) *tick = record.tick;
  const int size = static_cast<int>(record.payload.size());
  if (remove) mInput.pop_front();
  return size;
}

void UdpLink::Write(uint32_t sequenceWord, uint32_t acknowledgement, host::ByteView payload) {
  if (!mSocket) return;
  host::ByteWriter datagram;
  datagram.U32(sequenceWord).U32(acknowledgement).Append(payload);
  mShared.sockets.Sendto(*mSocket, datagram.View(), &mPeer);
  // Every datagram counts here, control ones included, so this time also paces connection
  // requests, pokes and keep-alives.
  mLastSend = NetTick();
  mReceivedBytes = 0;
  bytesSent += static_cast<uint32_t>(datagram.View().size());
  ++packetsSent;
}

void UdpLink::SendConnectRequest() {
  while (mIdent == 0) mIdent = mHandle ^ NetTick();
  SendControl(kConnectRequest, mIdent);
}

void UdpLink::Close() {
  if (mState != kOpen) return;
  SendControl(kDisconnect, mIdent);
  mIdent = 0;
  mState = kClosed;
}

void UdpLink::Setup(uint32_t code, uint32_t acknowledgement, size_t payloadSize, const Sockaddr& /*source*/) {
  // Control datagrams of the set-up carry the connection's identifier in place of an
  // acknowledgement; one left over from another connection does not match and is dropped.
  if (payloadSize != 0 || acknowledgement != mIdent) return;
  mLastReceive = NetTick() - 1000;
  if (code == kConnectRequest) {
    // Answered again for a link that is already open: if the acceptance was lost, the peer repeats
    // its request and needs another one.
    SendControl(kConnectAccepted, mIdent);
  } else if (code == kConnectAccepted && mState == kConnecting) {
    mState = kOpen;
  } else if (code == kDisconnect && mState == kOpen) {
    mState = kClosed;
  }
}

void UdpLink::ProcessFlow(uint32_t acknowledgement, bool resend) {
  // The send position moves along when it stood at the oldest: after a resend it may lie behind packets that the
  // peer has since acknowledged.
  while (!mOutput.empty() && static_cast<int32_t>(mOutput.front().sequence - (acknowledgement - resend)) <= 0) {
    mOutput.pop_front();
    if (mSendPosition > 0) --mSendPosition;
  }
  if (resend) {
    // Goes back to the oldest packet left, so everything from the missing one on is sent again as
    // far as the window allows.
    mSendPosition = 0;
    ProcessOutput();
  }
}

bool UdpLink::ProcessInput(uint32_t sequence, host::ByteView payload, uint32_t arrival) {
  // The packet is dropped without moving mExpected, so it stays unacknowledged and the peer will
  // send it again.
  if (mInput.size() >= mInputCapacity) {
    host::Print("CommUDP: Input buffer overflow\n");
    return true;
  }
  const int32_t ahead = static_cast<int32_t>(sequence - mExpected);
  // A packet that has already been taken, as redundant copies often are, is skipped without ending
  // the datagram, since newer packets may follow it.
  if (ahead < 0) return true;
  if (ahead > 0) {
    SendControl(kResendRequest, mExpected);
    return false;
  }
  // A keep-alive carries the sender's next sequence and no data. It must not advance mExpected,
  // but if packets were lost before it, it is ahead and has already caused a resend request above.
  if (payload.empty()) return true;
  mInput.push_back({arrival, sequence, 0, host::Bytes(payload.begin(), payload.end())});
  ++mExpected;
  mFlags |= kLinkData;
  mReceivedBytes += static_cast<int>(payload.size());
  if (receiveHook) receiveHook(*this, payload, arrival);
  return true;
}

void UdpLink::ProcessOutput() {
  int unacknowledged = 0;
  for (size_t i = 0; i < mSendPosition; ++i) unacknowledged += static_cast<int>(mOutput[i].payload.size());
  // The window counts payload bytes sent but not acknowledged: with 2000 outstanding, 48 are left.
  // When nothing has been sent for more than 250 ticks, at least 256 are allowed, so a full window
  // cannot stall the link for good.
  int window = kWindow - unacknowledged;
  if (window<kMinimumWindow&& static_cast<int32_t>(NetTick() - mLastSend)> 250) window = kMinimumWindow;
  while (window > 0 && mSendPosition < mOutput.size()) {
    int budget = std::min<int>(window, kMaxPayload);
    const size_t first = mSendPosition;
    size_t taken = 0;
    while (first + taken < mOutput.size() && taken < kMaxCombined) {
      const Record& record = mOutput[first + taken];
      const int cost = static_cast<int>(record.payload.size()) + 1;
      // A packet carried behind the first has its length in one byte, so a longer one goes in a datagram of its own.
      if (taken > 0 && (budget - cost < 1 || record.payload.size() > 255)) break;
      budget -= cost;
      ++taken;
      if (record.payload.size() > kLongPacket) break;
    }
    const Record& newest = mOutput[first + taken - 1];
    // The newest packet comes first and needs no length; the older ones follow, newer before
    // older, each with its length byte after it. Packets 101 of 3 bytes and 102 of 5 bytes make
    // the word 0x10000066 and 5 + 3 + 1 = 9 bytes.
    uint32_t sequenceWord = newest.sequence;
    host::Bytes payload = newest.payload;
    // Every packet carried behind the first, new or riding along again, goes past the send hook.
    const auto append = [&](const Record& record) {
      payload.insert(payload.end(), record.payload.begin(), record.payload.end());
      payload.push_back(static_cast<uint8_t>(record.payload.size()));
      sequenceWord += kExtraUnit;
      if (sendHook) sendHook(*this, record.payload);
    };
    for (size_t i = taken - 1; i-- > 0;) append(mOutput[first + i]);
    // Older packets that are still unacknowledged ride along, while the datagram stays small.
    size_t oldest = first;
    while (oldest > 0) {
      const Record& record = mOutput[oldest - 1];
      // The whole word is compared, so the limit bounds the count in the top bits. At the start
      // value 0x20000000, words 0x00000065 and 0x10000065 still take another packet and 0x20000065
      // does not: two ride along. A count of 15 fills the four bits.
      if (sequenceWord > mShared.redundancyLimit || (sequenceWord >> 28) == 15 ||
          payload.size() + record.payload.size() + 1 > kRedundantBytes) {
        break;
      }
      append(record);
      --oldest;
    }
    uint32_t& limit = mShared.redundancyLimit;
    // When all unacknowledged packets fitted, the limit starts over. Otherwise it doubles, from 2
    // packets to 4, to 8 and then to 15, so that copies increase while acknowledgements are slow
    // to come.
    if (oldest == 0) {
      limit = kRedundancyStart;
    } else {
      limit = limit < 0x8000'0000 ? limit * 2 : 0xF000'0000;
    }
    mLastAckSent = mExpected - 1;
    Write(sequenceWord, mLastAckSent, payload);
    mSendPosition = first + taken;
    window -= static_cast<int>(payload.size());
  }
}

void UdpLink::ProcessAlive() {
  if (mOutput.empty() || mSendPosition < mOutput.size()) {
    // Only a datagram with data counts as the acknowledgement sent, so a keep-alive goes again on the next pass while
    // one is owed.
    Write(mNextSequence, mExpected - 1, {});
    return;
  }
  // Everything has been sent but not all acknowledged, so the last packet goes once more, with
  // older ones riding along where they fit. It carries the acknowledgement too, which makes a
  // separate keep-alive needless.
  --mSendPosition;
  ProcessOutput();
}

void UdpLink::Upkeep(uint32_t now) {
  if (mState == kConnecting && static_cast<int32_t>(now - mLastSend) > 1000) SendConnectRequest();
  if (mState == kOpen) {
    if (mSendPosition < mOutput.size()) ProcessOutput();
    // Silence counts only while this side has itself sent lately. After a long pause in the event
    // passes, a keep-alive goes out first and the peer gets a chance to answer.
    if (static_cast<int32_t>(now - mLastReceive) > 120000 && static_cast<int32_t>(now - mLastSend) < 2000) {
      host::Print("CommUDP: closing connection due to timeout\n");
      host::Printf("CommUDP: tick=%d, rtick=%d, stick=%d\n", now, mLastReceive, mLastSend);
      Close();
    }
  }
  if (mState == kListening && mPeer.family == kFamilyInet && static_cast<int32_t>(now - mLastSend) > 1000) {
    SendControl(kPoke, 0);
  }
  // The periodic event is raised only when nothing else is pending, at most once in 250 ticks.
  if (mFlags == 0 && static_cast<int32_t>(now - mLastPeriodic) > 250) {
    mFlags |= kLinkTick;
    mLastPeriodic = now;
  }
  // The callback may call Send, which can run another pass and come back here; the nesting count
  // keeps it from being entered again.
  if (mNesting == 0 && mFlags != 0) {
    // Cleared once the callback has returned, with whatever it raised meanwhile.
    if (mCallback) {
      ++mNesting;
      // Called through a copy, because the callback may set another one while it runs.
      const Callback callback = mCallback;
      callback(*this, mFlags);
      --mNesting;
    } else if (mState == kOpen) {
      host::Print("CommUDP: No upper layer callback\n");
    }
    mFlags = 0;
  }
  if (mState == kOpen && mSendPosition == mOutput.size()) {
    const int32_t since = static_cast<int32_t>(now - mLastSend);
    // An acknowledgement is owed for data received since the last data datagram, or the peer still
    // owes one for ours. Either shortens the wait from 2500 ticks to 100; more than 2047 bytes
    // received end it at once, before the peer's window of 2048 is used up.
    const bool owed = mLastAckSent != mExpected - 1 || !mOutput.empty();
    if ((since > 100 && owed) || since > 2500 || mReceivedBytes > 2047) {
      ProcessAlive();
      mReceivedBytes = 0;
    }
  }
}

// ---- The event pass

bool UdpLinks::Shared(const Socket* socket, const UdpLink* except) const {
  return std::ranges::any_of(links, [&](const UdpLink* link) { return link != except && link->mSocket == socket; });
}

void UdpLinks::Event(Socket& /*socket*/) {
  // One pass serves every link; a link whose lock is busy has its event caught up by the holder.
  std::vector<UdpLink*> locked;
  for (UdpLink* link : links) {
    if (link->mLock.Try()) {
      locked.push_back(link);
    } else {
      ++link->mMissed;
    }
  }
  // A pass touches every link, so it runs only when all the locks are held. If one is busy, the
  // others are released and their events wait as well.
  if (locked.size() == links.size()) {
    while (ThreadData()) {
    }
    for (UdpLink* link : locked) link->mMissed = 0;
  }
  for (UdpLink* link : locked) link->mLock.Leave();
}

bool UdpLinks::ThreadData() {
  host::Bytes buffer(kMaxDatagram);
  Sockaddr source;
  int size = 0;
  Socket* from = nullptr;
  const Socket* previous = nullptr;
  for (UdpLink* link : links) {
    // Neighbouring links on the same socket are asked only once.
    if (!link->mSocket || link->mSocket == previous) continue;
    previous = link->mSocket;
    size = sockets.Recvfrom(*link->mSocket, buffer, &source);
    if (size > 0) {
      from = link->mSocket;
      break;
    }
  }
  // Datagrams too short for their two words are dropped.
  const bool got = from && size >= static_cast<int>(kHeaderSize);
  const host::ByteView datagram = host::ByteView(buffer).first(got ? size : 0);
  const uint32_t sequenceWord = got ? host::LoadScalar<uint32_t>(&datagram[0]) : 0;
  const uint32_t acknowledgement = got ? host::LoadScalar<uint32_t>(&datagram[4]) : 0;
  const host::ByteView payload = got ? datagram.subspan(kHeaderSize) : host::ByteView();
  const uint32_t arrival = source.arrival;

  // Callbacks may make or destroy links during the loop, so it walks a copy and looks each link up
  // in the live list before touching it.
  const std::vector<UdpLink*> snapshot(links.begin(), links.end());
  for (UdpLink* link : snapshot) {
    if (std::ranges::find(links, link) == links.end()) continue;  // a callback destroyed it
    if (got && !link->Listening() && link->mSocket == from && SockaddrCompare(source, link->mPeer) == 0) {
      link->bytesReceived += static_cast<uint32_t>(payload.size());
      ++link->packetsReceived;
      if (sequenceWord >= kConnectRequest && sequenceWord <= kDisconnect) {
        link->Setup(sequenceWord, acknowledgement, payload.size(), source);
      } else if (link->mState == kOpen) {
        if (sequenceWord == kResendRequest) {
          link->mLastReceive = arrival;
          link->ProcessFlow(acknowledgement, true);
        } else if (sequenceWord < kExtraUnit + 1) {
          link->mLastReceive = arrival;
          link->ProcessFlow(acknowledgement, false);
          link->ProcessInput(sequenceWord, payload, arrival);
        } else {
          // Split from the end: the last byte is the length of the oldest packet carried.
          const uint32_t extra = sequenceWord >> 28, newest = sequenceWord & kSequenceMask;
          std::vector<host::ByteView> packets(extra + 1);
          host::ByteView rest = payload;
          bool valid = true;
          // With a count of 1, the last byte gives the length of packets[0], the bytes before it
          // are its data, and what is left is the newest packet. A length that does not fit the
          // bytes left or the link's packet size discards the whole datagram before any part is
          // delivered.
          for (uint32_t i = extra; i >= 1 && valid; --i) {
            const size_t length = rest.empty() ? 0 : rest.back();
            valid = !rest.empty() && rest.size() >= length + 1 && length <= link->mWidth - 16;
            if (!valid) break;
            packets[extra - i] = rest.subspan(rest.size() - 1 - length, length);
            rest = rest.first(rest.size() - 1 - length);
          }
          if (valid && rest.size() <= link->mWidth - 16) {
            packets[extra] = rest;
            // packets[0] is the oldest (newest - extra).
            for (uint32_t i = 0; i <= extra; ++i) {
              link->mLastReceive = arrival;
              link->ProcessFlow(acknowledgement, false);
              if (!link->ProcessInput(newest - extra + i, packets[i], arrival)) break;
            }
          }
        }
      }
    }
    // Runs for every link, with or without a datagram, so the last pass of an event, which reads
    // nothing, still does the timed work.
    link->Upkeep(NetTick());
  }
  if (got && sequenceWord == kPoke && source.family == kFamilyInet) {
    for (UdpLink* link : links) {
      // The poke shows the port from which the listener really sends. A connecting link with the
      // same peer address takes it over and sends its next requests there.
      if (link->mSocket == from && link->mState == kConnecting && link->mPeer.address == source.address) {
        link->mPeer = source;
        link->mPeer.arrival = 0;
        break;
      }
    }
  }
  // An identifier of 0 is refused because it stands for no connection. The first listener on the
  // socket takes the request, adopts identifier and source, and Setup then finds them matching and
  // sends the acceptance.
  if (got && sequenceWord == kConnectRequest && payload.empty() && acknowledgement != 0) {
    for (UdpLink* link : links) {
      if (link->mSocket == from && link->mState == kListening) {
        link->mPeer = source;
        link->mPeer.arrival = 0;
        link->mIdent = acknowledgement;
        link->mState = kOpen;
        link->Setup(kConnectRequest, acknowledgement, 0, source);
        break;
      }
    }
  }
  return from != nullptr;
}

// ---- Making links

LinkFactory::LinkFactory(SocketLayer& sockets) : mSockets(sockets), mUdp(std::make_unique<UdpLinks>(sockets)) {}

// The links go while the shared UdpLinks still exists, since each link's destructor removes itself
// from that list.
LinkFactory::~LinkFactory() { mLinks.Clear(); }

uint32_t LinkFactory::MakeUdp(int maximumPacket, int inputPackets, int outputPackets) {
  constexpr size_t kRecordSize = 508;
  // The handle is reserved before the link is built, because the link needs it from the start to
  // derive its connection identifier. Without a handle no link is made and the result is 0.
  const uint32_t handle = mLinks.Add(nullptr, kRecordSize);
  if (handle)
    mLinks.Replace(handle, std::make_unique<UdpLink>(*mUdp, handle, maximumPacket, inputPackets, outputPackets));
  return handle;
}

}  // namespace kelonet
