/*
 * Makes remote calls to two modules on the IOP, each through a Client that holds the binding and a
 * single request buffer. A waiting call checks Running, clears the buffer and writes its fields;
 * the reply then lands over the request in the same buffer, so it has to be read before the next
 * Clear. The host name look-up and the interface check do not wait: they keep their own buffers in
 * a Pending and are polled through its done flag.
 */
#include "vorn/platform/netconfig/NetConfigClients.h"

#include <algorithm>

#include "host/base/ByteReader.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"
#include "iop/quorra/protocol.h"
#include "iop/velmar/protocol.h"

namespace {

constexpr size_t kRequestSize = 296;
constexpr size_t kHostNameSize = 128;
constexpr size_t kCheckReplySize = 512;
constexpr int kBindPause = 65536;

struct Client {
  const char* source;
  const char* module;
  uint32_t service;
  host::RpcClient rpc;
  bool bound = false;
  // Serves both directions, so neither the request size nor the reply size given to Call may
  // exceed kRequestSize.
  alignas(64) std::array<uint8_t, kRequestSize> request{};

  void Log(const std::string& text) const { host::Printf("%s> %s", source, text.c_str()); }

  bool Running() const {
    if (!bound) host::Print("**** RPC services are not currently running\n");
    return bound;
  }

  // Only a module that is not resident gives 0. Once it is found, the loop goes on until its
  // service answers, idling 65536 / 1024 = 64 times between attempts.
  int Bind() {
    if (const int answer = host::FindModule(module); answer < 0) {
      host::Printf("\"%s\" module not found (%d)\n", module, answer);
      return 0;
    }
    while (!rpc.Bind(service)) {
      host::Printf("could not bind to %s service\n", module);
      for (int round = 0; round < kBindPause; round += 1024) host::Idle();
    }
    bound = true;
    return 1;
  }

  // Starts the call without waiting for an answer and drops the binding at once, so that Running
  // turns away whatever comes next. A client that is not bound sends nothing.
  int Unload(uint32_t function) {
    if (bound) rpc.Start(function, {});
    bound = false;
    return 0;
  }

  void Clear() { request.fill(0); }
  void Word(size_t offset, uint32_t value) { host::StoreScalar<uint32_t>(request.data() + offset, value); }
  /// False, after a line on the console, for a name that does not fit with its terminator: a shortened name could
  /// name another entry.
  bool Text(size_t offset, std::string_view text, size_t width) {
    if (text.size() >= width) {
      Log("name too long: " + std::string(text) + "\n");
      return false;
    }
    // The terminator is not copied: it is the zero that Clear left behind, so Clear has to come
    // before Text. In a field of 128 bytes, 127 characters fit and 128 are refused.
    std::copy(text.begin(), text.end(), request.begin() + offset);
    return true;
  }
  /// Sends the first `size` bytes and waits for `replySize` bytes back; word 0 of the reply.
  int32_t Call(uint32_t function, size_t size, size_t replySize) {
    rpc.Call(function, host::ByteView(request).first(size), host::ByteSpan(request).first(replySize));
    return host::LoadScalar<int32_t>(request.data());
  }
};

Client gQuorra{"libquorra", "quorra", quorra::QUORRA_RPC};
Client gVelmar{"libvelmar", "velmar", velmar::VELMAR_RPC};

// A request that outlives the function that started it. The callback fills in the answer from
// reply, so the buffer has to stay in place until then; done starts as true so that the first
// request is not taken for one already in flight.
struct Pending {
  bool done = true;
  std::array<char, kHostNameSize> name{};
  host::Bytes reply;
  std::string result;
  int word = 0;
};
Pending gLookUp;
Pending gCheck;

// The request carries the address of the caller's buffer, not its contents. An empty view has no
// byte to point at and is sent as 0.
uint32_t EeAddressOf(host::ByteView bytes) {
  return bytes.empty() ? 0 : host::EeMemory().AddressOf(bytes.data()).value;
}

}  // namespace

int QuorraBind() {
  // A new binding is a new module: an answer that the last one owed will never come.
  if (gQuorra.Bind() != 1) return 0;
  // A flag left false by the old binding would make every later look-up or check return without
  // starting.
  gLookUp.done = gCheck.done = true;
  return 1;
}
int QuorraUnload() { return gQuorra.Unload(quorra::QuorraUnload); }

