// quorra, the network interface control module: applies a configuration from the main processor's data block or
// from the saved database, follows the interface's events for the main processor, takes interfaces down and looks
// names up.

#include <optional>

#include "host/base/ByteReader.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Sync.h"
#include "host/kernel/System.h"
#include "host/memory/Memory.h"
#include "host/modules/Loader.h"
#include "host/modules/Module.h"
#include "host/net/Environment.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"
#include "iop/quorra/Builder.h"
#include "iop/quorra/protocol.h"

namespace quorra {
namespace {

using namespace std::chrono_literals;
using host::net::InterfaceEvent;

// The priority of the service thread, on which rpcDispatch and the wait in setConfiguration run.
constexpr int kRpcPriority = 121;
// How long setConfiguration waits for the interface before it gives up.
constexpr host::Time kApplyTime = 4s;
constexpr host::Time kLookUpTime = 4000ms;
// Retries come after the first try, so a name is looked up at most twice, with a limit of 4
// seconds each time.
constexpr int kLookUpRetries = 1;
/// Events 1 (attached) and 6 (configuration accepted).
constexpr uint32_t kAppliedBits = 0x21;
/// The stack's event after Configured, which the simulated interface never raises.
constexpr int kConfigurationCleared = 7;
/// The interface's flags and address; the two status texts of a dial-up interface.
enum class ControlCode : uint32_t {
  GetFlags = 8,
  GetAddress = 9,
  GetStatusText = 0x90008003,
  GetErrorText = 0x90008038,
};

void Say(std::string_view text) {
  host::Print("quorra> ");
  host::Print(text);
}

/// The size of the answer that each code reads.
int AnswerSize(ControlCode code) {
  // The sizes appear only in the line that control prints when it fails; no buffer is sized by
  // them.
  switch (code) {
    case ControlCode::GetFlags:
      return 4;
    case ControlCode::GetAddress:
      return 16;
    default:
      return 256;
  }
}

// The code affects the log line alone. The whole status comes back and the caller picks the field
// it wants; the result is empty when the stack has no interface of this id.
std::optional<host::net::InterfaceStatus> control(int id, ControlCode code) {
  auto status = host::net::Interface(id);
  if (!status) {
    host::Printf("razInetInterfaceControl(0x%x,0x%x,0x%p,%d) -> %d\n", id, static_cast<unsigned>(code),
                 static_cast<const void*>(&status), AnswerSize(code), host::net::kNotFound);
  }
  return status;
}

// Requests arrive on the service thread through rpcDispatch, and the stack reports interface
// events through ievHandler. The two meet in mWatch, which says whom to tell and which interface
// to follow, and in mFlag, on which setConfiguration waits for the events of the configuration it
// has just applied.
class Quorra : public host::Module {
 public:
  host::Residency Start(std::span<const std::string> /*arguments*/) override {
    razNetcnfifDataInit(mDataBlock.Span());
    mWatch.target = 0;
    mWatch.watched = -1;
    mHandler =
        host::net::AddEventHandler([this](int id, InterfaceEvent event) { ievHandler(id, static_cast<int>(event)); });
    mFlag.emplace("quorra's interface events");
    // The service starts last, since its requests use the data block and the event flag.
    mServer.emplace(
        QUORRA_RPC, "quorra", kRpcPriority, kReceiveBufferSize,
        [this](uint32_t function, host::ByteSpan buffer, size_t size) { return rpcDispatch(function, buffer, size); });
    host::Print("RPC service started\n");
    return host::Residency::Removable;
  }

  host::Residency Stop(std::span<const std::string> arguments) override {
    // With the argument "other" the module stays loaded and the log points to the unload request,
    // which removes the service first.
    if (arguments.size() > 0 && arguments[0] == "other") {
      Say("module cannot be unloaded without informing EE RPC client.\n");
      Say("please call the self-unloading RPC function instead.\n");
      return host::Residency::Removable;
    }
    destroyStatics();
    host::Print("module self stopped\n");
    return host::Residency::Gone;
  }

  ~Quorra() override { destroyStatics(); }

