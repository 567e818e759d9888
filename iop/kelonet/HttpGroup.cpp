// Group 'http': a small HTTP/1.0 client that fetches one URL at a time into a fixed buffer. Its state machine moves on
// at every call and on the request thread's idle passes.

#include <charconv>

#include "host/base/Format.h"
#include "host/kernel/System.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Instances.h"
#include "iop/kelonet/protocol.h"

namespace kelonet {
namespace {

constexpr size_t kRecordSize = 336;
constexpr size_t kMinBuffer = 2048;
constexpr size_t kMaxHostName = 255;
constexpr size_t kMaxUrl = 8192;
constexpr uint16_t kDefaultPort = 80;
// Connections allowed per Get: the counter lets three through, and a fourth try ends in Failed.
constexpr int kAttempts = 3;
constexpr uint32_t kConnectTime = 30000;
constexpr int kLookupLimit = 30000;
// Covers what the tail's length does not: the 5 letters of "HEAD " and the 24 of the keep-alive
// line, less the 2 of the "%s" it replaces, make 27, which is within 32.
constexpr size_t kRequestRoom = 32;
constexpr size_t kDrainPiece = 256;
constexpr std::string_view kRequestTail =
    " HTTP/1.0\r\nAccept: */*\r\n%sContent-Length: 0\r\nUser-Agent: Custom/1.0\r\n\r\n";
constexpr std::string_view kKeepAlive = "Connection: Keep-Alive\r\n";

// A request runs from Resolving to Done in this order. Connecting and Waiting can fall back to
// Resolving for another try, and Done and Failed rest until the next Get.
enum State { Idle, Resolving, Connecting, Sending, Waiting, ReadingHeader, ReadingBody, Done, Failed };

// Get prepares a request, Update moves it on without waiting, and Data takes bytes out. The unread
// bytes lie in mBuffer from mRead up to mFill. From Connecting through ReadingBody mSocket must be
// set, since Update uses it unchecked.
class HttpClient {
 public:
  HttpClient(SocketLayer& sockets, size_t size) : mSockets(sockets), mBuffer(std::max(size, kMinBuffer)) {
    host::Printf("http create: buffer=%d bytes\n", static_cast<int>(mBuffer.size()));
  }
  ~HttpClient() { CloseSocket(); }

  int Get(std::string_view url, int mode);
  /// `Get` looks the host up itself, so there is nothing to resolve ahead of it.
  int Resolve() const { return 0; }
  void Update();
  int Info(uint32_t selector) const;
  int Data(host::ByteSpan* target, int minimum, int maximum);

 private:
  void CloseSocket();
  void Fail() {
    CloseSocket();
    mState = Failed;
  }
  // True only once the header has been parsed, which is what makes the header fields valid for
  // Info. A later failure makes it false again.
  bool HeaderRead() const { return mState == ReadingBody || mState == Done; }
  // An unknown length is -1 and can never count as complete. The test is "at least" because more
  // bytes than announced may arrive.
  bool BodyComplete() const { return mContentLength >= 0 && mBody >= mContentLength; }
  void ResolveAndConnect();
  void ReadHeader();
  void ReadBody();

