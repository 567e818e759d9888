/*
 * Brings the console's network interface up and down from the combinations stored on the memory
 * card. After Init, ReadCombinations fills the list, SelectCombination picks an entry, and Connect
 * fetches its settings, loads the drivers and applies the configuration. Poll must then run
 * regularly, since it watches the event record and the deadline and reports how the attempt ended.
 * Outcomes reach the caller as messages to the sink, so a return value of 1 does not mean success.
 */
#include "vorn/net/lobby/InternetConnectionManager.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "host/base/Bytes.h"
#include "iop/quorra/protocol.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/app/IopModules.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/time/Timer.h"
#include "vorn/net/FixedFields.h"
#include "vorn/platform/netconfig/NetConfigClients.h"
#include "vorn/platform/power/PowerOff.h"

namespace {

constexpr std::string_view kDatabase = "mc0:";
// Stands for no deadline: 2^32 - 1 milliseconds, about 49 days. It needs the 64-bit type to stay
// positive.
constexpr int64_t kNever = 4294967295LL;

// A combination record of velmar's list.
constexpr size_t kRecordSize = 104;
// The three texts fill the rest of the record without gaps: 8 + 32 = 40, 40 + 32 = 72 and 72 + 32
// = 104, the record size.
constexpr size_t kRecordName = 8;
constexpr size_t kRecordDevice = 40;
constexpr size_t kRecordInterface = 72;
constexpr size_t kRecordTextSize = 32;
// Nth walks this many slots, so the list buffer must reach at least 48 + 10 * 104 = 1088 bytes.
constexpr int kMaxRecords = 10;
/// What the list puts before the name that a player gave a combination.
constexpr std::string_view kCombinationPrefix = "Combination";

// The interface states and events that an event record reports.
constexpr int kInterfaceStarted = 3;
constexpr int kInterfaceFailedState = 5;
constexpr int kInterfaceFailedEvent = 5;

// Positions in the configuration data block.
constexpr size_t kVendorAt = 3584;
constexpr size_t kDeviceTypeAt = 4876;
constexpr size_t kDialFlagAt = 4901;
constexpr int kDialUpType = 2;
/// The start of the vendor text of the console maker's own adaptor and modem.
constexpr std::string_view kOwnVendor = "Sam";

// Turns a library error into the code that the messages carry; an unlisted one, 0 included,
// becomes -2. Map a code only once: -8 gives -4, which a second pass would turn into -3.
int MapCode(int code) {
  switch (code) {
    case -18:
      return -6;
    case -17:
      return -13;
    case -15:
      return -7;
    case -8:
      return -4;
    case -4:
      return -3;
    default:
      return -2;
  }
}

class InternetConnectionManager_DZ2 : public InternetConnectionManager {
 public:
  InternetConnectionManager_DZ2()
      : mList(kVelmarListSize), mEnv(quorra::kDataBlockSize), mEvents(quorra::kEventRecordSize) {}

  void Init() override {
    VelmarBind();
    QuorraBind();
    // Comes after the binding because it already calls Quorra; it clears any interface still up
    // and the deadline.
    StopConnecting();
  }

  int Poll() override {
    if (mConnecting) {
      QuorraIsBusy();
      const uint8_t* record = mEvents.Span().data();
      const int watched = host::LoadScalar<int32_t>(record + quorra::kEventWatched);
      const int event = host::LoadScalar<int32_t>(record + quorra::kEventNumber);
      const int state = host::LoadScalar<int32_t>(record + quorra::kEventState);
      const ZuStr text = FieldText(record + quorra::kEventMessage, quorra::kEventMessageSize);
      if (state != mLastState) {
        ConsolePrintf("watched ID=%d, event %d, state %d -> %d,\t\"%s\"\n", watched, event, mLastState, state,
                      text.c_str());
      }
      mLastState = state;
      if (state == kInterfaceStarted) {
        Send(InternetConnectAttemptMsg(true, 1));
        // Back to 0 so that the next attempt logs its state changes from the start.
        mLastState = 0;
        mConnecting = false;
      } else if (state == kInterfaceFailedState && event == kInterfaceFailedEvent) {
        Send(InternetConnectAttemptMsg(false, -2, text));
        mConnecting = false;
        mLastState = 0;
      }
      // The deadline is judged whatever this poll saw: an interface that comes up too late is taken down again.
      if (mDeadline < GetTimeMs()) {
        // After a late success the sink gets two messages in one poll, first the success and then
        // the timeout; the second one holds.
        mConnecting = false;
        mLastState = 0;
        StopConnecting();
        mDeadline = kNever;
        Send(InternetConnectAttemptMsg(false, InternetMsg::kTimedOut));
      }
    }
    if (mDisconnecting) {
      QuorraIsBusy();
      // The end of a disconnection is counted in polls, not read from the interface. A countdown
      // of 3 takes three polls to reach 0, and the fourth sends the message and resets it.
      if (mDisconnectCountdown == 0) {
        mDisconnectCountdown = kDisconnectPolls;
        mDisconnecting = false;
        Send(InternetDisconnectAttemptMsg(true, 1));
      } else {
        --mDisconnectCountdown;
      }
    }
    return 1;
  }

