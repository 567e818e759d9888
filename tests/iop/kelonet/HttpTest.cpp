/*
 * Exercises an HTTP client through calls made on a test client, once against Python's web server
 * and otherwise against a small socket server that records requests and sends hand-written
 * replies. A test starts a fetch, then polls its state and pulls the body in pieces until the
 * fetch has ended. The fixture's one handle serves each fetch of a test, so later fetches also
 * show whether earlier ones left state behind. With the socket server, a request must be read
 * before it is answered, because reading is what accepts the connection.
 */
#include <gmock/gmock.h>

#include "host/net/Network.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/servers/PythonHttpServer.h"
#include "tests/support/Files.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
namespace net = host::net;

class Http : public test::KelonetTest {
 protected:
  Http() { handle = client.Call(kHttp, kCreate).result; }

  int32_t Get(const std::string& url, int mode = 0) {
    return client
        .Call(kHttp, kHttpGet,
              {.arg0 = static_cast<uint32_t>(handle), .arg1 = static_cast<uint32_t>(mode), .arg2 = client.Text(url)})
        .result;
  }
  int32_t Info(uint32_t selector) {
    return client.Call(kHttp, kHttpInfo, {.arg0 = static_cast<uint32_t>(handle), .arg1 = selector}).result;
  }
  // Appends one reply to `body` and returns the call's own result, so a negative value ends a
  // polling loop. `capacity` bounds a single reply: at 1500, a body of 10,000 bytes takes at least
  // seven calls.
  int32_t Data(host::Bytes& body, size_t capacity = 1500) {
    const auto reply = client.Call(kHttp, kHttpData, {.arg0 = static_cast<uint32_t>(handle)}, capacity);
    body.insert(body.end(), reply.output.begin(), reply.output.end());
    return reply.result;
  }
  /// The whole body, or what came before a failure. Before the header has come, 'data' gives -3.
  host::Bytes Body() {
    host::Bytes body;
    // Both conditions are needed: a negative result may only mean that the header has not come,
    // and a finished fetch may still hold unread bytes.
    EXPECT_TRUE(::test::RunUntil([&] { return Data(body) < 0 && Info(kHttpDone) != 0; }, 20s));
    return body;
  }

  test::Client client;
  int32_t handle = 0;
};

TEST_F(Http, FetchesALargeBodyFromPythonsServer) {
  host::Bytes file(10'000);
  // The `i / 256` term shifts the pattern by one in each block of 256, since `i * 7` alone repeats
  // there: byte 0 is 0 and byte 256 is 1. A block delivered twice or out of place therefore fails
  // the comparison.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + i / 256);
  ::test::WriteFile(Directory() / "site" / "big.bin", file);
  ::test::PythonHttpServer server(Directory() / "site");
  ASSERT_TRUE(server.Ready());
  ASSERT_GT(handle, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/big.bin";
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(Get(url), 0);
    EXPECT_EQ(Body(), file) << round;
    EXPECT_EQ(Info(kHttpDone), 1);
    EXPECT_EQ(Info(kHttpCode), 200);
    EXPECT_EQ(Info(kHttpBodyLength), 10'000);
  }
  // Unread, a large body waits for 'data'; in mode 4 what does not fit is dropped and the fetch ends.
  ASSERT_EQ(Get(url), 0);
  ::test::RunFor(1s);
  EXPECT_EQ(Info(kHttpDone), 0);
  ASSERT_EQ(Get(url, kHttpDrain), 0);
  EXPECT_TRUE(::test::RunUntil([&] { return Info(kHttpDone) != 0; }, 10s));
  EXPECT_EQ(Info(kHttpDone), 1);
  host::Bytes kept;
  EXPECT_TRUE(::test::RunUntil([&] { return Data(kept) < 0; }, 5s));
  // What was kept must be an unbroken beginning of the file, shorter than the whole.
  EXPECT_LT(kept.size(), file.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), file.begin()));

  ASSERT_EQ(Get("http://localhost:" + std::to_string(server.Port()) + "/missing", kHttpHead), 0);
  EXPECT_TRUE(::test::RunUntil([&] { return Info(kHttpDone) != 0; }, 10s));
  EXPECT_EQ(Info(kHttpCode), 404);
  host::Bytes none;
  // With the header in and no body to hand out, the result is -4, distinct from the -3 given
  // before the header.
  EXPECT_EQ(Data(none), -4);
}

/// A server of the test's own, which shows what the client sends.
class Server {
 public:
  // No port is chosen here; `Port` reads back the one that the listener got, and tests build their
  // URLs from it.
  Server() : mListener(net::Open(net::Kind::Stream)) { net::Listen(mListener); }
  ~Server() {
    if (mConnection > 0) net::Close(mConnection);
    net::Close(mListener);
  }
  uint16_t Port() const { return net::Info(mListener)->local.port; }

  /// The next request's head, on the connection that is open or a new one.
  std::string Request() {
    std::string request;
    // The rounds bound the wait, at about 10 s if nobody connects. Giving up returns whatever has
    // arrived, possibly an empty string, so callers check the text.
    for (int round = 0; round < 2000 && request.find("\r\n\r\n") == std::string::npos; ++round) {
      if (mConnection <= 0 && net::Wait(mListener, net::Condition::Readable, 5ms) == 0) {
        mConnection = net::Accept(mListener);
      }
      if (mConnection <= 0 || net::Wait(mConnection, net::Condition::Readable, 5ms) != 0) continue;
      host::Bytes buffer(4096);
      const int size = net::Receive(mConnection, buffer);
      if (size == net::kClosed) {
        net::Close(mConnection);
        // Zero means no connection, which makes the next round accept a new one.
        mConnection = 0;
      }
      if (size > 0) request.append(buffer.begin(), buffer.begin() + size);
    }
    return request;
  }
  // Needs the connection that `Request` accepted. Without `close` it stays open, and the next
  // `Request` reads from it first.
  void Answer(std::string_view reply, bool close) {
    EXPECT_EQ(net::Send(mConnection, host::AsBytes(reply)), static_cast<int>(reply.size()));
    if (close) {
      net::Close(mConnection);
      mConnection = 0;
    }
  }

