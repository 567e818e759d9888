// The network stack's service on the I/O processor: sockets set up by remote call, and their data moved between real
// sockets and the rings that each socket shares with the main processor. The service keeps a copy of every ring in
// its own memory, as the stack does; the main processor writes into the copies by DMA, and the service writes into
// the main processor's rings directly, which is a transfer that arrives at once. Data moves whenever the main
// processor flushes its cache or a transfer into a copy arrives, so no thread is needed.

#include <map>
#include <optional>

#include "host/base/ByteReader.h"
#include "host/kernel/Clock.h"
#include "host/memory/Memory.h"
#include "host/modules/Module.h"
#include "host/modules/netring/NetRingProtocol.h"
#include "host/net/Network.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"

namespace host::netring {
namespace {

using namespace std::chrono_literals;

constexpr int kPriority = 32;
constexpr Time kStartWait = 95s;
constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kIpHeaderSize = 20;

// Takes an index in 32-bit words, not bytes: kBlockValid (15) reads bytes 60 to 63, the end of a
// 64-byte block header. There is no bounds check, so the view must reach past the word.
uint32_t Word(ByteView bytes, size_t word) { return LoadScalar<uint32_t>(bytes.data() + 4 * word); }
void SetWord(ByteSpan bytes, size_t word, uint32_t value) { StoreScalar<uint32_t>(bytes.data() + 4 * word, value); }

net::Ipv4 AddressOf(ByteView record) { return LoadScalar<uint32_t>(record.data() + kAddressWord); }
// Clears all 16 bytes before storing the word at byte 4, since the target is often a reused
// request buffer or a block header with old contents.
void PutAddress(ByteSpan record, net::Ipv4 address) {
  std::fill_n(record.begin(), kAddressSize, 0);
  StoreScalar<uint32_t>(record.data() + kAddressWord, address);
}

/// One direction of a socket: where the main processor keeps it, and the service's copy.
struct Ring {
  // Address of the main processor's own ring header. Attach checks it and eeData once, so the
  // accessors below resolve them without another check.
  EeAddress eeHeader;
  EeAddress eeData;
  Buffer<Processor::Iop> copy;  ///< header and data
  uint32_t size = 0;
  // Taken from the header at attach; ReceiveDatagrams uses it as the largest payload of one
  // datagram.
  uint32_t limit = 0;
  uint32_t blockOffset = 0;  ///< the next block that the service reads or writes
  uint32_t sent = 0;         ///< of a stream batch, what the socket has taken

  // A ring counts as attached once its copy is allocated. Attach relies on this to refuse a second
  // attach, and Pump to leave the connection alone until both directions are there.
  explicit operator bool() const { return static_cast<bool>(copy); }
  ByteSpan Header() { return copy.Span().first(kRingHeaderSize); }
  ByteSpan Data() { return copy.Span().subspan(kRingHeaderSize, size); }
  ByteSpan EeHeader() { return BytesAt(eeHeader, kRingHeaderSize); }
  ByteSpan EeData() { return BytesAt(eeData, size); }
  /// The state word, in both copies.
  void SetState(int32_t state) {
    // Zero means empty and handed back, a positive value is a stream batch's byte count, and a
    // negative value is an error from Fail.
    SetWord(Header(), kRingState, static_cast<uint32_t>(state));
    SetWord(EeHeader(), kRingState, static_cast<uint32_t>(state));
  }
};

struct Connection {
  int32_t type = kDatagram;
  net::Endpoint remote;
  uint16_t localPort = 0;
  int socket = 0;  ///< of host::net; for a listener, the listening one
  int stream = 0;  ///< a listener's accepted connection
  // Set by Open. Pump passes over a connection until then, even if its rings are already attached.
  bool opened = false;
  // Set by Fail and not cleared again, so Pump moves no more data for this connection; it stays in
  // the map until Close.
  bool failed = false;
  Ring receive;
  Ring send;

  // For a listener this is 0 until Pump has accepted a peer, so callers that may run earlier must
  // allow for 0.
  int DataSocket() const { return type == kListener ? stream : socket; }
  bool Datagrams() const { return type == kDatagram || type == kEcho; }
};

class NetRingService : public Module {
 public:
  Residency Start(std::span<const std::string> /*arguments*/) override {
    mFlushWatch = WatchDataCacheFlush([this] { Pump(); });
    mServer.emplace(kService, "network stack", kPriority, kBufferSize,
                    [this](uint32_t function, ByteSpan buffer, size_t size) { return Serve(function, buffer, size); });
    return Residency::Resident;
  }

