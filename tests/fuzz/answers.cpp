// konfigo's readers of HTTP answers: the access-number lookup's, from its socket, and the text stream that reads the
// upload server's answer line by line.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "host/kernel/Settings.h"
#include "konfigo/setup/access/GanRetriever.h"
#include "konfigo/setup/transport/TextStream.h"
#include "tests/fuzz/support/Answerer.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

using namespace konfigo;

constexpr size_t kStreamBufferSize = 2048;
constexpr size_t kLineSize = 128;
constexpr int kStreamSeconds = 20;
constexpr int kLines = 64;
constexpr const char* kArea = "555";

fuzz::Answerer* gServer = nullptr;

/// A connection that delivers the input in pieces whose sizes it takes from its first byte, and then closes.
class Replay : public NetConnection {
 public:
  explicit Replay(host::ByteView input)
      : mPiece(input.empty() ? 1 : input[0] % 64 + 1), mRest(input.empty() ? input : input.subspan(1)) {}

  uint32_t SendB(host::ByteView data, int& sent, int) override {
    sent = static_cast<int>(data.size());
    return 0;
  }
  uint32_t ReceiveB(host::ByteSpan buffer, int& received, int) override {
    const size_t count = std::min({buffer.size(), mPiece, mRest.size()});
    std::copy_n(mRest.begin(), count, buffer.begin());
    mRest = mRest.subspan(count);
    received = static_cast<int>(count);
    return count == 0 && mRest.empty() ? kNetClosed : 0;
  }

 private:
  size_t mPiece;
  host::ByteView mRest;
};

/// Line after line, as the upload reads the server's interim and final answers.
void ReadLines(host::ByteView input) {
  Replay connection(input);
  std::array<uint8_t, kStreamBufferSize> buffer{};
  TextStream stream;
  if (TextStream_Initialize(stream, &connection, buffer) != 0) std::abort();
  for (int line = 0; line < kLines; ++line) {
    std::array<char, kLineSize> text{};
    char terminator = 0;
    if (TextStream_ReceiveTokenB(stream, text.data(), text.size(), "\n", &terminator, kStreamSeconds) < 0) break;
    TextStream_SkipChar(stream, kStreamSeconds);
  }
  TextStream_Shutdown(stream);
}

/// One country's lookup, answered with the input, and every question the lookup then asks of it.
void LookUp(host::ByteView input) {
  gServer->Answer(input);
  GANRetriever retriever({"service.test", "localhost"});
  retriever.Retrieve(kArea, "US");
  int related = 0;
  if (retriever.GetRelatedCount(kArea, related) != 0) return;
  for (int i = -1; i < related; ++i) {
    char area[16] = {};
    if (i >= 0) retriever.GetRelated(i, kArea, area, sizeof area);
    int numbers = 0;
    if (retriever.GetNumberCount(i < 0 ? kArea : area, numbers) != 0) continue;
    for (int k = 0; k < numbers; ++k) {
      GanNumberRecord record;
      retriever.GetNumber(k, i < 0 ? kArea : area, record);
    }
  }
}

const fuzz::Define kTarget({
    .choices = 2,
    .prepare =
        [] {
          static fuzz::Answerer server;
          gServer = &server;
          host::GetSettings().connectPorts[GANRetriever::kProxyPort] = server.Port();
          fuzz::StartNetwork("cdrom0:\\VORN\\IOP\\LIBNET.IRX;1");
        },
    .read =
        [](const fuzz::Choice& choice) {
          if (choice.which == 0) {
            LookUp(choice.input);
          } else {
            ReadLines(choice.input);
          }
        },
    .finish = [] { gServer->Finish(); },
});

}  // namespace
