#include "vorn/music/synth/SoundRpc.h"

#include "host/sif/Dma.h"
#include "vorn/core/Console.h"

namespace {

/// How long the sound service may take to come up, and how often it is asked meanwhile.
constexpr auto kBindTimeout = std::chrono::seconds(10);
constexpr auto kBindRetry = std::chrono::microseconds(100);

}  // namespace

void SoundRpc::Bind() {
  const host::Time deadline = host::Now() + kBindTimeout;
  while (!mClient.Bind(sreq::kService)) {
    if (host::Now() > deadline) Fatal("error: razSifBindRpc \n");
    host::Poll(kBindRetry);
  }
}

uint32_t SoundRpc::Call(sreq::Request request, uint32_t argument) {
  std::array<uint8_t, sreq::kWordRequestBytes> data{};
  host::StoreScalar(data.data(), argument);
  return Send(request, data);
}

uint32_t SoundRpc::Send(sreq::Request request, host::ByteView data) {
  while (mClient.Busy()) {
  }
  std::array<uint8_t, sreq::kReplyBytes> reply{};
  if (request & sreq::kWaits) {
    mClient.Call(request, data, reply);
  } else {
    mClient.Start(request, data);
  }
  return host::LoadScalar<uint32_t>(reply.data());
}

void SoundRpc::DmaToIop(host::IopAddress target, host::ByteView source) {
  host::DmaId transfer;
  do {
    transfer = host::SendToIop(target, source);
  } while (transfer == host::DmaId::None);
  host::WaitDma(transfer);
}