  // The flush watch goes first, because its callback uses this object and would walk connections
  // that are being torn down.
  ~NetRingService() override {
    UnwatchDataCacheFlush(mFlushWatch);
    for (auto& [id, connection] : mConnections) Forget(connection);
  }

 private:
  ByteView Serve(uint32_t function, ByteSpan buffer, size_t size) {
    // The reader ends at the bytes the caller sent, so leftovers from an earlier call in the
    // buffer are not read as arguments. Requests and replies share this buffer, so each case must
    // read its arguments before it writes over them.
    ByteReader request(buffer.first(std::min(size, buffer.size())));
    // Puts the result in word 0 and returns the whole buffer; other reply fields start at byte 4
    // and are filled in separately.
    const auto reply = [&](int32_t result) {
      StoreScalar<int32_t>(buffer.data(), result);
      return ByteView(buffer);
    };
    switch (function) {
      case kName2Address: {
        request.Skip(4);
        const int timeout = request.I32();
        const int retries = request.I32();
        // Copied into a string because the reply's address is later written over the same bytes.
        const std::string name(request.FixedText(request.Remaining()));
        net::Ipv4 address = net::kAnyAddress;
        int result = 0;
        if (!name.empty()) {
          result = net::kTimedOut;
          // Only a time-out is tried again; any other result ends the loop. With retries = 2 there
          // are at most three look-ups, and a negative count still gives one.
          for (int attempt = 0; attempt <= std::max(retries, 0) && result == net::kTimedOut; ++attempt) {
            result = net::LookUp(name, address, std::chrono::milliseconds(std::max(timeout, 1)));
          }
        }
        // The record starts after the result, so the IPv4 word lands at byte 8 of the reply. A
        // failed look-up gives a zero address, and an empty name gives kAnyAddress with result 0.
        PutAddress(buffer.subspan(4), result < 0 ? 0 : address);
        return reply(result < 0 ? kFailure : 0);
      }
      case kCreate:
        return reply(Create(request));
      case kOpen: {
        // The id is read in its own statement because C++ does not fix the order in which function
        // arguments are evaluated; two reads inside the call could swap id and wait.
        const int32_t id = request.I32();
        return reply(Open(id, request.I32()));
      }
      case kControl: {
        const int32_t id = request.I32(), code = request.I32();
        return reply(Control(id, code, buffer));
      }
      case kInterfaceList: {
        const std::vector<int> ids = net::Interfaces();
        // Leaves room for the count word: a 2048-byte buffer holds at most (2048 - 4) / 4 = 511
        // ids.
        const size_t count = std::min(ids.size(), (buffer.size() - 4) / 4);
        for (size_t i = 0; i < count; ++i) SetWord(buffer, i + 1, static_cast<uint32_t>(ids[i]));
        return reply(static_cast<int32_t>(count));
      }
      case kInterfaceControl: {
        const int32_t id = request.I32(), code = request.I32();
        return reply(InterfaceControl(id, code, buffer.subspan(4)));
      }
      case kRegisterHandler:
      case kUnregisterHandler:
        return reply(0);
      case kWaitStarted:
        return reply(WaitStarted());
      case kAttachReceive:
      case kAttachSend:
        if (size < kAttachSize) return reply(kInvalid);
        return reply(Attach(function == kAttachReceive, buffer.first(kAttachSize)));
      case kClose:
        return reply(Close(request.I32()));
      case kNotify:
        Pump();
        return reply(0);
      case kSendWait: {
        const int32_t id = request.I32(), waitMs = request.I32();
        const auto count = static_cast<size_t>(std::max(request.I32(), 0));
        // This view points into the shared buffer, so the flags may be stored in word 1 only after
        // SendWait has returned. The bytes follow three argument words, so a full call takes 12 +
        // 2032 = 2044 of the 2048 bytes.
        const ByteView data = request.Take(std::min({count, kWaitCallData, request.Remaining()}));
        uint32_t flags = 0;
        const int32_t result = SendWait(id, waitMs, data, flags);
        SetWord(buffer, 1, flags);
        return reply(result);
      }
      case kReceiveWait: {
        const int32_t id = request.I32(), waitMs = request.I32();
        const auto count = static_cast<size_t>(std::max(request.I32(), 0));
        uint32_t flags = 0;
        // Received bytes go straight into the reply, after the result and flags, over arguments
        // already read. A full call ends at 8 + 2032 = 2040 bytes.
        const int32_t result = ReceiveWait(id, waitMs, buffer.subspan(8, std::min(count, kWaitCallData)), flags);
        SetWord(buffer, 1, flags);
        return reply(result);
      }
      default:
        return reply(kInvalid);
    }
  }