 private:
  // What is known of the followed interface. SendRecord copies these fields into the record for
  // the main processor.
  struct Watch {
    uint32_t target = 0;
    // The id of the interface being followed, or -1 to accept events from any of them.
    int32_t watched = -1;
    uint32_t event = 0;
    int32_t state = 0;
    std::string message;
  };

  // Runs from both Stop and the destructor. The exchange leaves 0 behind, so the handler is
  // removed once.
  void destroyStatics() {
    if (mHandler) host::net::RemoveEventHandler(std::exchange(mHandler, 0));
    mAlarm.Cancel();
  }

  // The request and the reply share one buffer, so a case has to read its arguments before it
  // stores a result. A case that stores nothing sends the request's bytes back.
  host::ByteView rpcDispatch(uint32_t function, host::ByteSpan buffer, size_t size) {
    host::ByteReader request(buffer.first(std::min(size, buffer.size())));
    switch (function) {
      case QuorraGetEnvDataAddress:
        // Tells the main processor where in IOP memory the data block lies; QuorraSetConfiguration
        // later reads the configuration from that block.
        host::StoreScalar<uint32_t>(buffer.data(), mDataBlock.Start().value);
        break;
      case QuorraSetConfiguration: {
        const uint32_t target = request.U32();
        razNetcnfifDataDump(mDataBlock.Span());
        // The write adds to the environment, so the previous configuration has to go first.
        // loadEnv does this itself for a saved combination.
        resetEnv(mEnvironment);
        int result = razNetcnfifWriteEnv(mEnvironment, mDataBlock.Span(), 0);
        if (result >= 0) result = setConfiguration(target);
        host::StoreScalar<int32_t>(buffer.data(), result);
        break;
      }
      case QuorraSetCombination: {
        // The event address, the database name and the combination name follow one another from
        // this offset, so they must be read in this order.
        request.Seek(kCombinationEventAddress);
        const uint32_t target = request.U32();
        const std::string database(request.FixedText(kDatabaseNameSize));
        const std::string combination(request.FixedText(kCombinationNameSize));
        int result = loadEnv(mEnvironment, database, combination);
        if (result >= 0) result = setConfiguration(target);
        host::StoreScalar<int32_t>(buffer.data(), result);
        break;
      }
      case QuorraWatchEvents:
        // An address of 0 stops the records; ievHandler goes on following events without sending
        // them.
        mWatch.target = request.U32();
        break;
      case QuorraDownInterface:
        host::net::SetAutomaticMode(false);
        host::net::TakeDown(request.I32());
        break;
      case QuorraDNSLookup:
        rpcDNSLookup(buffer, size);
        break;
      case QuorraNetCheck:
        host::StoreScalar<uint32_t>(buffer.data(), rpcNetCheck());
        break;
      case QuorraUnload:
        // The service goes before the module does, so no further request can reach an object that
        // is being unloaded.
        mServer->Remove();
        host::Print("RPC service stopped\n");
        if (host::UnloadSelf(*this)) Say("module self unloaded\n");
        break;
      default:
        host::Printf("quorra> unrecognized function id %d\n", static_cast<int>(function));
        break;
    }
    return buffer;
  }

  // Completes the interface record before it is applied. A PPP interface without PPPoE gets its
  // redial count from its phone numbers: three give 2, one gives 0, none gives -1. An interface
  // with neither takes its type from the device record, and one with PPPoE is left alone.
  void patchEnv() {
    if (!mEnvironment.root || mEnvironment.root->pairs.empty()) return;
    host::net::NetPair& pair = mEnvironment.root->pairs.front();
    if (!pair.interface) return;
    host::net::NetRecord& ifc = *pair.interface;
    const bool pppoe = ifc.Number("pppoe", 255) == 1;
    // This kPpp is a value of the type field; the host::net::kPpp tested in ievHandler is a bit in
    // the interface's flags.
    if (ifc.Number("type") == kPpp && !pppoe) {
      int numbers = 0;
      for (const char* key : {"phone_numbers1", "phone_numbers2", "phone_numbers3"}) numbers += !ifc.Text(key).empty();
      ifc.redialCount = numbers - 1;
    }
    // Without a device record there is no type to take.
    if (ifc.Number("type") != kPpp && !pppoe && pair.device) ifc.numbers["type"] = pair.device->Number("type");
  }