// Works on the quorra client throughout: it asks the module where its data block lies, copies
// envData there and then has the block applied.
int VelmarSetConfiguration(host::ByteView envData, host::EeAddress eventRecord) {
  if (!gQuorra.Running()) return -1;
  gQuorra.Clear();
  // The reply word is an address here, so it is taken as unsigned and only 0 counts as a failure.
  const uint32_t block = static_cast<uint32_t>(gQuorra.Call(quorra::QuorraGetEnvDataAddress, 4, 4));
  if (block == 0) {
    gQuorra.Log("QuorraGetEnvDataAddress returned NULL\n");
    return -2;
  }
  // Data beyond kDataBlockSize is cut off so that the copy cannot run past the module's block. The
  // copy is waited for, because the next call applies what it brought.
  QuorraDmaToIop(envData.first(std::min(envData.size(), quorra::kDataBlockSize)), host::IopAddress{block}, false);
  gQuorra.Clear();
  gQuorra.Word(0, eventRecord.value);
  const int result = gQuorra.Call(quorra::QuorraSetConfiguration, 4, 4);
  gQuorra.Log("VelmarSetConfiguration returned " + std::to_string(result) + "\n");
  return result;
}

int QuorraSetCombination(std::string_view databaseName, std::string_view combinationName, host::EeAddress eventRecord) {
  if (!gQuorra.Running()) return -1;
  gQuorra.Clear();
  gQuorra.Word(quorra::kCombinationEventAddress, eventRecord.value);
  if (!gQuorra.Text(quorra::kCombinationDatabase, databaseName, quorra::kDatabaseNameSize) ||
      !gQuorra.Text(quorra::kCombinationName, combinationName, quorra::kCombinationNameSize)) {
    return -1;
  }
  const int result = gQuorra.Call(quorra::QuorraSetCombination, kRequestSize, kRequestSize);
  gQuorra.Log("QuorraSetCombination returned " + std::to_string(result) + "\n");
  return result;
}

int QuorraWatchEvents(host::EeAddress eventRecord) {
  if (!gQuorra.Running()) return -1;
  gQuorra.Clear();
  gQuorra.Word(0, eventRecord.value);
  gQuorra.Call(quorra::QuorraWatchEvents, quorra::kEventRecordSize, quorra::kEventRecordSize);
  return 0;
}

int QuorraDownInterface(int interfaceId) {
  if (!gQuorra.Running()) return -1;
  gQuorra.Clear();
  gQuorra.Word(0, static_cast<uint32_t>(interfaceId));
  // The module's answer goes to the console only; the caller gets 0 once the call has been made.
  host::Printf("QuorraDownInterface returned %d\n", gQuorra.Call(quorra::QuorraDownInterface, 4, 4));
  return 0;
}

int QuorraDNSLookup(std::string_view hostName) {
  // While a look-up is in flight its name and reply buffers are in use, so a second one is
  // dropped. That returns 0 as well; the return value does not tell the two cases apart.
  if (!gLookUp.done) return 0;
  if (hostName.size() >= kHostNameSize) {
    // A shortened name would be looked up as another host.
    gQuorra.Log("host name too long: " + std::string(hostName) + "\n");
    gLookUp.result.clear();
    return 0;
  }
  gLookUp.name.fill(0);
  std::ranges::copy(hostName, gLookUp.name.begin());
  // Lowered before Start: if the callback ran before Start returned, lowering the flag afterwards
  // would hide the finished answer.
  gLookUp.done = false;
  gLookUp.reply.assign(kHostNameSize, 0);
  // The size includes the terminator, which is there because name was zeroed and the longest
  // accepted host name leaves one byte free. A name of 10 characters sends 11 bytes.
  const bool started = gQuorra.rpc.Start(
      quorra::QuorraDNSLookup, host::AsBytes(std::string_view(gLookUp.name.data(), hostName.size() + 1)), gLookUp.reply,
      [] {
        // The text is stored before done is raised, so that whoever sees done also finds the new
        // result.
        gLookUp.result = std::string(host::ByteReader(gLookUp.reply).FixedText(quorra::kDnsReplySize));
        gLookUp.done = true;
      });
  if (!started) gLookUp.done = true;
  return 0;
}
bool QuorraDNSLookupDone() { return gLookUp.done; }
std::string QuorraDNSResult() { return gLookUp.result; }

int QuorraNetCheck() {
  if (!gCheck.done) return 0;
  gCheck.done = false;
  gCheck.reply.assign(kCheckReplySize, 0);
  const bool started = gQuorra.rpc.Start(quorra::QuorraNetCheck, {}, gCheck.reply, [] {
    gCheck.word = host::LoadScalar<int32_t>(gCheck.reply.data());
    gCheck.done = true;
  });
  // No callback follows a request that did not start, so the flag is raised here; otherwise no
  // check could start until the next successful QuorraBind.
  if (!started) gCheck.done = true;
  return 0;
}
bool QuorraNetCheckDone() { return gCheck.done; }
int QuorraNetCheckResult() { return gCheck.word; }
bool QuorraIsBusy() { return gQuorra.rpc.Busy(); }