  int32_t Create(ByteReader& request) {
    const ByteView record = request.Take(kCreationSize);
    if (record.empty()) return kInvalid;
    Connection connection;
    connection.type = LoadScalar<int32_t>(record.data() + kCreationType);
    const int32_t localPort = LoadScalar<int32_t>(record.data() + kCreationLocalPort);
    // Only Open's stream case uses this endpoint; datagrams and echo requests take their
    // destination from each block header.
    connection.remote = {AddressOf(record.subspan(kCreationAddress)),
                         static_cast<uint16_t>(LoadScalar<int32_t>(record.data() + kCreationRemotePort))};
    net::Kind kind = net::Kind::Stream;
    switch (connection.type) {
      case kDatagram:
        kind = net::Kind::Datagram;
        break;
      case kStream:
      case kListener:
        break;
      case kEcho:
        kind = net::Kind::Echo;
        break;
      default:
        return kInvalid;
    }
    // Streams and echo sockets ignore the requested port and pass 0, as does a negative port. A
    // listener asking for 80 keeps 80.
    connection.localPort =
        connection.type == kStream || connection.type == kEcho || localPort < 0 ? 0 : static_cast<uint16_t>(localPort);
    connection.socket = net::Open(kind, connection.localPort);
    if (connection.socket < 0) return kFailure;
    // Ids start at 1 and count up, so a closed connection's id is not handed out again and a valid
    // id cannot be mistaken for a negative error.
    const int32_t id = ++mLastId;
    mConnections.emplace(id, std::move(connection));
    return id;
  }

  // The pointer stays good while other connections come and go, as std::map does not move its
  // elements, but not once this id is closed. Look it up again after anything that may wait.
  Connection* Find(int32_t id) {
    const auto found = mConnections.find(id);
    return found == mConnections.end() ? nullptr : &found->second;
  }

  int32_t Open(int32_t id, int32_t waitMs) {
    Connection* connection = Find(id);
    if (!connection) return kInvalid;
    switch (connection->type) {
      case kStream: {
        if (net::Connect(connection->socket, connection->remote) < 0) return kFailure;
        // Kept aside because the connection may be erased during the wait, after which the old
        // pointer must not be touched.
        const int socket = connection->socket;
        const int waited = net::Wait(socket, net::Condition::Connected, std::chrono::milliseconds(std::max(waitMs, 0)));
        connection = Find(id);  // closed meanwhile?
        if (!connection) return kFailure;
        if (waited == net::kTimedOut) return kTimedOut;
        // A wait that ended without timing out does not prove success, so the socket's state
        // decides.
        const auto info = net::Info(socket);
        if (!info || !net::IsConnected(info->state)) return kFailure;
        connection->opened = true;
        return 0;
      }
      case kListener:
        if (net::Listen(connection->socket) < 0) return kFailure;
        // Marked opened whatever the wait, so Pump accepts a peer later even when the caller is
        // told kTimedOut.
        connection->opened = true;
        // The passive open completes when a peer connects.
        return waitMs == 0 ? kTimedOut : 0;
      // Datagram and echo sockets have no handshake; opening them just lets Pump serve their
      // rings.
      default:
        connection->opened = true;
        return 0;
    }
  }

  int32_t Control(int32_t id, int32_t code, ByteSpan buffer) {
    Connection* connection = Find(id);
    if (!connection) return kInvalid;
    if (code == kControlStreamOption) return 0;
    if (code != kControlInfo) return kInvalid;
    // For a listener, the accepted connection is asked if there is one, so the record names the
    // peer; otherwise the listening socket itself is asked.
    const auto info = net::Info(connection->DataSocket() ? connection->DataSocket() : connection->socket);
    if (!info) return kFailure;
    // The record follows the result word, so the remote address record begins at byte 4 + 36 = 40
    // of the reply.
    ByteSpan record = buffer.subspan(4, kInfoSize);
    std::fill(record.begin(), record.end(), 0);
    PutAddress(record.subspan(kInfoRemote), info->peer.address);
    return 1;
  }

