/*
 * Simulates the console's single network interface as a chain of timed steps on the record in
 * Stack. Configure removes the old interface and schedules Attach, which leads to Start either
 * after one delay or, for dial-up, through Dial and the PppStep sequence, where a scripted outcome
 * may end in Fail instead. Stages are announced to the registered handlers through Stack::Fire.
 * The record's id stays 0 until Attach runs, and the query and removal functions use that to tell
 * an interface that does not show yet.
 */
#include "host/kernel/Settings.h"
#include "host/net/Stack.h"

namespace host::net {
namespace {

using namespace std::chrono_literals;

// Must not be 0, which marks a record that has not attached.
constexpr int kInterfaceId = 1;
// The delays add up: after Configure, an interface with DHCP starts at about 1050 ms, a static one
// at 350 ms, and a dial-up one at 50 + 600 + 3 * 200 = 1250 ms.
constexpr Time kAttachTime = 50ms;
constexpr Time kDhcpTime = 1s;
constexpr Time kStaticTime = 300ms;
/// How long a dial-up interface spends on each step before it starts.
constexpr Time kDialTime = 600ms;
constexpr Time kPppStepTime = 200ms;
constexpr const char* kPppSteps[] = {"LCP", "Auth", "IPCP"};

std::array<uint8_t, 6> HardwareAddress(Ipv4 address) {
  return {0x02,
          0x00,
          static_cast<uint8_t>(address >> 24),
          static_cast<uint8_t>(address >> 16),
          static_cast<uint8_t>(address >> 8),
          static_cast<uint8_t>(address)};
}

// Fills in the whole status before firing Started, so a handler that asks for the interface or its
// name servers already sees the final values.
void Start(const Configuration& configuration) {
  Stack& stack = GetStack();
  InterfaceStatus& status = stack.interface->status;
  status.state = InterfaceState::Started;
  status.flags |= kUp | kRunning;
  status.address = configuration.address.value_or(OwnAddress());
  status.netmask = kSubnetMask;
  status.broadcast = SubnetBroadcast();
  status.nameServers = configuration.nameServers;
  // DHCP and dial-up would normally be given a name server, so loopback stands in when none is
  // configured. A static Ethernet configuration without one keeps an empty list.
  if (status.nameServers.empty() && (configuration.dhcp || configuration.kind == InterfaceKind::DialUp)) {
    status.nameServers = {kLoopback};
  }
  if (configuration.kind == InterfaceKind::DialUp) status.statusText = "Connected";
  stack.Fire(kInterfaceId, InterfaceEvent::Started);
}

constexpr size_t kAuthStep = 1;
constexpr std::string_view kConnects = "connect";

bool FailsLogIn(std::string_view outcome) { return outcome.starts_with("AUTH") || outcome.starts_with("DISCONNECT"); }

// The record stays in place in the Failed state, so its status text can still be read until the
// interface is taken down or configured again.
void Fail(std::string statusText) {
  Stack& stack = GetStack();
  InterfaceStatus& status = stack.interface->status;
  status.state = InterfaceState::Failed;
  status.statusText = std::move(statusText);
  stack.Fire(kInterfaceId, InterfaceEvent::Failed);
}

// Shows one step's name, waits, and calls itself for the next. Step 3 is past the end of the list
// and starts the interface at once.
void PppStep(const Configuration& configuration, size_t step, std::string outcome) {
  InterfaceRecord& record = *GetStack().interface;
  if (step == std::size(kPppSteps)) return Start(configuration);
  record.status.statusText = kPppSteps[step];
  record.step.After(kPppStepTime, [configuration, step, outcome] {
    // A refused log-in shows only when the Auth step ends, 600 + 200 + 200 = 1000 ms after dialing
    // began.
    if (step == kAuthStep && FailsLogIn(outcome)) return Fail(outcome);
    PppStep(configuration, step + 1, outcome);
  });
}

void Dial(const Configuration& configuration) {
  Stack& stack = GetStack();
  InterfaceRecord& record = *stack.interface;
  record.status.statusText = "Dialing";
  std::string outcome(kConnects);
  // The script entry is used up when dialing begins, not when its outcome takes effect. An empty
  // script leaves the outcome at a connection.
  if (!stack.modemScript.empty()) {
    outcome = std::move(stack.modemScript.front());
    stack.modemScript.pop_front();
  }
  record.step.After(kDialTime, [configuration, outcome] {
    // A log-in failure still gets through the dial, as the modem itself connected. Any other text,
    // such as BUSY, fails here without reaching a PPP step.
    if (outcome == kConnects || FailsLogIn(outcome)) return PppStep(configuration, 0, outcome);
    Fail(outcome);
  });
}

void Attach(const Configuration& configuration) {
  Stack& stack = GetStack();
  InterfaceStatus& status = stack.interface->status;
  status.id = kInterfaceId;
  status.kind = configuration.kind;
  status.state = InterfaceState::Attached;
  status.hardwareAddress = HardwareAddress(OwnAddress());
  const bool dialUp = configuration.kind == InterfaceKind::DialUp;
  status.linkUp = !dialUp;
  // Cleared first, because the lines below only add bits.
  status.flags = 0;
  if (dialUp) status.flags |= kHasStatusText | kPpp;
  if (configuration.pppoe) status.flags |= kPpp;
  if (configuration.dhcp && !dialUp) status.flags |= kDhcp;
  // The stack accepts the configuration for the interface, and then the interface attaches with it.
  stack.Fire(kInterfaceId, InterfaceEvent::Configured);
  if (!stack.interface) return;  // a handler took it down
  stack.Fire(kInterfaceId, InterfaceEvent::Attached);
  if (!stack.interface) return;  // a handler took it down
  stack.interface->status.state = InterfaceState::Starting;
  if (dialUp) return Dial(configuration);
  stack.interface->step.After(configuration.dhcp ? kDhcpTime : kStaticTime, [configuration] { Start(configuration); });
}

}  // namespace

int Configure(const Configuration& configuration) {
  // Comes before the adaptor check, so an existing interface goes away even when no new one can be
  // made.
  TakeAllDown();
  if (!GetSettings().networkAdaptor) return 0;
  Stack& stack = GetStack();
  stack.interface = std::make_unique<InterfaceRecord>();
  // The callback holds its own copy of the configuration, since the caller's may be gone by the
  // time it runs.
  stack.interface->step.After(kAttachTime, [configuration] { Attach(configuration); });
  return 0;
}

int TakeDown(int id) {
  Stack& stack = GetStack();
  // Id 0 is refused explicitly, because a record that has not attached would otherwise match it.
  if (!stack.interface || stack.interface->status.id != id || id == 0) return kNotFound;
  // Read before the reset destroys the record. Stopped is fired only for an interface that had
  // started; a failed one gives just Detached.
  const bool started = stack.interface->status.state == InterfaceState::Started;
  // The record goes before the events, so a handler that looks the interface up finds nothing.
  stack.interface.reset();
  if (started) stack.Fire(id, InterfaceEvent::Stopped);
  stack.Fire(id, InterfaceEvent::Detached);
  return 0;
}

void TakeAllDown() {
  Stack& stack = GetStack();
  if (!stack.interface) return;
  if (stack.interface->status.id == 0) {
    // No Attached event was fired for it, so it goes without a Detached one.
    stack.interface.reset();  // it had not attached yet
  } else {
    TakeDown(stack.interface->status.id);
  }
}

std::vector<int> Interfaces() {
  const Stack& stack = GetStack();
  if (!stack.interface || stack.interface->status.id == 0) return {};
  return {stack.interface->status.id};
}

std::optional<InterfaceStatus> Interface(int id) {
  const Stack& stack = GetStack();
  if (!stack.interface || stack.interface->status.id != id || id == 0) return std::nullopt;
  return stack.interface->status;
}

std::vector<Ipv4> NameServers() {
  const Stack& stack = GetStack();
  if (!stack.interface || stack.interface->status.state != InterfaceState::Started) return {};
  return stack.interface->status.nameServers;
}

int AddEventHandler(EventHandler handler) {
  Stack& stack = GetStack();
  // The counter only goes up, so the handle of a removed handler is not given out again.
  stack.handlers.emplace(++stack.lastHandler, std::move(handler));
  return stack.lastHandler;
}

void RemoveEventHandler(int handle) { GetStack().handlers.erase(handle); }

void RaiseEvent(int id, InterfaceEvent event) { GetStack().Fire(id, event); }

void FailNextDial(std::string statusText) { ScriptModem(std::move(statusText)); }

// Entries wait in order, and each dial-up takes one from the front.
void ScriptModem(std::string outcome) { GetStack().modemScript.push_back(std::move(outcome)); }

void Stack::Fire(int id, InterfaceEvent event) {
  // A handler may remove itself or others.
  std::vector<int> handles;
  // Works from a copy of the handles, since a handler may change the map during the loop. Handlers
  // added meanwhile do not get this event.
  for (const auto& [handle, handler] : handlers) handles.push_back(handle);
  for (const int handle : handles) {
    if (const auto found = handlers.find(handle); found != handlers.end()) {
      // Copied so that the function object outlives its own removal from the map while it runs.
      const EventHandler handler = found->second;
      handler(id, event);
    }
  }
}

}  // namespace host::net
