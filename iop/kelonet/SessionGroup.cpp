// Group 'sess': one TCP connection to a lobby server a session, which moves whole messages between it and the
// client, with a marker message when the connection is made and one when it is lost.

#include "host/base/ByteWriter.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

constexpr uint32_t kReconnectTime = 30000;

uint32_t BigWord(host::ByteView bytes, size_t offset) {
  return host::LoadScalar<uint32_t>(&bytes[offset], std::endian::big);
}

class Session {
 public:
  Session(SocketLayer& sockets, host::ByteSpan record, uint32_t bufferSize)
      : mSockets(sockets), mRecord(record), mBuffer(record.subspan(kSessionRecordHead + kSessionBuffer, bufferSize)) {}
  ~Session() { CloseSocket(); }

  int Connect(const Sockaddr& server) {
    if (mSocket) return -1;
    mParsed = mFill = 0;
    mMarkerOwed = false;
    mServer = server;
    mState = kSessionConnecting;
    mConnectTime = NetTick();
    Update();
    return 0;
  }
  void Disconnect() {
    CloseSocket();
    mPending = {};
  }
  int Send(host::ByteView message);
  int Receive(host::ByteSpan output, uint32_t& length);
  void Update();
  /// Brings the record's words up to date for 'stat'.
  host::ByteView Status();

 private:
  void CloseSocket() {
    if (!mSocket) return;
    mSockets.Close(mSocket);
    mSocket = nullptr;
  }
  /// Behind the complete messages, dropping what follows them.
  void WriteMarker(uint32_t value) {
    host::ByteWriter(mBuffer.subspan(mParsed, kMessageHeaderSize), std::endian::big)
        .U32(kMarkerKind)
        .U32(value)
        .U32(kMessageHeaderSize);
    mParsed += kMessageHeaderSize;
    mFill = mParsed;
  }
  /// A buffer that complete messages fill to its end takes the disconnected marker once the client has made room.
  void WriteOwedMarker() {
    if (!mMarkerOwed || mParsed + kMessageHeaderSize > mBuffer.size()) return;
    WriteMarker(kDisconnectedValue);
    mMarkerOwed = false;
  }
  /// The one message that waits, replacing an older one; `started` when it is the rest of one sent in part.
  void Keep(host::ByteView message, bool started = false) {
    mPending = host::IopBuffer(message.size());
    if (mPending) std::ranges::copy(message, mPending.Span().begin());
    mPendingLength = mPending ? static_cast<uint32_t>(message.size()) : 0;
    mPendingStarted = started;
  }
  void ProcessOutput();
  void ProcessInput();

  SocketLayer& mSockets;
  host::ByteSpan mRecord;
  host::ByteSpan mBuffer;
  Socket* mSocket = nullptr;
  NetCrit mLock;
  Sockaddr mServer, mLocal;
  uint32_t mState = kSessionIdle;
  uint32_t mConnectTime = 0;
  uint32_t mServerTime = 0;
  uint32_t mPingTick = 0;
  host::IopBuffer mPending;
  uint32_t mPendingLength = 0;
  bool mPendingStarted = false;
  uint32_t mParsed = 0, mFill = 0;
  bool mMarkerOwed = false;
  uint32_t mLastLength = 0;
};

void Session::Update() {
  if (!mLock.Try()) return;
  if (mState == kSessionConnected && !mSocket) {
    // Incomplete bytes are dropped.
    mFill = mParsed;
    mMarkerOwed = true;
    mState = kSessionLost;
    // The rest of a message begun on the lost connection means nothing on a new one.
    if (mPendingStarted) mPending = {};
  }
  WriteOwedMarker();
  if (mState == kSessionLost && mPending) {
    mState = kSessionConnecting;
    mConnectTime = NetTick();
  }
  if (mState == kSessionConnecting) {
    if (static_cast<int32_t>(NetTick() - mConnectTime) >= 0) {
      CloseSocket();
      mSocket = mSockets.Open(SocketType::Stream);
      if (mSocket) mSockets.Connect(*mSocket, mServer);
      mConnectTime = NetTick() + kReconnectTime;
    }
    Sockaddr peer;
    if (mSocket && mSockets.Info(*mSocket, kInfoPeer, &peer) == 0) {
      mSockets.Info(*mSocket, kInfoBind, &mLocal);
      mState = kSessionConnected;
      mParsed = mFill = 0;
      mMarkerOwed = false;
      WriteMarker(kConnectedValue);
    }
  }
  if (mState == kSessionConnected && mSocket) {
    ProcessOutput();
    if (mSocket) ProcessInput();
  }
  mLock.Leave();
}