  // Sends directly on the socket, past the rings. The result may be less than data.size(), and the
  // caller has to send the rest again.
  int32_t SendWait(int32_t id, int32_t waitMs, ByteView data, uint32_t& flags) {
    Connection* connection = Find(id);
    if (!connection || connection->type != kStream) return kInvalid;
    const int socket = connection->socket;
    const int waited = net::Wait(socket, net::Condition::Writable, std::chrono::milliseconds(std::max(waitMs, 0)));
    if (waited == net::kTimedOut) {
      flags |= kFlagTimedOut;
      return 0;
    }
    if (waited < 0) return kFailure;
    const int sent = net::Send(socket, data);
    // The socket can be reported writable and still take nothing; that is answered like a
    // time-out, with a count of 0.
    if (sent == net::kWouldBlock) {
      flags |= kFlagTimedOut;
      return 0;
    }
    return sent < 0 ? kFailure : sent;
  }

  // A result of 0 is explained by the flags: kPeerClosed for an end of stream, kFlagTimedOut when
  // nothing came in time. Other failures give kFailure.
  int32_t ReceiveWait(int32_t id, int32_t waitMs, ByteSpan out, uint32_t& flags) {
    Connection* connection = Find(id);
    if (!connection || connection->type != kStream) return kInvalid;
    const int socket = connection->socket;
    const int waited = net::Wait(socket, net::Condition::Readable, std::chrono::milliseconds(std::max(waitMs, 0)));
    if (waited == net::kTimedOut) {
      flags |= kFlagTimedOut;
      return 0;
    }
    if (waited < 0) return kFailure;
    const int received = net::Receive(socket, out);
    if (received == net::kClosed) {
      flags |= kPeerClosed;
      return 0;
    }
    if (received == net::kWouldBlock) {
      flags |= kFlagTimedOut;
      return 0;
    }
    return received < 0 ? kFailure : received;
  }

  // Cuts the text to leave room for the terminating zero, which the returned length does not
  // count. `out` must not be empty, or size() - 1 would wrap round; InterfaceControl checks that
  // first.
  static int32_t PutText(ByteSpan out, std::string_view text) {
    const size_t length = std::min(text.size(), out.size() - 1);
    std::copy_n(text.begin(), length, out.begin());
    out[length] = 0;
    return static_cast<int32_t>(length);
  }

  // The result is normally the number of bytes put in `out`. The link state is different: it is
  // the result itself, and `out` is left alone.
  static int32_t InterfaceControl(int32_t id, int32_t code, ByteSpan out) {
    const auto status = net::Interface(id);
    if (!status) return kFailure;
    if (out.empty()) return kInvalid;
    const bool ppp = (status->flags & net::kPpp) != 0;
    switch (code) {
      case kInterfaceModules:
        return PutText(out, ppp ? "ppp,pppoe" : "smap");
      case kInterfaceLinkState:
        return status->linkUp ? 1 : 0;
      case kInterfaceChatMessage:
        return PutText(out, ppp ? status->statusText : "");
      case kInterfaceAuthMessage:
        return PutText(out, ppp ? status->authenticationText : "");
      case kInterfaceFlags:
        StoreScalar<uint32_t>(out.data(), status->flags);
        return 4;
      case kInterfaceAddress:
        PutAddress(out, status->address);
        return static_cast<int32_t>(kAddressSize);
      case kInterfaceSecondAddress:
        PutAddress(out, status->broadcast);
        return static_cast<int32_t>(kAddressSize);
      default:
        return kInvalid;
    }
  }

  // Looks at the interfaces every 10 ms for up to kStartWait and returns the first one found
  // started, so the call answers at once if one is already up.
  static int32_t WaitStarted() {
    const Time deadline = Now() + kStartWait;
    while (Now() < deadline) {
      for (const int id : net::Interfaces()) {
        if (const auto status = net::Interface(id); status && status->state == net::InterfaceState::Started) return id;
      }
      Delay(10ms);
    }
    return kTimedOut;
  }

