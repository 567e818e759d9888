// The TCP link: packets framed by a 16-bit length on one TCP connection, which orders and acknowledges them itself,
// and a keep-alive of an empty packet.

#include "host/base/ByteWriter.h"
#include "iop/kelonet/Links.h"

namespace kelonet {
namespace {

constexpr size_t kLengthSize = 2;
constexpr uint32_t kEventPeriod = 100;
constexpr int32_t kKeepAliveTime = 50;
constexpr int kBacklog = 5;

struct Packet {
  uint32_t tick = 0;
  host::Bytes payload;
};

class TcpLink : public CommLink {
 public:
  TcpLink(SocketLayer& sockets, int maximumPacket, int inputPackets, int outputPackets)
      : mSockets(sockets),
        mMaximum(static_cast<size_t>(std::clamp(maximumPacket, 0, 0x7FFF))),
        mInputCapacity(std::max(inputPackets, 0)),
        mOutputCapacity(std::max(outputPackets, 0)) {
    typeName = "TCP";
  }
  ~TcpLink() override { CloseSocket(); }

  int Resolve(std::string_view text, std::string& result) override {
    // "internet" and every beginning of it, the empty text too, leave the result as it was.
    if (std::string_view("internet").starts_with(text)) return 0;
    return CommLink::Resolve(text, result);
  }

  int Listen(std::string_view text) override {
    if (mState != kIdle || mSocket) return kLinkWrongState;
    // Without a port that can be read the socket is bound to any port.
    const auto address = ParseLinkAddress(text);
    const uint16_t port = address ? address->port : 0;
    Reset();
    mSocket = mSockets.Open(SocketType::Stream);
    if (!mSocket) return kLinkNoSocket;
    if (mSockets.Bind(*mSocket, Sockaddr::Inet(0, port)) < 0 || mSockets.Listen(*mSocket, kBacklog) < 0) {
      CloseSocket();
      return kLinkBindFailed;
    }
    InstallCallback();
    mState = kListening;
    return 0;
  }

  int Connect(std::string_view text) override {
    if (mState != kIdle || mSocket) return kLinkWrongState;
    const auto address = ParseLinkAddress(text);
    if (!address || !address->hasAddress || address->port == 0) return kLinkBadAddress;
    Reset();
    mSocket = mSockets.Open(SocketType::Stream);
    if (!mSocket) return kLinkNoSocket;
    mSockets.Connect(*mSocket, Sockaddr::Inet(address->address, address->port));
    InstallCallback();
    mState = kConnecting;
    return 0;
  }

  int Unlisten() override { return Unconnect(); }
  int Unconnect() override {
    CloseSocket();
    mState = kIdle;
    return 0;
  }

  int SetCallback(Callback callback) override {
    mCallback = std::move(callback);
    mFlags |= kLinkCallbackSet;
    return 0;
  }

  int Status() override { return StatusOf(mState); }

  int Send(host::ByteView payload) override {
    if (mState != kOpen) return kLinkWrongState;
    if (mOutput.size() >= mOutputCapacity) return 0;
    if (payload.empty()) return static_cast<int>(mOutput.size()) + 1;
    if (payload.size() > mMaximum + 2) return kLinkTooLong;
    mOutput.push_back({NetTick(), host::Bytes(payload.begin(), payload.end())});
    Event();
    return std::max(static_cast<int>(mOutput.size()), 1);
  }

  int Peek(host::ByteSpan buffer, uint32_t* tick) override { return Take(buffer, tick, false); }
  int Recv(host::ByteSpan buffer, uint32_t* tick) override { return Take(buffer, tick, true); }
  int Queued() const override { return static_cast<int>(mOutput.size()); }

 private:
  void Reset() {
    mInput.clear();
    mOutput.clear();
    mSending = -1;
    mReceived = 0;
    mPartFill = 0;
    mLastSend = NetTick() - 5000;
  }

  void InstallCallback() {
    mSockets.SetCallback(*mSocket, kCallOnReceive, kEventPeriod, [this](Socket&) { Event(); });
    mSockets.Recvfrom(*mSocket, {}, nullptr);  // sets the receive thread going
  }

  void CloseSocket() {
    if (mSocket) mSockets.Close(mSocket);
    mSocket = nullptr;
  }

  int Take(host::ByteSpan buffer, uint32_t* tick, bool remove) {
    if (mInput.empty()) return kLinkNothing;
    const Packet& packet = mInput.front();
    std::copy_n(packet.payload.begin(), std::min(buffer.size(), packet.payload.size()), buffer.begin());
    if (tick) *tick = packet.tick;
    const int size = static_cast<int>(packet.payload.size());
    if (remove) mInput.pop_front();
    return size;
  }