void Session::ProcessOutput() {
  if (!mPending) return;
  const int result = mSockets.Sendto(*mSocket, mPending.Span().first(mPendingLength), nullptr);
  if (result < 0 && result != -2 && result != -3) return CloseSocket();
  if (result <= 0) return;
  if (static_cast<uint32_t>(result) >= mPendingLength) {
    mPending = {};
    mPendingLength = 0;
    return;
  }
  // What the stream did not take goes next time.
  const host::ByteSpan bytes = mPending.Span();
  std::copy(bytes.begin() + result, bytes.begin() + mPendingLength, bytes.begin());
  mPendingLength -= result;
  mPendingStarted = true;
}

void Session::ProcessInput() {
  const auto size = static_cast<uint32_t>(mBuffer.size());
  if (mFill < size) {
    const int result = mSockets.Recvfrom(*mSocket, mBuffer.subspan(mFill, size - mFill), nullptr);
    if (result < 0 && result != -3) return CloseSocket();
    if (result > 0) mFill += result;
  }
  while (mFill - mParsed >= kMessageHeaderSize) {
    const uint32_t length = BigWord(mBuffer, mParsed + 8);
    mLastLength = length;
    // A message that could never fit in the buffer would fill it and stall the session for good.
    if (length < kMessageHeaderSize || length > kMaxMessageSize || length > size) {
      mFill = mParsed;
      return CloseSocket();
    }
    if (mFill - mParsed < length) return;
    if (BigWord(mBuffer, mParsed) == kPingKind) {
      mServerTime = BigWord(mBuffer, mParsed + 4);
      mPingTick = NetTick();
    }
    mParsed += length;
  }
}

int Session::Send(host::ByteView message) {
  if (message.empty()) return 0;
  if (mPending) Update();
  if (mState != kSessionConnected) {
    Keep(message);  // only the newest waits
    return -1;
  }
  // The rest of a message that the stream took in part must go before anything else, or the server would read the
  // new message's bytes as the rest of the old one.
  if (mPending && mPendingStarted) return -2;
  host::Bytes copy(message.begin(), message.end());
  if (copy.size() >= kMessageHeaderSize && BigWord(copy, 0) == kPingKind) {
    host::StoreScalar(&copy[4], mServerTime + (NetTick() - mPingTick), std::endian::big);
  }
  const int sent = mPending || !mSocket ? 0 : mSockets.Sendto(*mSocket, copy, nullptr);
  if (sent > 0) {
    if (static_cast<size_t>(sent) < copy.size()) Keep(host::ByteView(copy).subspan(sent), true);
    return 0;
  }
  Keep(copy);  // in place of a whole message that waits
  return static_cast<int>(copy.size());
}

int Session::Receive(host::ByteSpan output, uint32_t& length) {
  if (mParsed == 0) Update();
  if (mParsed == 0) return -1;
  const uint32_t size = BigWord(mBuffer, 8);
  if (size > output.size()) return -2;
  std::copy_n(mBuffer.begin(), size, output.begin());
  std::copy(mBuffer.begin() + size, mBuffer.begin() + mFill, mBuffer.begin());
  mParsed -= size;
  mFill -= size;
  length = size;
  WriteOwedMarker();
  return static_cast<int>(size);
}