  int32_t Attach(bool receive, ByteSpan area) {
    // This view shares memory with `area`, so the words needed from it are read, and the header
    // copied, before the reply's addresses are written over them.
    const ByteView header = area.first(kRingHeaderSize);
    Connection* connection = Find(static_cast<int32_t>(Word(header, kRingConnection)));
    if (!connection) return kInvalid;
    Ring& ring = receive ? connection->receive : connection->send;
    const uint32_t size = Word(header, kRingSize);
    // Only the fixed 4096-byte ring is accepted, and only once for each direction.
    if (size != kRingDataSize || ring) return kInvalid;
    ring.eeHeader = EeAddress{Word(header, kRingHeaderAddress)};
    ring.eeData = EeAddress{Word(header, kRingEeData)};
    // Both ranges are checked here because later writes to the main processor's ring go through
    // BytesAt. On failure there is no copy yet, so the ring still counts as unattached.
    if (!EeMemory().TryAt(ring.eeHeader, kRingHeaderSize) || !EeMemory().TryAt(ring.eeData, size)) return kInvalid;
    ring.copy = Buffer<Processor::Iop>(kRingAreaSize);
    if (!ring.copy) return kFailure;
    ring.size = size;
    ring.limit = Word(header, kRingLimit);
    std::ranges::copy(header, ring.Header().begin());
    SetWord(ring.Header(), kRingType, static_cast<uint32_t>(connection->type));
    SetWord(area, kRingType, static_cast<uint32_t>(connection->type));
    // The reply gives the main processor the service's addresses to write to: the header copy, and
    // the data 64 bytes after it. The copy's own header keeps the main processor's address.
    SetWord(area, kRingHeaderAddress, ring.copy.Start().value);
    SetWord(area, kRingIopData, (ring.copy.Start() + kRingHeaderSize).value);
    // A datagram ring starts as one free block over the whole data area: 4096 - 64 = 4032 bytes of
    // capacity.
    if (connection->Datagrams()) FormatBlock(ring.Data(), 0, size - kBlockHeaderSize);
    WatchIopArea(ring.copy.Start(), kRingAreaSize, [this] { Pump(); });
    return 0;
  }

  int32_t Close(int32_t id) {
    const auto found = mConnections.find(id);
    if (found == mConnections.end()) return kInvalid;
    // Must come before the erase, which frees the ring copies whose areas are still being watched.
    Forget(found->second);
    mConnections.erase(found);
    return 0;
  }

  static void Forget(Connection& connection) {
    for (Ring* ring : {&connection.receive, &connection.send}) {
      if (*ring) UnwatchIopArea(ring->copy.Start());
    }
    // Zero means that no peer was accepted; only listeners ever have a second socket.
    if (connection.stream) net::Close(connection.stream);
    net::Close(connection.socket);
  }

  // ---- Moving data

  void Pump() {
    // Pump is reached from the flush watch, the watches on the ring copies and kNotify. A nested
    // call returns at once, so the outer one keeps sole use of the ring offsets and the map walk.
    if (mPumping) return;
    mPumping = true;
    for (auto& [id, connection] : mConnections) {
      if (!connection.opened || !connection.receive || !connection.send || connection.failed) continue;
      if (connection.Datagrams()) {
        SendDatagrams(connection);
        ReceiveDatagrams(connection);
      } else {
        // A listener takes a single peer: once `stream` is set there is no further accept, and
        // both rings carry that connection's data.
        if (connection.type == kListener && !connection.stream) {
          const int accepted = net::Accept(connection.socket);
          if (accepted <= 0) continue;
          connection.stream = accepted;
        }
        SendStream(connection);
        ReceiveStream(connection);
      }
    }
    mPumping = false;
  }

  // Stores the negative error as the state of both rings, so the main processor finds it whichever
  // direction it looks at.
  static void Fail(Connection& connection, int32_t error) {
    connection.failed = true;
    connection.receive.SetState(error);
    connection.send.SetState(error);
  }