  SocketLayer& mSockets;
  Socket* mSocket = nullptr;
  std::unique_ptr<Lookup> mLookup;
  std::string mHost;
  host::net::Ipv4 mAddress = 0;
  uint16_t mPort = 0;
  int mState = Idle;
  int mMode = 0;
  int mCode = 0;
  // Set when the reply asks for the connection to be closed; Get then opens a new one.
  bool mClose = false;
  int mHeaderLength = 0;
  int mContentLength = -1;
  host::Bytes mBuffer;
  size_t mRead = 0, mFill = 0;
  // Body bytes received so far, including those already taken by Data or thrown away in drain
  // mode.
  int mBody = 0;
  int mAttempts = 0;
  uint32_t mDeadline = 0;
  // Counts requests over the client's life, whatever their host.
  int mRequests = 0;
  std::string mRequest;
};

// Clearing the pointer makes a second call harmless, so callers need not check for an open socket.
void HttpClient::CloseSocket() {
  if (!mSocket) return;
  mSockets.Shutdown(*mSocket, kShutdownSend);
  mSockets.Close(mSocket);
  mSocket = nullptr;
}

int HttpClient::Get(std::string_view url, int mode) {
  while (!url.empty() && static_cast<unsigned char>(url.front()) < '!') url.remove_prefix(1);
  const size_t letters = url.find_first_not_of("abcdefghijklmnopqrstuvwxyz");
  // The scheme is optional: "//host/a" goes straight on to the host.
  if (letters != std::string_view::npos && letters > 0 && url[letters] == ':') {
    if (!url.substr(0, letters).starts_with("http")) return -1;
    url.remove_prefix(letters + 1);
  }
  while (url.starts_with(' ')) url.remove_prefix(1);
  if (!url.starts_with("//")) return -2;
  url.remove_prefix(2);
  size_t end = 0;
  while (end < url.size() && end < kMaxHostName && static_cast<unsigned char>(url[end]) >= '!' &&
         std::string_view("/?:").find(url[end]) == std::string_view::npos) {
    ++end;
  }
  const std::string host(url.substr(0, end));
  url.remove_prefix(end);
  int port = kDefaultPort;
  if (url.starts_with(':')) {
    url.remove_prefix(1);
    // Zero marks a bad port for the check below. A colon without digits leaves it at 0, and 99999
    // parses but is set back to 0.
    port = 0;
    const auto [stop, error] = std::from_chars(url.data(), url.data() + url.size(), port);
    if (error != std::errc() || port > 0xFFFF) port = 0;
    url.remove_prefix(stop - url.data());
  }
  while (url.starts_with(' ')) url.remove_prefix(1);
  const std::string_view path = url;
  // A control character in the path would end the request line early, and smuggle a header in.
  const bool controls = std::ranges::any_of(path, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (host.empty() || port == 0 || controls) {
    mState = Failed;
    return -1;
  }

  // A kept connection leads to the old server, so it cannot serve another host or port.
  if (!host::SameLetters(host, mHost) || port != mPort) {
    CloseSocket();
    mState = Idle;
  }
  // The last reply must be complete, or its remaining bytes would be read as the start of the next
  // one.
  const bool reusable = mState == Done && !mClose && mSocket;
  if (!reusable) {
    CloseSocket();
    mState = Idle;
  }
  const std::string_view method = mode == kHttpHead ? "HEAD " : "GET ";
  if (path.size() + kRequestTail.size() + kRequestRoom > mBuffer.size()) return -2;
  std::string tail(kRequestTail);
  // mRequests is raised further down, so the first two requests go without the keep-alive line and
  // the third is the first to carry it.
  tail.replace(tail.find("%s"), 2, mRequests + 1 >= 3 ? kKeepAlive : "");
  mRequest = std::string(method) + std::string(path) + tail;
  mMode = mode;
  mAttempts = kAttempts;
  ++mRequests;
  if (reusable && host == mHost && port == mPort) {
    mState = Sending;
  } else {
    mHost = host;
    mPort = static_cast<uint16_t>(port);
    // Forgets the old server's address, so that no connection is tried until the new lookup has
    // delivered one.
    mAddress = 0;
    mLookup = mSockets.StartLookup(mHost, kLookupLimit);
    mState = Resolving;
  }
  // Takes the first steps now instead of leaving them to the next idle pass.
  Update();
  return 0;
}

// Serves both the first connection and every retry. On a retry the lookup is gone and mAddress is
// known, so it goes straight to a new socket.
void HttpClient::ResolveAndConnect() {
  if (mLookup) {
    const int done = mLookup->Done();
    if (done == Lookup::Pending) return;
    // Copied out first, because the reset frees the lookup that holds it.
    const host::net::Ipv4 address = mLookup->address;
    mLookup.reset();
    if (done != Lookup::Found) {
      host::Print("sockresolve failed!\n");
      return Fail();
    }
    mAddress = address;
  }
  if (mAddress == 0) return;
  CloseSocket();
  if (mAttempts-- <= 0) {
    host::Print("addr countdown failed!\n");
    return Fail();
  }
  host::Printf("http attempting to connect (addr=%08x, port=%d)\n", mAddress, mPort);
  mSocket = mSockets.Open(SocketType::Stream);
  if (!mSocket) return Fail();
  mSockets.Connect(*mSocket, Sockaddr::Inet(mAddress, mPort));
  // Bytes from a broken attempt must not end up in front of the new reply.
  mFill = 0;
  mDeadline = NetTick() + kConnectTime;
  mState = Connecting;
}

// The tests follow the order of the states and are not exclusive, so one call can pass through
// several. A fall back to Resolving is picked up by the next call, as that test has already gone
// by.
void HttpClient::Update() {
  if (mState == Resolving) ResolveAndConnect();
  if (mState == Connecting) {
    if (mSockets.Info(*mSocket, kInfoState, nullptr) == 1) {
      mState = Sending;
    } else if (static_cast<int32_t>(NetTick() - mDeadline) > 0) {
      mState = Resolving;
    }
  }
  if (mState == Sending) {
    mSockets.Sendto(*mSocket, host::AsBytes(mRequest), nullptr);
    mState = Waiting;
  }
  if (mState == Waiting) {
    // Reads a single byte to learn whether a reply has begun. An error here leads to a new
    // connection and the request being sent again; once the header is being read, an error is
    // final.
    const int result = mSockets.Recvfrom(*mSocket, host::ByteSpan(mBuffer).first(1), nullptr);
    if (result > 0) {
      mFill = 1;
      mState = ReadingHeader;
    } else if (result < 0) {
      mState = Resolving;  // the kept connection was gone: connect again
    }
  }
  if (mState == ReadingHeader) ReadHeader();
  if (mState == ReadingBody) ReadBody();
}

// Collects bytes until the blank line is there, then parses the header in one go. The reads take
// whatever fits, so the start of the body often arrives along with it.
void HttpClient::ReadHeader() {
  if (mFill < mBuffer.size()) {
    const int result = mSockets.Recvfrom(*mSocket, host::ByteSpan(mBuffer).subspan(mFill), nullptr);
    if (result < 0) {
      host::Printf("http: ST_FAIL (err=%d)\n", result);
      return Fail();
    }
    mFill += result;
  }
  const std::string_view held = host::AsText(host::ByteView(mBuffer).first(mFill));
  if (held.size() <= 4) return;
  const size_t blank = held.find("\r\n\r\n");
  if (blank == std::string_view::npos) {
    // A header that fills the whole buffer can never end.
    if (mFill == mBuffer.size()) {
      host::Print("http: header too long\n");
      Fail();
    }
    return;
  }
  const std::string_view header = held.substr(0, blank + 4);
  mHeaderLength = static_cast<int>(header.size());
  host::Printf("http: received header: %s\n", std::string(header.substr(0, header.size() - 2)).c_str());
  // In mode 2 the header stays in the data, ahead of the body; the body still counts from behind it, or it could
  // never be complete.
  mRead = mMode == kHttpKeepHeader ? 0 : header.size();
  // With 500 bytes held and a header of 120, the body already counts 380.
  mBody = static_cast<int>(mFill - header.size());
  if (!held.starts_with("HTTP")) {
    host::Print("http: bogus result!\n");
    return Fail();
  }
  mCode = 0;
  // In "HTTP/1.0 200 OK" the number after the first space is 200. If no number stands there, the
  // code stays 0.
  if (const size_t space = header.find(' '); space != std::string_view::npos) {
    const std::string_view rest = header.substr(space + 1);
    std::from_chars(rest.data(), rest.data() + rest.size(), mCode);
  }
  mContentLength = -1;
  // The leading newline ties the match to the start of a line, and the 16 skipped below are that
  // newline, the 14 letters and hyphen of the name, and the colon.
  if (const size_t field = header.find("\nContent-Length:"); field != std::string_view::npos) {
    std::string_view value = header.substr(field + 16);
    // Stops at a control character, so an empty value does not pick up digits from the next line.
    while (!value.empty() && !std::isdigit(static_cast<unsigned char>(value.front())) &&
           static_cast<unsigned char>(value.front()) >= 0x20) {
      value.remove_prefix(1);
    }
    int length = 0;
    // A number too large for an int leaves the length unknown, and the body then runs until the
    // connection ends.
    if (std::from_chars(value.data(), value.data() + value.size(), length).ec == std::errc() && length >= 0) {
      mContentLength = length;
    }
  }
  mClose = header.find("\nConnection: close") != std::string_view::npos;
  // A HEAD reply has no body even if it names a length, so waiting for one would not end.
  mState = mMode == kHttpHead || BodyComplete() ? Done : ReadingBody;
}

// Reads until the body is complete, nothing more is waiting, or the buffer is full. In the last
// case the unread data stays put and reading resumes once Data has made room.
void HttpClient::ReadBody() {
  while (!BodyComplete()) {
    // With everything consumed, rewinding frees the whole buffer again.
    if (mRead == mFill) mRead = mFill = 0;
    int result = 0;
    if (mFill < mBuffer.size()) {
      result = mSockets.Recvfrom(*mSocket, host::ByteSpan(mBuffer).subspan(mFill), nullptr);
    } else if (mMode == kHttpDrain) {
      uint8_t piece[kDrainPiece];
      int drained = 0;
      while ((drained = mSockets.Recvfrom(*mSocket, piece, nullptr)) > 0) mBody += drained;
      // If these pieces completed the body, the next Update notices it and sets Done.
      if (drained == 0) return;
      result = drained;
    } else {
      return;
    }
    if (result == 0) return;
    // Here -2 is taken as the end of the stream. Without a known length that ends the body
    // normally, and the count becomes its length. With 1000 bytes announced and 600 received, it
    // is a failure instead.
    if (result == -2 && (mContentLength < 0 || BodyComplete())) {
      mContentLength = mBody;
      host::Print("http: trying to close\n");
      CloseSocket();
      mState = Done;
      return;
    }
    if (result < 0) {
      host::Printf("http: ST_FAIL (err=%d)\n", result);
      return Fail();
    }
    mFill += result;
    mBody += result;
  }
  host::Printf("Http: got body bytes (%d)\n", mContentLength);
  mState = Done;
}

// The first three selectors answer in any state. The others need a parsed header and give -2
// before that. A body length of -1 can also mean that the length is not known yet.
int HttpClient::Info(uint32_t selector) const {
  switch (selector) {
    case kHttpDone:
      return mState == Failed ? -1 : mState == Done ? 1 : 0;
    case kHttpHasData:
      return mState == Failed ? -1 : HeaderRead() ? 1 : 0;
    case kHttpMode:
      return mMode;
    default:
      break;
  }
  if (mState == Failed) return -1;
  if (!HeaderRead()) return -2;
  switch (selector) {
    case kHttpHeaderLength:
      return mHeaderLength;
    case kHttpBodyLength:
      return mContentLength;
    case kHttpDate:
      return 0;
    case kHttpCode:
      return mCode;
    default:
      return 0;
  }
}

// Gives the number of bytes taken, 0 when too few are there yet, and -1 at the end of the data; -2
// means failed, -3 no header yet and -4 a HEAD request. Without a target the bytes are skipped.
int HttpClient::Data(host::ByteSpan* target, int minimum, int maximum) {
  if (mState == Failed) return -2;
  if (!HeaderRead()) return -3;
  if (mMode == kHttpHead) return -4;
  if (maximum <= 0) return 0;
  const int size = static_cast<int>(mBuffer.size());
  minimum = std::min(std::max(minimum, 1), size);
  maximum = std::min(std::max(maximum, minimum), size);
  // Moves the unread bytes to the front when the space from mRead to the buffer's end cannot hold
  // the minimum. With a size of 4096, mRead at 4000 and a minimum of 200, only 96 are left, so it
  // moves them and lets Update fill the gap.
  if (size - static_cast<int>(mRead) < minimum) {
    std::copy(mBuffer.begin() + mRead, mBuffer.begin() + mFill, mBuffer.begin());
    mFill -= mRead;
    mRead = 0;
    Update();
  }
  const int available = std::min(static_cast<int>(mFill - mRead), maximum);
  if (available <= 0 && mState == Done) return -1;
  // Less than the minimum is handed out only when the request is done, as no more will come.
  if (available < minimum && !(mState == Done && available > 0)) return 0;
  if (target) {
    const size_t count = std::min<size_t>(available, target->size());
    std::copy_n(mBuffer.begin() + mRead, count, target->begin());
    // Advances by what was copied, so bytes that did not fit the target remain for the next call.
    mRead += count;
    return static_cast<int>(count);
  }
  mRead += available;
  return available;
}

class HttpGroup : public Group {
 public:
  uint32_t Code() const override { return kHttp; }

  void Register(Services& services) override {
    mServices = &services;
    Rpc& rpc = services.rpc;
    AddMember(rpc, kHttp, kCreate, this, &HttpGroup::Create);
    AddMember(rpc, kHttp, kDestroy, this, &HttpGroup::Destroy);
    AddMember(rpc, kHttp, kHttpGet, this, &HttpGroup::Get);
    AddMember(rpc, kHttp, kHttpInfo, this, &HttpGroup::Info);
    AddMember(rpc, kHttp, kHttpData, this, &HttpGroup::Data);
  }

 private:
  int32_t Create(uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    auto client = std::make_unique<HttpClient>(mServices->sockets, kHttpBufferSize);
    // Taken before the move, which empties the smart pointer. The raw pointer also serves as the
    // key for unregistering.
    HttpClient* raw = client.get();
    const uint32_t handle = mClients.Add(std::move(client), kRecordSize);
    if (handle) mServices->rpc.RegisterIdle([raw] { raw->Update(); }, raw);
    return static_cast<int32_t>(handle);
  }

  int32_t Destroy(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    HttpClient* client = mClients.Find(handle);
    if (!client) return -1;
    // Must come before Remove, or an idle pass could call Update on a freed client.
    mServices->rpc.UnregisterIdle(client);
    mClients.Remove(handle);
    return 0;
  }

  int32_t Get(uint32_t handle, uint32_t mode, uint32_t url, uint32_t, host::ByteSpan, uint32_t&) {
    HttpClient* client = mClients.Find(handle);
    return client ? client->Get(TextAt(url, kMaxUrl), static_cast<int>(mode)) : -1;
  }

  int32_t Info(uint32_t handle, uint32_t selector, uint32_t, uint32_t, host::ByteSpan, uint32_t&) {
    HttpClient* client = mClients.Find(handle);
    return client ? client->Info(selector) : -1;
  }

  int32_t Data(uint32_t handle, uint32_t, uint32_t, uint32_t, host::ByteSpan output, uint32_t& length) {
    HttpClient* client = mClients.Find(handle);
    if (!client) return -2;
    int result = 0;
    // One round yields at most what the buffer holds, so Update refills it between rounds until
    // the output is full or nothing more is ready.
    do {
      client->Update();
      host::ByteSpan rest = output.subspan(length);
      result = client->Data(&rest, 0, static_cast<int>(rest.size()));
      if (result > 0) length += result;
    } while (result > 0 && length < output.size());
    // Bytes already copied take precedence over an end or error code, which the next call then
    // reports: 3000 bytes followed by the end give 3000 now and -1 next time.
    return length > 0 ? static_cast<int32_t>(length) : result;
  }

  Services* mServices = nullptr;
  // Owns the clients; the idle callbacks hold plain pointers to them.
  Instances<HttpClient> mClients;
};

}  // namespace

std::unique_ptr<Group> MakeHttpGroup() { return std::make_unique<HttpGroup>(); }

}  // namespace kelonet