  // Returns the id of the interface that came up, or the error that stopped it. The target is
  // stored before the apply, so events raised while it runs already reach the main processor.
  int setConfiguration(uint32_t target) {
    patchEnv();
    razNetcnfifEnvDump(mEnvironment);
    mWatch.target = target;
    host::net::SetAutomaticMode(true);
    // Events from before this apply must not answer it.
    mFlag->Clear(~0u);
    if (const int result = host::net::ApplyEnvironment(mEnvironment); result != 0) {
      host::Printf("razInetCtlSetConfiguration failed with %d\n", result);
      host::net::SetAutomaticMode(false);
      return result;
    }
    const host::ThreadId thread = host::CurrentThread();
    // The wait has no time limit of its own. This alarm ends it after 4 seconds by releasing the
    // service thread, which the code below sees as Released.
    mAlarm.After(kApplyTime, [thread] { host::ReleaseWait(thread); });
    const auto outcome = mFlag->Wait(kAppliedBits, host::EventFlag::Match::All, host::EventFlag::Then::Clear);
    if (outcome.result == host::WaitResult::Released) {
      host::Print("no suitable interface found for this configuration\n");
      host::net::SetAutomaticMode(false);
      return kNoSuitableInterface;
    }
    // An alarm left running would release some later wait of this same thread.
    mAlarm.Cancel();
    // ievHandler puts the id above bit 15. For interface 2, events 1 and 6 set 0x20001 and
    // 0x20020, which together make 0x20021, and the shift gives 2.
    return static_cast<int>(outcome.bits >> 16);
  }

  void ievHandler(int id, int event) {
    const auto flagsOf = control(id, ControlCode::GetFlags);
    const uint32_t flags = flagsOf ? flagsOf->flags : 0;
    // Once interface 3 has started, events from the others are dropped here, and they set no bits
    // for a waiting apply. Detached, Stopped or Failed from interface 3 opens the watch to any
    // interface again.
    if (mWatch.watched == -1 || mWatch.watched == id) {
      mWatch.event = static_cast<uint32_t>(event);
      const auto status = host::net::Interface(id);
      // The interface may already be gone when its event arrives; its state then counts as 0.
      mWatch.state = status ? static_cast<int32_t>(status->state) : 0;
      const bool hasText = flags & host::net::kHasStatusText;
      switch (event) {
        case static_cast<int>(InterfaceEvent::Attached):
          mWatch.message = "Attached";
          if (mWatch.state == 1 && hasText) {
            if (const auto attached = control(id, ControlCode::GetStatusText)) mWatch.message = attached->statusText;
          }
          break;
        case static_cast<int>(InterfaceEvent::Detached):
          mWatch.watched = -1;
          mWatch.message = "Detached";
          break;
        case static_cast<int>(InterfaceEvent::Started):
          // The watch changes before the record is sent, so the record for Started carries the id,
          // and those for Stopped and Detached carry -1.
          mWatch.watched = id;
          if (const auto address = control(id, ControlCode::GetAddress)) {
            mWatch.message = host::net::Ipv4Text(address->address);
          }
          break;
        case static_cast<int>(InterfaceEvent::Stopped):
          mWatch.watched = -1;
          mWatch.message = "Stopped";
          break;
        case static_cast<int>(InterfaceEvent::Failed):
          mWatch.watched = -1;
          if (hasText) {
            if (const auto failed = control(id, ControlCode::GetErrorText)) mWatch.message = failed->statusText;
          }
          break;
        case static_cast<int>(InterfaceEvent::Configured):
        case kConfigurationCleared:
          mWatch.message.clear();
          break;
        default:
          host::Printf("(ID %d) Unrecognized inetctl event %d\n", id, event);
          break;
      }
      host::Printf("quorra> watched ID=%d, event %d, state -> %d,\t\"%s\"\n", mWatch.watched, event, mWatch.state,
                   mWatch.message.c_str());
      if (mWatch.target != 0) SendRecord();
      // An event number past 16 would shift its bit into the interface id that the apply reads back.
      if (!(flags & host::net::kPpp) && event >= 1 && event <= 16)
        mFlag->Set(static_cast<uint32_t>(id) << 16 | 1u << (event - 1));
    }
    host::Print("leaving ievHandler...\n");
  }