  static void SendStream(Connection& connection) {
    Ring& ring = connection.send;
    // The state word is the batch's byte count, capped at the ring size so that the spans below
    // stay inside the data area.
    const uint32_t pending = std::min<uint32_t>(Word(ring.Header(), kRingState), ring.size);
    if (static_cast<int32_t>(pending) <= 0) return;
    while (ring.sent < pending) {
      const int taken = net::Send(connection.DataSocket(), ring.Data().subspan(ring.sent, pending - ring.sent));
      // Keeps ring.sent for the next Pump. If the socket takes 2000 of 3000 bytes and then blocks,
      // the state stays 3000 and the next pass sends 1000 bytes from offset 2000.
      if (taken == net::kWouldBlock) return;
      if (taken < 0) return Fail(connection, kFailure);
      ring.sent += static_cast<uint32_t>(taken);
    }
    ring.sent = 0;
    // State 0 in both copies tells the main processor that the ring is free, so it is set only
    // after the whole batch has been taken.
    ring.SetState(0);
  }

  static void ReceiveStream(Connection& connection) {
    Ring& ring = connection.receive;
    // The main processor hands the ring back by writing its state word 0 into the copy.
    if (Word(ring.Header(), kRingState) != 0) return;
    // Once the close has been reported, the socket is not read again.
    if (Word(ring.EeHeader(), kRingFlags) & kPeerClosed) return;
    Bytes bytes(ring.size);
    const int got = net::Receive(connection.DataSocket(), bytes);
    if (got == net::kWouldBlock) return;
    if (got == net::kClosed) {
      // The state stays 0, as there is no data; the flag alone reports the end of the stream.
      SetWord(ring.Header(), kRingFlags, kPeerClosed);
      SetWord(ring.EeHeader(), kRingFlags, kPeerClosed);
      return;
    }
    if (got < 0) return Fail(connection, kFailure);
    // The data goes into both copies before SetState announces the count. The non-zero state then
    // holds back further receives until the ring is handed back.
    std::copy_n(bytes.begin(), got, ring.EeData().begin());
    std::copy_n(bytes.begin(), got, ring.Data().begin());
    ring.SetState(got);
  }

  static void SendDatagrams(Connection& connection) {
    Ring& ring = connection.send;
    ByteSpan data = ring.Data();
    // The smallest block is a bare 64-byte header, so 4096 / 64 = 64 steps cover at most one lap
    // and the loop ends even if blocks keep filling.
    for (size_t steps = 0; steps < ring.size / kBlockHeaderSize; ++steps) {
      ByteSpan block = data.subspan(ring.blockOffset, kBlockHeaderSize);
      // These are the first and last words of the header, so one that has arrived only in part is
      // left for a later pass.
      if (Word(block, kBlockFull) != 1 || Word(block, kBlockValid) != 1) return;
      const uint32_t capacity = Word(block, kBlockCapacity);
      // Checked before the capacity is used for the payload or the next offset. At offset 1024 a
      // block may hold at most 4096 - 1024 - 64 = 3008 bytes.
      if (capacity > ring.size - ring.blockOffset - kBlockHeaderSize) return Fail(connection, kFailure);
      // A skip block only pads the end of the ring: it is freed and stepped over like the others,
      // but nothing is sent.
      if (Word(block, kBlockSkip) != 1) {
        const uint32_t length = std::min(Word(block, kBlockLength), capacity);
        const ByteView payload = data.subspan(ring.blockOffset + kBlockHeaderSize, length);
        const net::Endpoint to{AddressOf(block.subspan(4 * kBlockAddress)),
                               static_cast<uint16_t>(Word(block, kBlockPort))};
        if (connection.type == kEcho) {
          SendEcho(connection.socket, payload, to.address);
        } else {
          net::SendTo(connection.socket, payload, to);  // the network may lose a datagram
        }
      }
      // This word holds the address of the header in the writer's memory. The freed header is
      // copied back there so that the writer sees the block as reusable; if the address does not
      // resolve, that copy is left out.
      const uint32_t writer = Word(block, kBlockWriterAddress);
      FreeBlock(block, capacity);
      if (const auto back = EeMemory().TryAt(EeAddress{writer}, kBlockHeaderSize)) {
        std::ranges::copy(block, back->begin());
      }
      ring.blockOffset += capacity + kBlockHeaderSize;
      if (ring.blockOffset >= ring.size) ring.blockOffset = 0;
    }
  }