 private:
  int mListener;
  int mConnection = 0;
};

TEST_F(Http, SendsTheRequestItPromisesAndReadsUntilTheServerCloses) {
  Server server;
  const std::string port = std::to_string(server.Port());
  const struct {
    std::string url;
    std::string line;
    bool keepAlive;
  } requests[] = {{"http://127.0.0.1:" + port + "/a?b=1", "GET /a?b=1 HTTP/1.0\r\n", false},
                  {"  //127.0.0.1:" + port + "/second", "GET /second HTTP/1.0\r\n", false},
                  {"http://127.0.0.1:" + port + "/third", "GET /third HTTP/1.0\r\n", true}};
  // All three go to the same host and port on one handle, yet only the last must ask to keep the
  // connection alive. The second has leading blanks and no scheme, and must still be fetched.
  for (const auto& request : requests) {
    ASSERT_EQ(Get(request.url), 0) << request.url;
    const std::string head = server.Request();
    EXPECT_TRUE(head.starts_with(request.line)) << head;
    // The blank line at the end of the expected text requires these to be the last two header
    // lines.
    EXPECT_THAT(head, HasSubstr("Content-Length: 0\r\nUser-Agent: Custom/1.0\r\n\r\n"));
    EXPECT_EQ(head.find("Connection: Keep-Alive\r\n") != std::string::npos, request.keepAlive) << head;
    // No Content-Length: the body ends where the server closes.
    server.Answer("HTTP/1.0 200 OK\r\nServer: test\r\n\r\nsome body", true);
    const host::Bytes body = Body();
    EXPECT_EQ(std::string(body.begin(), body.end()), "some body");
    EXPECT_EQ(Info(kHttpBodyLength), 9);
  }
  EXPECT_EQ(Get("ftp://127.0.0.1/file"), -1);
  EXPECT_EQ(Get("http:127.0.0.1/file"), -2);
  // A line break inside the URL must be refused, or the text after it would become a header line
  // of its own.
  EXPECT_EQ(Get("http://127.0.0.1:" + port + "/a\r\nX-Injected: 1"), -1);
  EXPECT_EQ(Info(kHttpDone), -1);
  EXPECT_EQ(Get("http://:" + port + "/"), -1);

  ASSERT_EQ(Get("http://127.0.0.1:" + port + "/bogus"), 0);
  server.Request();
  // The connection stays open, so the failure has to come from the reply's text and not from a
  // close.
  server.Answer("NOT HTTP\r\n\r\n", false);
  EXPECT_TRUE(::test::RunUntil([&] { return Info(kHttpDone) == -1; }, 5s));
  EXPECT_THAT(TakeText(), HasSubstr("http: bogus result!"));
}

TEST_F(Http, KeepsTheHeaderInTheDataWhenAsked) {
  Server server;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/whole";
  // An earlier request leaves its read position far into the buffer.
  ASSERT_EQ(Get(url), 0);
  server.Request();
  server.Answer("HTTP/1.0 200 OK\r\n\r\n" + std::string(3000, 'x'), true);
  EXPECT_EQ(Body().size(), 3000u);

  const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody";
  ASSERT_EQ(Get(url, kHttpKeepHeader), 0);
  EXPECT_EQ(Info(kHttpMode), kHttpKeepHeader);
  server.Request();
  server.Answer(reply, true);
  const host::Bytes data = Body();
  EXPECT_EQ(std::string(data.begin(), data.end()), reply);
  EXPECT_EQ(Info(kHttpDone), 1);
  EXPECT_EQ(Info(kHttpCode), 200);
  // The header length counts the blank line too: 38 of the reply's 42 bytes.
  EXPECT_EQ(Info(kHttpHeaderLength), static_cast<int32_t>(reply.size() - 4));
}

TEST_F(Http, GivesUpAfterThreeConnectionAttemptsOfThirtySecondsEach) {
  uint16_t port = 0;
  {
    // Leaving the block closes the listener, which frees a port where nothing answers.
    const Server gone;
    port = gone.Port();
  }
  ASSERT_EQ(Get("http://127.0.0.1:" + std::to_string(port) + "/none"), 0);
  ::test::RunFor(89s);
  // Three attempts of 30 s end at 90 s, so the fetch must still be pending at 89 s and fail within
  // the next five.
  EXPECT_EQ(Info(kHttpDone), 0);
  EXPECT_TRUE(::test::RunUntil([&] { return Info(kHttpDone) == -1; }, 5s));
  const std::string text = TakeText();
  size_t attempts = 0;
  for (size_t at = 0; (at = text.find("http attempting to connect", at)) != std::string::npos; ++at) ++attempts;
  EXPECT_EQ(attempts, 3u) << text;
  EXPECT_THAT(text, HasSubstr("addr countdown failed!"));
}

TEST_F(Http, AHeaderThatFillsTheBufferFails) {
  Server server;
  ASSERT_EQ(Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/long"), 0);
  server.Request();
  // No blank line ends this header and the connection stays open, so neither a complete header nor
  // a close can end the fetch.
  server.Answer("HTTP/1.0 200 OK\r\nX: " + std::string(5000, 'x'), false);
  EXPECT_TRUE(::test::RunUntil([&] { return Info(kHttpDone) == -1; }, 5s));
}

}  // namespace
}  // namespace kelonet