host::ByteView Session::Status() {
  host::ByteSpan status = mRecord.subspan(kSessionRecordHead);
  mServer.ToBytes(status.subspan(kSessionServer, kSockaddrSize));
  mLocal.ToBytes(status.subspan(kSessionLocal, kSockaddrSize));
  host::ByteWriter words(status.subspan(kSessionState));
  words.U32(mState).U32(mConnectTime).U32(mServerTime).U32(mPingTick).U32(mPendingLength);
  words.U32(mPending.Start().value).U32(mParsed).U32(mFill).U32(mLastLength);
  words.U32(static_cast<uint32_t>(mBuffer.size()));
  return status.first(kSessionBuffer + mBuffer.size());
}

class SessionGroup : public Group {
 public:
  uint32_t Code() const override { return kSession; }

  void Register(Services& services) override {
    mServices = &services;
    Rpc& rpc = services.rpc;
    AddMember(rpc, kSession, kCreate, this, &SessionGroup::Create);
    AddMember(rpc, kSession, kDestroy, this, &SessionGroup::Destroy);
    AddMember(rpc, kSession, kStatus, this, &SessionGroup::Status);
    AddMember(rpc, kSession, kConnect, this, &SessionGroup::Connect);
    AddMember(rpc, kSession, kSessionDisconnect, this, &SessionGroup::Disconnect);
    AddMember(rpc, kSession, kSend, this, &SessionGroup::Send);
    AddMember(rpc, kSession, kReceive, this, &SessionGroup::Receive);
  }

 private:
  int32_t Create(uint32_t, uint32_t size, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    // A size that memory cannot hold fails the allocation, and so the call.
    const uint32_t bufferSize = std::max<uint32_t>(size, kMinSessionBuffer);
    const uint32_t handle = mSessions.Add(nullptr, kSessionRecordHead + kSessionBuffer + size_t{bufferSize});
    if (!handle) return 0;
    auto session = std::make_unique<Session>(mServices->sockets, mSessions.Record(handle), bufferSize);
    Session* raw = session.get();
    mSessions.Replace(handle, std::move(session));
    mServices->rpc.RegisterIdle([raw] { raw->Update(); }, raw);
    return static_cast<int32_t>(handle);
  }

  int32_t Destroy(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    Session* session = mSessions.Find(handle);
    if (!session) return -1;
    mServices->rpc.UnregisterIdle(session);
    mSessions.Remove(handle);
    return 0;
  }

  int32_t Connect(uint32_t handle, uint32_t, uint32_t address, uint32_t, host::ByteSpan, uint32_t&) {
    Session* session = mSessions.Find(handle);
    const auto bytes = BlockAt(address, kSockaddrSize);
    if (!session || !bytes) return -1;
    return session->Connect(Sockaddr::FromBytes(*bytes));
  }

  int32_t Disconnect(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    Session* session = mSessions.Find(handle);
    if (!session) return -1;
    session->Disconnect();
    return 0;
  }

  int32_t Status(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan output, uint32_t& length) {
    Session* session = mSessions.Find(handle);
    if (!session) return -1;
    const host::ByteView status = session->Status();
    length = static_cast<uint32_t>(std::min(output.size(), status.size()));
    std::copy_n(status.begin(), length, output.begin());
    return 0;
  }

  int32_t Send(uint32_t handle, uint32_t, uint32_t message, uint32_t size, host::ByteSpan, uint32_t&) {
    Session* session = mSessions.Find(handle);
    if (!session) return -1;
    if (static_cast<int32_t>(size) <= 0) return 0;
    const auto bytes = BlockAt(message, size);
    return bytes ? session->Send(*bytes) : -1;
  }

  int32_t Receive(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan output, uint32_t& length) {
    Session* session = mSessions.Find(handle);
    return session ? session->Receive(output, length) : -1;
  }

  Services* mServices = nullptr;
  Instances<Session> mSessions;
};

}  // namespace

std::unique_ptr<Group> MakeSessionGroup() { return std::make_unique<SessionGroup>(); }

}  // namespace kelonet
