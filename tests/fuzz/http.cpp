// HTTP answers, as kelonet's client reads them from its socket: the client's one request gets the input as its answer.

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "iop/kelonet/protocol.h"
#include "tests/fuzz/support/Answerer.h"
#include "tests/fuzz/support/Fuzz.h"
#include "tests/iop/kelonet/Client.h"

namespace {

using namespace kelonet;

constexpr int kModes[] = {0, kHttpHead, kHttpKeepHeader, kHttpDrain};
/// A bound, in milliseconds of console time, on the reading of one answer.
constexpr int kReadTime = 2000;

fuzz::Answerer* gServer = nullptr;
kelonet::test::Client* gClient = nullptr;
uint32_t gHandle = 0;
uint32_t gUrl = 0;  ///< the request's address, in the I/O processor's memory

int32_t Info(uint32_t selector) { return gClient->Call(kHttp, kHttpInfo, {.arg0 = gHandle, .arg1 = selector}).result; }

/// The first byte chooses the client's mode; the rest is the answer, after which the server closes. Each input has a
/// client of its own, so that none finds a connection of the last.
void Get(const fuzz::Choice& choice) {
  const int32_t handle = gClient->Call(kHttp, kCreate).result;
  if (handle <= 0) std::abort();
  gHandle = static_cast<uint32_t>(handle);
  gServer->Answer(choice.input);
  const uint32_t mode = static_cast<uint32_t>(kModes[choice.which]);
  if (gClient->Call(kHttp, kHttpGet, {.arg0 = gHandle, .arg1 = mode, .arg2 = gUrl}).result == 0) {
    for (int elapsed = 0; elapsed < kReadTime; ++elapsed) {
      const auto reply = gClient->Call(kHttp, kHttpData, {.arg0 = gHandle}, kHttpBufferSize);
      if (reply.result < 0 && Info(kHttpDone) != 0) break;
      host::Delay(std::chrono::milliseconds(1));
    }
    for (const uint32_t selector : {kHttpCode, kHttpHeaderLength, kHttpBodyLength, kHttpDate}) Info(selector);
  }
  gClient->Call(kHttp, kDestroy, {.arg0 = gHandle});
}

const fuzz::Define kTarget({
    .choices = static_cast<int>(std::size(kModes)),
    .prepare =
        [] {
          if (host::LoadModule("cdrom0:\\IRX\\KELONET.IRX") <= 0) std::abort();
          static fuzz::Answerer server;
          static kelonet::test::Client client;
          gServer = &server;
          gClient = &client;
          gUrl = client.Text("http://127.0.0.1:" + std::to_string(server.Port()) + "/answer");
        },
    .read = Get,
    .finish = [] { gServer->Finish(); },
});

}  // namespace