  void SendRecord() {
    host::Bytes record(kEventRecordSize);
    host::StoreScalar<uint32_t>(record.data() + kEventTarget, mWatch.target);
    host::StoreScalar<int32_t>(record.data() + kEventWatched, mWatch.watched);
    host::StoreScalar<uint32_t>(record.data() + kEventNumber, mWatch.event);
    host::StoreScalar<int32_t>(record.data() + kEventState, mWatch.state);
    // The text is cut one short of its field, so the copy never reaches the last byte, which is
    // left for the ending zero.
    const std::string message = mWatch.message.substr(0, kEventMessageSize - 1);
    std::copy(message.begin(), message.end(), record.begin() + kEventMessage);
    // An address from the main processor that lies outside its memory sends nothing.
    if (!host::EeMemory().TryAt(host::EeAddress{mWatch.target}, kEventRecordSize)) return;
    // None means that the transfer was not accepted, so the send is repeated until it is.
    while (host::SendToEe(host::EeAddress{mWatch.target}, record) == host::DmaId::None) {
    }
  }

  void rpcDNSLookup(host::ByteSpan buffer, size_t size) {
    // The name is copied out first because the reply is written over the same bytes.
    const std::string name(host::ByteReader(buffer.first(std::min(size, buffer.size()))).FixedText(size));
    host::net::Ipv4 address = 0;
    int result = host::net::kTimedOut;
    // Only a time-out is tried again; another error or an answer ends the loop at once.
    for (int attempt = 0; attempt <= kLookUpRetries && result == host::net::kTimedOut; ++attempt) {
      result = host::net::LookUp(name, address, kLookUpTime);
    }
    // The zeros serve twice: on failure they are the reply, an empty text, and on success they end
    // the address.
    std::fill_n(buffer.begin(), kDnsReplySize, 0);
    if (result < 0) {
      host::Printf("quorra> razInetName2Address: error %d\n", result);
      return;
    }
    const std::string text = host::net::Ipv4Text(address).substr(0, kDnsReplySize - 1);
    std::copy(text.begin(), text.end(), buffer.begin());
  }

  // Answers 1 at the first interface that is up or running, and 0 when the list is empty or holds
  // none.
  uint32_t rpcNetCheck() {
    const std::vector<int> ids = host::net::Interfaces();
    host::Printf("razInetGetInterfaceList returned: %i.\n", static_cast<int>(ids.size()));
    if (ids.empty()) {
      host::Printf("razInetGetInterfaceList() returned 0.\n");
      return 0;
    }
    for (size_t position = 0; position < ids.size(); ++position) {
      host::Printf("\nchecking interface %i...\n", ids[position]);
      const auto status = host::net::Interface(ids[position]);
      // An interface can vanish between the listing and this query; it is passed over and the
      // search goes on.
      if (!status) {
        host::Printf("razInetInterfaceControl(razInetCC_GetFlags) failed. err: %i.\n", host::net::kNotFound);
        continue;
      }
      host::Printf("razInetInterfaceControl returned: %i, flags=%0x.\n", 0, status->flags);
      if (status->flags & host::net::kUp) {
        host::Printf("found an 'up' interface! id = %i.\n", static_cast<int>(position));
        return 1;
      }
      if (status->flags & host::net::kRunning) {
        host::Printf("found a 'running' interface! id = %i.\n", static_cast<int>(position));
        return 1;
      }
    }
    host::Printf("did not find an 'up' or 'running' network interface.\n");
    return 0;
  }

  // Held in IOP memory because the main processor is given its address.
  host::Buffer<host::Processor::Iop> mDataBlock{kDataBlockSize};
  host::net::Environment mEnvironment{kEnvironmentArea};
  Watch mWatch;
  int mHandler = 0;
  // The low 16 bits stand for events 1 to 16 and the high 16 hold the interface id.
  std::optional<host::EventFlag> mFlag;
  host::Event mAlarm;
  std::optional<host::RpcServer> mServer;
};

const host::ModuleRegistration<Quorra> kRegistration("quorra");

}  // namespace
}  // namespace quorra
