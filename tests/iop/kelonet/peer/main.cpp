// kelonet_peer ADDRESS DATA PACKETS: a second console with kelonet, which finds the first by the name ":5000", and
// sends back every game packet it receives until it has sent PACKETS of them, or a minute has passed.

#include <cstdio>
#include <string>

#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/support/TestConsole.h"

namespace {

using namespace std::chrono_literals;
using namespace kelonet;

int Run(const std::string& address, const std::string& data, int packets) {
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = data, .address = address};
  if (host::LoadModule("cdrom0:\\IRX\\KELONET.IRX") <= 0) return 2;
  kelonet::test::Client client;
  if (!kelonet::test::StartNetwork(client)) return 3;
  const uint32_t util = static_cast<uint32_t>(client.Call(kGameUtil, kCreate).result);
  client.Call(kGameUtil, kConnect,
              {.arg0 = util, .arg1 = static_cast<uint32_t>(kFindByName), .arg2 = client.Text(":5000")});
  uint32_t link = 0;
  if (!::test::RunUntil([&] { return (link = client.Call(kGameUtil, kGameUtilComplete, {.arg0 = util}).result) != 0; },
                        60s)) {
    return 4;
  }
  std::printf("peer: linked, host %08x\n", client.Call(kGameUtil, kStatus, {.arg0 = util, .arg1 = kHostIp}).result);
  kelonet::test::GameLinkClient game(client, link);
  int echoed = 0;
  const bool done = ::test::RunUntil(
      [&] {
        const auto received = game.Take();
        if (!received.empty()) {
          game.Send(received);
          echoed += static_cast<int>(received.size());
        }
        return echoed >= packets;
      },
      60s);
  ::test::RunFor(2s);  // the last echoes' acknowledgements
  std::printf("peer: echoed %d\n", echoed);
  return done ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  try {
    const int status = Run(argv[1], argv[2], std::stoi(argv[3]));
    host::ShutDownConsole();
    return status;
  } catch (const host::Stop& stop) {
    std::fprintf(stderr, "peer stopped: %s\n", stop.text.c_str());
    return 6;
  }
}