  // Puts a 20-byte IP header and an 8-byte ICMP header before the payload, so 32 payload bytes
  // make a 60-byte packet.
  static void SendEcho(int socket, ByteView payload, net::Ipv4 to) {
    Bytes packet(kIpHeaderSize + kIcmpHeaderSize + payload.size());
    // IP version 4 with a header of five 32-bit words, which is the 20 bytes of kIpHeaderSize.
    packet[0] = 0x45;
    StoreScalar(&packet[16], to, std::endian::big);
    packet[kIpHeaderSize] = 8;  // echo request
    std::ranges::copy(payload, packet.begin() + kIpHeaderSize + kIcmpHeaderSize);
    net::SendTo(socket, packet, {to, 0});
  }

  // Clearing the header also clears the full and valid words, which is what marks the block free.
  // The capacity leaves out the header itself.
  static void FormatBlock(ByteSpan data, uint32_t offset, uint32_t capacity) {
    ByteSpan block = data.subspan(offset, kBlockHeaderSize);
    std::fill(block.begin(), block.end(), 0);
    SetWord(block, kBlockCapacity, capacity);
    SetWord(block, kBlockLength, capacity);
  }

  // Unlike FormatBlock, keeps the capacity and the addresses, so the block's place in the ring is
  // unchanged.
  static void FreeBlock(ByteSpan block, uint32_t capacity) {
    SetWord(block, kBlockFull, 0);
    SetWord(block, kBlockSkip, 0);
    SetWord(block, kBlockValid, 0);
    SetWord(block, kBlockLength, capacity);
  }

  /// The free bytes from the offset on, up to the first block in use or the end.
  static uint32_t FreeSpan(ByteView data, uint32_t offset) {
    uint32_t span = 0;
    // Joins neighbouring free blocks: capacities of 64 and 192 in a row give 128 + 256 = 384
    // bytes. A capacity that would run past the end stops the count.
    while (data.size() - offset >= kBlockHeaderSize) {
      const ByteView block = data.subspan(offset, kBlockHeaderSize);
      if (Word(block, kBlockFull) || Word(block, kBlockValid)) break;
      const uint32_t size = Word(block, kBlockCapacity) + kBlockHeaderSize;
      if (size > data.size() - offset) break;
      span += size;
      offset += size;
    }
    return span;
  }

  /// Room for a block of `size` at the ring's offset in the service's copy, wrapping with a skip marker once.
  static bool Reserve(Ring& ring, uint32_t size) {
    // On success the ring's offset points to a formatted block that is still marked free, and the
    // caller fills and announces it. The offset may have moved to 0 even when the result is false.
    ByteSpan data = ring.Data();
    for (int attempt = 0; attempt < 2; ++attempt) {
      const ByteView block = data.subspan(ring.blockOffset, kBlockHeaderSize);
      if (Word(block, kBlockFull) || Word(block, kBlockValid)) return false;
      const uint32_t span = FreeSpan(data, ring.blockOffset);
      if (span >= size) {
        // The rest becomes a free block of its own. Taking 192 bytes from a span of 4096 leaves a
        // header at offset 192 with a capacity of 4096 - 192 - 64 = 3840.
        if (span > size) {
          // The reader looks there next: it must find a free block, not what an earlier lap left in its memory.
          FormatBlock(data, ring.blockOffset + size, span - size - kBlockHeaderSize);
          std::copy_n(data.begin() + ring.blockOffset + size, kBlockHeaderSize,
                      ring.EeData().begin() + ring.blockOffset + size);
        }
        FormatBlock(data, ring.blockOffset, size - kBlockHeaderSize);
        return true;
      }
      // Wrapping is right only if the free span runs to the end; if a block in use stopped it, the
      // reader has to free that first. At offset 0 the search has already begun at the start, so
      // wrapping would gain nothing.
      if (ring.blockOffset + span + kBlockHeaderSize <= ring.size || ring.blockOffset == 0) return false;
      // Pad the rest of the area and go on at its start.
      ByteSpan skip = data.subspan(ring.blockOffset, kBlockHeaderSize);
      // With 192 bytes wanted at offset 3968, only 128 are left, so the skip block gets a capacity
      // of 64 and the second attempt starts at 0.
      FormatBlock(data, ring.blockOffset, ring.size - ring.blockOffset - kBlockHeaderSize);
      SetWord(skip, kBlockFull, 1);
      SetWord(skip, kBlockSkip, 1);
      SetWord(skip, kBlockValid, 1);
      SetWord(skip, kBlockWriterAddress, (ring.copy.Start() + kRingHeaderSize + ring.blockOffset).value);
      std::ranges::copy(skip, ring.EeData().begin() + ring.blockOffset);
      ring.blockOffset = 0;
    }
    return false;
  }