  /// Reads until a part is complete; false when nothing more is waiting or the stream failed.
  bool ReadInto(host::ByteSpan part) {
    while (mPartFill < part.size()) {
      const int result = mSockets.Recvfrom(*mSocket, part.subspan(mPartFill), nullptr);
      if (result == 0) return false;
      if (result < 0) {
        // The far end has finished: the link is closed, and its socket waits for the unconnect or the destroy.
        if (result == -2) mState = kClosed;
        return false;
      }
      if (mReceived == 0 && mPartFill == 0) mPacketTick = NetTick();
      mLastReceive = NetTick();
      mPartFill += result;
    }
    return true;
  }

  void Receive() {
    while (mSocket && mInput.size() < mInputCapacity) {
      if (mReceived == 0) {
        if (!ReadInto(mLengthBytes)) return;
        const uint16_t length = host::LoadScalar<uint16_t>(mLengthBytes.data());
        mPartFill = 0;
        if (length == 0) continue;  // a keep-alive
        mPayload.assign(length, 0);
        mReceived = length;
      }
      if (!ReadInto(mPayload)) return;
      mPartFill = 0;
      mReceived = 0;
      // A packet longer than a record holds is read past, so that the next one is found, and dropped.
      if (mPayload.size() > mMaximum + 2) continue;
      mInput.push_back({mPacketTick, mPayload});
      if (receiveHook) receiveHook(*this, mPayload, mPacketTick);
      mFlags |= kLinkData;
    }
  }

  void Transmit() {
    for (;;) {
      if (mSending < 0) {
        if (mOutput.empty()) return;
        mSending = 0;
        mFrame.clear();
        host::ByteWriter frame;
        frame.U16(static_cast<uint16_t>(mOutput.front().payload.size())).Append(mOutput.front().payload);
        mFrame = frame.Release();
        if (sendHook) sendHook(*this, mOutput.front().payload);
      }
      const int result = mSockets.Sendto(*mSocket, host::ByteView(mFrame).subspan(mSending), nullptr);
      if (result <= 0) return;
      mLastSend = NetTick();
      mSending += result;
      if (static_cast<size_t>(mSending) < mFrame.size()) continue;
      mOutput.pop_front();
      mSending = -1;
    }
  }

  void Event() {
    if (mNesting > 0) return;
    ++mNesting;
    if (mState == kConnecting && mSocket && mSockets.Info(*mSocket, kInfoPeer, nullptr) == 0) mState = kOpen;
    if (mState == kListening && mSocket) {
      // The socket layer accepts no connection yet, so a listening link stays listening until it does.
      if (Socket* accepted = mSockets.Accept(*mSocket, nullptr)) {
        CloseSocket();
        mSocket = accepted;
        InstallCallback();
        mState = kOpen;
      }
    }
    if (mState == kOpen && mSocket) Receive();
    if (mState == kOpen && mSocket) {
      if (mSending < 0 && mOutput.empty() && static_cast<int32_t>(NetTick() - mLastSend) > kKeepAliveTime) {
        mOutput.push_back({NetTick(), {}});
      }
      Transmit();
    }
    if (mFlags != 0 && mCallback) {
      // Cleared once the callback has returned, with whatever it raised meanwhile.
      const Callback callback = mCallback;
      callback(*this, mFlags);
      mFlags = 0;
    }
    --mNesting;
  }

  SocketLayer& mSockets;
  Socket* mSocket = nullptr;
  LinkState mState = kIdle;
  size_t mMaximum;
  size_t mInputCapacity, mOutputCapacity;
  std::deque<Packet> mInput, mOutput;
  int mSending = -1;
  host::Bytes mFrame;
  std::array<uint8_t, kLengthSize> mLengthBytes{};
  host::Bytes mPayload;
  size_t mPartFill = 0;
  int mReceived = 0;
  uint32_t mPacketTick = 0;
  uint32_t mLastSend = 0, mLastReceive = 0;
  int mNesting = 0;
  uint32_t mFlags = 0;
  Callback mCallback;
};

}  // namespace

uint32_t LinkFactory::MakeTcp(int maximumPacket, int inputPackets, int outputPackets) {
  constexpr size_t kRecordSize = 480;
  return mLinks.Add(std::make_unique<TcpLink>(mSockets, maximumPacket, inputPackets, outputPackets), kRecordSize);
}

}  // namespace kelonet