void QuorraDmaToIop(host::ByteView source, host::IopAddress destination, bool noWait) {
  // With 16-byte units, 20 bytes are reported as padded to 32, while a full block of 4928 bytes is
  // 308 units and gives no warning.
  const size_t padded = host::RoundUp(source.size(), host::kDmaUnit);
  if (padded != source.size()) {
    gQuorra.Log("warning: SIF DMA transfer size " + std::to_string(source.size()) + " padded to " +
                std::to_string(padded) + "\n");
  }
  // None means that the transfer was not taken on, so it is offered again after an idle round
  // until an id comes back to wait for.
  host::DmaId id = host::DmaId::None;
  while ((id = host::SendToIop(destination, source)) == host::DmaId::None) host::Idle();
  if (!noWait) host::WaitDma(id);
}

int VelmarBind() { return gVelmar.Bind(); }
int VelmarUnload() { return gVelmar.Unload(velmar::VelmarUnload); }

int VelmarGetCount(std::string_view databaseName, int kind) {
  if (!gVelmar.Running()) return -1;
  gVelmar.Clear();
  gVelmar.Word(velmar::kClientArgument, static_cast<uint32_t>(kind));
  if (!gVelmar.Text(velmar::kClientDatabase, databaseName, velmar::kDatabaseNameSize)) return -1;
  const int result = gVelmar.Call(velmar::VelmarGetCount, velmar::kClientRequestSize, velmar::kClientRequestSize);
  gVelmar.Log("VelmarGetCount returned " + std::to_string(result) + "\n");
  return result;
}

int VelmarGetCombinationList(std::string_view databaseName, host::ByteSpan list) {
  if (!gVelmar.Running()) return -1;
  gVelmar.Clear();
  gVelmar.Word(velmar::kClientArgument, EeAddressOf(list.first(std::min(list.size(), kVelmarListSize))));
  if (!gVelmar.Text(velmar::kClientDatabase, databaseName, velmar::kDatabaseNameSize)) return -1;
  const int result =
      gVelmar.Call(velmar::VelmarGetCombinationList, velmar::kClientRequestSize, velmar::kClientRequestSize);
  gVelmar.Log("VelmarGetCombinationList returned " + std::to_string(result) + "\n");
  return result;
}

int VelmarGetEnvData(std::string_view databaseName, std::string_view combinationName, host::ByteSpan envBuffer) {
  if (!gVelmar.Running()) return -1;
  gVelmar.Clear();
  gVelmar.Word(velmar::kClientArgument, EeAddressOf(envBuffer));
  if (!gVelmar.Text(velmar::kClientDatabase, databaseName, velmar::kDatabaseNameSize) ||
      !gVelmar.Text(velmar::kEnvCombination, combinationName, velmar::kCombinationNameSize)) {
    return -1;
  }
  const int result = gVelmar.Call(velmar::VelmarGetEnvData, velmar::kEnvRequestSize, velmar::kEnvRequestSize);
  gVelmar.Log("VelmarGetEnvData returned " + std::to_string(result) + "\n");
  return result;
}

const uint8_t* VelmarGetCombination(host::ByteView list, int n) {
  // A list shorter than 48 + 10 * 104 = 1088 bytes counts as empty, so neither the count nor a
  // record is read from a buffer that is too small.
  const uint32_t count = list.size() >= kVelmarListSize ? host::LoadScalar<uint32_t>(list.data()) : 0;
  if (count == 0) {
    host::Print("VelmarGetCombination: pList is empty\n");
    return nullptr;
  }
  // The test for n < 1 comes first because a negative n would become a huge number in the cast.
  // The count is read from the list itself and is therefore capped by kMaxCombinations too; a
  // count of 3 accepts 1 to 3.
  if (n < 1 || static_cast<uint32_t>(n) > std::min<uint32_t>(count, velmar::kMaxCombinations)) {
    host::Printf("VelmarGetCombination: invalid Combination number (%d)\n", n);
    return nullptr;
  }
  return list.data() + velmar::kListRecords + (n - 1) * velmar::kRecordSize;
}

const uint8_t* VelmarGetDefault(host::ByteView list) {
  const uint32_t count = list.size() >= kVelmarListSize ? host::LoadScalar<uint32_t>(list.data()) : 0;
  if (count == 0) {
    host::Print("VelmarGetDefault: pList is empty\n");
    return nullptr;
  }
  const uint32_t index = host::LoadScalar<uint32_t>(list.data() + velmar::kListDefault);
  // The stored default counts from 0, unlike n in VelmarGetCombination: index 0 is the record that
  // n = 1 gives, and an index equal to the count is already one too far.
  if (index >= count || index >= velmar::kMaxCombinations) {
    host::Printf("VelmarGetDefault: invalid defaultIndex (%d)\n", static_cast<int>(index));
    return nullptr;
  }
  return list.data() + velmar::kListRecords + index * velmar::kRecordSize;
}