  static void ReceiveDatagrams(Connection& connection) {
    Ring& ring = connection.receive;
    // Non-echo payloads are held to 4096 - 128 = 3968 bytes, so a block with its header always
    // leaves at least one header's space in the ring.
    const uint32_t limit =
        connection.type == kEcho ? 2 : std::min<uint32_t>(ring.limit, ring.size - 2 * kBlockHeaderSize);
    Bytes bytes(kRingDataSize);
    while (net::Pending(connection.socket) > 0) {
      const uint32_t waiting = std::min<uint32_t>(static_cast<uint32_t>(net::Pending(connection.socket)),
                                                  connection.type == kEcho ? kRingDataSize : limit);
      // Echo replies arrive with 28 bytes of IP and ICMP headers, which are not passed on. The
      // inner min keeps the unsigned subtraction from wrapping when fewer bytes are waiting.
      const uint32_t length =
          connection.type == kEcho
              ? std::min<uint32_t>(limit, waiting - std::min<uint32_t>(waiting, kIpHeaderSize + kIcmpHeaderSize))
              : waiting;
      // Blocks stay multiples of 64 so that headers line up: 100 bytes need 164, rounded up to
      // 192. An empty payload still gets one 64-byte unit.
      const uint32_t size = RoundUp(std::max<uint32_t>(length, 1) + kBlockHeaderSize, kBlockHeaderSize);
      // Space is reserved before the socket is read, so with a full ring the datagram stays in the
      // socket for a later Pump.
      if (!Reserve(ring, size)) return;
      net::Endpoint from;
      const int got = net::Receive(connection.socket, bytes, &from);
      // Nothing has to be undone: the reserved block is still marked free.
      if (got < 0) return;
      ByteView payload = ByteView(bytes).first(static_cast<size_t>(got));
      if (connection.type == kEcho)
        payload = payload.subspan(std::min(payload.size(), kIpHeaderSize + kIcmpHeaderSize));
      // The read may return more than was reserved for, as the local buffer is larger than the
      // block; the excess is cut off here.
      payload = payload.first(std::min<size_t>(payload.size(), size - kBlockHeaderSize));
      ByteSpan data = ring.Data();
      ByteSpan block = data.subspan(ring.blockOffset, kBlockHeaderSize);
      std::ranges::copy(payload, data.begin() + ring.blockOffset + kBlockHeaderSize);
      SetWord(block, kBlockLength, static_cast<uint32_t>(payload.size()));
      PutAddress(block.subspan(4 * kBlockAddress), from.address);
      SetWord(block, kBlockPort, from.port);
      SetWord(block, kBlockFlags, 0);
      SetWord(block, kBlockError, 0);
      // The header's address in the service's copy, the same word that SendDatagrams uses in the
      // other direction to return a freed header.
      SetWord(block, kBlockWriterAddress, (ring.copy.Start() + kRingHeaderSize + ring.blockOffset).value);
      // Marking the block in the service's copy too makes Reserve stop at it until the main
      // processor's freed header arrives.
      SetWord(block, kBlockFull, 1);
      SetWord(block, kBlockValid, 1);
      // The payload before the header that announces it.
      ByteSpan ee = ring.EeData();
      std::copy_n(data.begin() + ring.blockOffset + kBlockHeaderSize, size - kBlockHeaderSize,
                  ee.begin() + ring.blockOffset + kBlockHeaderSize);
      std::ranges::copy(block, ee.begin() + ring.blockOffset);
      ring.blockOffset += size;
      if (ring.blockOffset >= ring.size) ring.blockOffset = 0;
    }
  }

  std::map<int32_t, Connection> mConnections;
  int32_t mLastId = 0;
  int mFlushWatch = 0;
  bool mPumping = false;
  // Declared last and so destroyed first, since its handler uses the members above.
  std::optional<RpcServer> mServer;
};

const ModuleRegistration<NetRingService> kRegistration("libnetb");
/// The network set-up's library module serves the same calls.
const ModuleRegistration<NetRingService> kLibraryRegistration("libnet");

}  // namespace
}  // namespace host::netring