  int GetNumCombinations() override {
    QuorraIsBusy();
    ConsolePrintf("getting numConfigs...\n");
    // Counts the used slots by asking Nth until it gives null, so an unread list counts as 0.
    int count = 0;
    while (Nth(count)) ++count;
    if (count == 0) {
      ConsolePrintf("There were no combinations found. There may be zero combos, or no db, or no memory card.");
    }
    return count;
  }

  int GetDefaultCombination() override {
    QuorraIsBusy();
    ConsolePrintf("getting default configs...\n");
    if (!mListed) return -1;
    const uint8_t* chosen = VelmarGetDefault(mList.Span());
    for (int index = 0; const uint8_t* record = Nth(index); ++index) {
      // Compares addresses, as the default is a record inside the same list. A null or unlisted
      // default matches none and gives -1.
      if (record == chosen) return index;
    }
    return -1;
  }

  bool GetCombination(int index, ZuStr& name, ZuStr& device, ZuStr& interface) override {
    QuorraIsBusy();
    const uint8_t* record = Nth(index);
    if (!record) {
      ConsolePrintf("getNthActiveCombo() - iIndex = %i.\n", index);
      return false;
    }
    ZuStr full = FieldText(record + kRecordName, kRecordTextSize);
    std::string_view view = full.View();
    // Only the shown name loses the prefix: "CombinationHome" becomes "Home". Connect passes the
    // full stored name to velmar.
    if (view.starts_with(kCombinationPrefix)) view.remove_prefix(kCombinationPrefix.size());
    name = ZuStr(view);
    device = FieldText(record + kRecordDevice, kRecordTextSize);
    interface = FieldText(record + kRecordInterface, kRecordTextSize);
    return true;
  }

  void SelectCombination(int index) override {
    QuorraIsBusy();
    // Kept even when no such record exists; Connect looks it up again and reports the error then.
    mSelected = index;
    if (!Nth(index)) ConsolePrintf("getNthActiveCombo() - iIndex = %i.\n", index);
  }

  int StopConnecting() override {
    QuorraIsBusy();
    QuorraDownInterface(0);
    mConnecting = false;
    mDeadline = kNever;
    return 1;
  }

  int ReadCombinations() override {
    QuorraIsBusy();
    ConsolePrintf("starting to read configs...\n");
    ConsolePrintf("combolist size is %d\n", 0);
    // Cleared before the read, so that after a failure Nth finds nothing instead of records from a
    // buffer that may be partly overwritten.
    mListed = false;
    const int result = VelmarGetCombinationList(kDatabase, mList.Span());
    if (result < 0) {
      ConsolePrintf("cnf list error: err = %i.\n", result);
      const int code = MapCode(result);
      Send(InternetCombinationLoadMsg(false, code));
      return code;
    }
    mListed = true;
    ConsolePrintf("done reading configs...\n");
    ConsolePrintf("combolist size is %d\n", ListedCount());
    Send(InternetCombinationLoadMsg(true, 1));
    return 1;
  }

  int Connect() override {
    const uint8_t* record = Nth(mSelected);
    if (!record) {
      ConsolePrintf("getNthActiveCombo() - iIndex = %i.\n", mSelected);
      Send(InternetConnectAttemptMsg(false, InternetMsg::kConnectionError));
      return 1;
    }
    const ZuStr name = FieldText(record + kRecordName, kRecordTextSize);
    const int env = VelmarGetEnvData(kDatabase, name.View(), mEnv.Span());
    if (env < 0) {
      ConsolePrintf("VelmarGetEnvData() error: err = %i.\n", env);
      Send(InternetConnectAttemptMsg(false, -6));
      return 1;
    }
    const int result = SetUpDrivers();
    ConsolePrintf("came back from initInet()...\n");
    // Only a positive result starts the watching in Poll; 0 counts as a failure too.
    if (result > 0) {
      mConnecting = true;
    } else {
      Send(InternetConnectAttemptMsg(false, MapCode(result)));
    }
    return 1;
  }

  int Disconnect() override {
    QuorraDownInterface(0);
    // Sends nothing yet; Poll reports the end once its countdown has run out.
    mDisconnecting = true;
    return 1;
  }

 private:
  /// The number of combinations that velmar wrote at the head of the list.
  int ListedCount() const { return host::LoadScalar<int32_t>(mList.Span().data()); }

  /// The index-th record that holds a combination, counting from 0.
  const uint8_t* Nth(int index) const {
    if (!mListed || index < 0) return nullptr;
    for (int n = 1; n <= kMaxRecords; ++n) {
      const uint8_t* record = mList.Span().data() + 48 + (n - 1) * kRecordSize;
      // A zero first word marks an empty slot, which does not count. With slots 1 and 3 used,
      // index 1 skips slot 2 and returns the third record, at 48 + 2 * 104 = 256.
      if (host::LoadScalar<uint32_t>(record) == 0) continue;
      if (index-- == 0) return record;
    }
    return nullptr;
  }

  // Picks the deadline and drivers from the settings, then applies them; the drivers are loaded
  // first. Dialling gets no deadline, so Poll does not time it out.
  int SetUpDrivers() {
    const uint8_t* env = mEnv.Span().data();
    const bool dialUp = host::LoadScalar<int32_t>(env + kDeviceTypeAt) == kDialUpType &&
                        (env[kDialFlagAt] == 0 || env[kDialFlagAt] == 255);
    const bool own = FieldText(env + kVendorAt, quorra::kTextFieldSize).View().starts_with(kOwnVendor);
    if (!dialUp) {
      mDeadline = GetTimeMs() + kBroadbandTimeoutMs;
      if (own) LoadAdaptor("smap", {}, {});
    } else {
      mDeadline = kNever;
      if (own) {
        LoadAdaptor("spduart", {"dial=host0:vorn/dial_spd.cnf"}, {"dial=cdrom0:\\VORN\\DIAL_SPD.CNF;1"});
      } else {
        LoadIopModule("cxtmdm", {"dial=host0:vorn/dial_cxt.cnf"}, {"dial=cdrom0:\\VORN\\DIAL_CXT.CNF;1"});
      }
    }
    const int result = VelmarSetConfiguration(mEnv.Span(), mEvents.Start());
    if (result <= 0) {
      ConsolePrintf("ifId = %i. msg = %s.\n", result,
                    FieldText(mEvents.Span().data() + quorra::kEventMessage, quorra::kEventMessageSize).c_str());
    }
    return result;
  }

  void LoadAdaptor(const char* driver, const std::vector<std::string>& hostArguments,
                   const std::vector<std::string>& discArguments) {
    // A result of 1 is taken to mean that no adaptor is present, so neither the driver nor the
    // power-off handler is installed. The caller still applies the configuration, and its result
    // decides the attempt.
    if (LoadIopModule("dev9") == 1) {
      ConsolePrintf("tried to load a net adaptor config w/o a net adaptor.\n");
      return;
    }
    LoadIopModule(driver, hostArguments, discArguments);
    InstallPowerOffHandler(kPowerOffNetworkAdaptor);
  }

  void Send(Message&& message) {
    // Without a sink the message is dropped. It is a temporary that ends with the call, so a sink
    // must copy what it wants to keep.
    if (mSink) mSink->Receive(message);
  }

  int mSelected = -1;
  int mLastState = 0;
  int mDisconnectCountdown = kDisconnectPolls;
  int64_t mDeadline = kNever;
  bool mListed = false;
  host::EeBuffer mList;
  host::EeBuffer mEnv;
  host::EeBuffer mEvents;

  friend class InternetConnectionManager;
};

std::unique_ptr<InternetConnectionManager>& TheManager() {
  static std::unique_ptr<InternetConnectionManager> manager;
  return manager;
}

}  // namespace

InternetConnectionManager* InternetConnectionManager::Create() {
  // Replaces and destroys an earlier manager, so pointers to that one become invalid. The caller
  // still has to call Init.
  TheManager() = std::make_unique<InternetConnectionManager_DZ2>();
  return TheManager().get();
}

InternetConnectionManager* InternetConnectionManager::Instance() { return TheManager().get(); }

int InternetConnectionManager::Shutdown() {
  // The interface is taken down only if a manager exists; a second call therefore does nothing.
  if (TheManager()) QuorraDownInterface(0);
  TheManager().reset();
  return 1;
}

MsgSink* InternetConnectionManager::SetSink(MsgSink* sink) {
  InternetConnectionManager* manager = Instance();
  // Without a manager the sink is not remembered, so set it after Create. Null also comes back
  // when there was no earlier sink.
  if (!manager) return nullptr;
  MsgSink* previous = manager->mSink;
  manager->mSink = sink;
  return previous;
}
