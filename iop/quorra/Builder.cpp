/*
 * Builds the network stack's environment from the configuration block or from a saved database
 * entry, and prints both forms. For a block, put_attach fills one record in the environment's
 * current slot and root_link moves it into the first pair below the root; a combination does this
 * for the interface and then the device. Root, pair and records are each charged to the
 * environment's area through Allocate before they are made, and a refusal becomes kNoMemory.
 * razNetcnfifWriteEnv adds to what is there, so a fresh configuration needs resetEnv first, while
 * loadEnv resets by itself.
 */
#include "iop/quorra/Builder.h"

#include <cstdio>

#include "host/kernel/System.h"
#include "iop/quorra/protocol.h"

namespace quorra {
namespace {

using host::net::Command;
using host::net::Environment;
using host::net::NetRecord;

constexpr const char* kDashes = "-----------------------";

// The precisions carry the lengths because a string_view need not end in a zero. Labels are padded
// to 17 columns so that the colons line up.
void Line(std::string_view label, std::string_view value) {
  host::Printf("%-17.*s: \"%.*s\"\n", static_cast<int>(label.size()), label.data(), static_cast<int>(value.size()),
               value.data());
}
void Line(std::string_view label, int value) { Line(label, std::to_string(value)); }

/// An address worth using: some character other than dots and zeros.
bool check_address(std::string_view text) { return text.find_first_not_of(".0") != std::string_view::npos; }

// Charges the area for the root once; later calls find it and cost nothing.
bool EnsureRoot(Environment& environment) {
  if (!environment.root) {
    if (!environment.Allocate(host::net::kRootSize)) return false;
    environment.root.emplace();
  }
  return true;
}

// This module works with the first pair alone, so put_net and root_link can both call this and the
// pair is still charged once.
bool EnsurePair(Environment& environment) {
  if (!EnsureRoot(environment)) return false;
  if (environment.root->pairs.empty()) {
    if (!environment.Allocate(host::net::kPairSize)) return false;
    environment.root->pairs.emplace_back();
  }
  return true;
}

// The name must be one that FindDataField knows, because the result is dereferenced at once. The
// callers here pass literals.
const DataField& Field(std::string_view name) { return *FindDataField(name); }

/// Adds a name server; kBadAddress when the text is no address.
int put_ns(NetRecord& record, std::string_view text) {
  const auto address = host::net::ParseIpv4(text);
  if (!address) return kBadAddress;
  record.commands.push_back({.code = Command::Code::NameServer, .address = *address});
  return 0;
}

/// Adds the default route. It goes through the gateway only when one is given and its text is an address; a text
/// that is none leaves the route without a gateway, and the route's last conversion, the empty mask, succeeds.
int put_gw(NetRecord& record, std::string_view gateway) {
  Command route{.code = Command::Code::Route};
  if (!gateway.empty()) {
    if (const auto address = host::net::ParseIpv4(gateway)) {
      route.gateway = *address;
      route.flags = Command::kHasGateway;
    }
  }
  record.commands.push_back(route);
  return 0;
}

/// The default route and the name servers. A name server that is asked for but is no address fails the write.
int put_cmd(NetRecord& record, host::ByteView block) {
  // A dhcp of exactly 0 adds the default route; with another value none is written. A gateway made
  // up of dots and zeros counts as not given.
  if (DataNumber(block, Field("dhcp")) == 0) {
    const std::string_view gateway = DataText(block, Field("gateway"));
    put_gw(record, check_address(gateway) ? gateway : std::string_view{});
  }
  // The second server is looked at only after a usable first one, so a block that fills in
  // dns2_address alone adds no name server.
  const std::string_view first = DataText(block, Field("dns1_address"));
  if (first.empty() || !check_address(first)) return 0;
  if (const int result = put_ns(record, first); result < 0) return result;
  const std::string_view second = DataText(block, Field("dns2_address"));
  return !second.empty() && check_address(second) ? put_ns(record, second) : 0;
}

/// One record from the block: kind Interface or Device.
int put_attach(Environment& environment, host::ByteView block, WriteKind kind) {
  // Works in the current slot, so a record that an earlier failure left there is used again
  // without a second charge to the area.
  if (!environment.current) {
    if (!environment.Allocate(host::net::kRecordSize)) return kNoMemory;
    environment.current = std::make_unique<NetRecord>();
  }
  NetRecord& record = *environment.current;
  const FieldOwner owner = kind == WriteKind::Interface ? FieldOwner::Interface : FieldOwner::Device;
  bool anySet = false;
  // A record left over from a write that failed starts again with every field unset.
  record.texts.clear();
  record.commands.clear();
  // Numbers start at their field's unset value, so a field that the block leaves unset still has
  // an entry in the record.
  for (const DataField& field : kDataFields) {
    if (field.owner == owner && field.width != FieldWidth::Text) record.numbers[field.Key()] = field.unset;
  }
  for (const DataField& field : kDataFields) {
    if (field.owner != owner) continue;
    if (field.width == FieldWidth::Text) {
      // An empty text is left out of the record and does not count as set.
      if (const std::string_view text = DataText(block, field); !text.empty()) {
        record.texts[field.Key()] = std::string(text);
        anySet = true;
      }
      continue;
    }
    const int value = DataNumber(block, field);
    if (std::string_view(field.name) == "auth") {
      record.numbers["auth"] = value;  // always copied, and does not count
    } else if (value != field.unset) {
      record.numbers[field.Key()] = value;
      anySet = true;
    }
  }
  int result = 0;
  if (kind == WriteKind::Interface) result = put_cmd(record, block);
  // On a bad name server the half-built record stays in the current slot and is not linked to the
  // pair.
  if (result < 0) return result;
  // A block without a single set field for this owner gives no record. Emptying the slot also
  // makes the root_link that follows in put_net do nothing.
  if (!anySet) {
    environment.current.reset();
    return kNothingToAttach;
  }
  return result;
}

// An empty slot counts as success, which is how put_net passes over a half that has nothing set.
// Moving the record out leaves the slot empty for the next one.
int root_link(Environment& environment, WriteKind kind) {
  if (!environment.current) return 0;
  if (!EnsurePair(environment)) return kNoMemory;
  host::net::NetPair& pair = environment.root->pairs.front();
  (kind == WriteKind::Interface ? pair.interface : pair.device) = std::move(environment.current);
  return 0;
}

// Both attach names are required, and without them nothing is allocated. A half with no fields set
// is no error: root_link then replaces kNothingToAttach with 0, so the names alone are enough for
// success.
int put_net(Environment& environment, host::ByteView block) {
  const std::string_view interface = DataText(block, Field("attach_ifc"));
  const std::string_view device = DataText(block, Field("attach_dev"));
  if (interface.empty() || device.empty()) return kNothingToAttach;
  if (!EnsurePair(environment)) return kNoMemory;
  host::net::NetPair& pair = environment.root->pairs.front();
  // Both names fit their fields; the joined name is cut to the platform's 255 characters.
  pair.displayName = (std::string(interface) + " + " + std::string(device)).substr(0, kTextFieldSize - 1);
  pair.attachInterface = interface;
  pair.attachDevice = device;
  int result = 0;
  for (const WriteKind kind : {WriteKind::Interface, WriteKind::Device}) {
    // Drops a record left by an earlier failed write, so that each half starts with one of its
    // own.
    environment.current.reset();
    result = put_attach(environment, block, kind);
    if (result < 0 && result != kNothingToAttach) return result;
    result = root_link(environment, kind);
    if (result < 0) return result;
  }
  return result;
}

}  // namespace

void resetEnv(Environment& environment) { environment.Reset(kEnvironmentArea); }

int loadEnv(Environment& environment, std::string_view database, std::string_view combination) {
  resetEnv(environment);
  // The flag is set for a database whose name begins with neither mc nor pfs.
  environment.noDecode = !(database.starts_with("mc") || database.starts_with("pfs"));
  // The log lines print with %s, which needs zero-terminated text, and a string_view does not
  // promise that.
  const std::string databaseText(database), combinationText(combination);
  if (const int result = host::net::LoadEntry(database, combination, environment); result < 0) {
    host::Printf("razNetCnfLoadEntry = %d, %s \"%s\"\n", result, databaseText.c_str(), combinationText.c_str());
    return result;
  }
  // A failed load returns before this point, so the environment is sealed only after its entry has
  // been read.
  environment.Seal();
  const int result = host::net::MergeEntries(environment);
  if (result < 0) {
    host::Printf("razNetCnfMergeConf = %d, %s \"%s\"\n", result, databaseText.c_str(), combinationText.c_str());
  }
  return result;
}

// A single interface or device with nothing set reports kNothingToAttach, whereas a combination
// passes over such a half. An unknown kind leaves the result at 0, so the environment is sealed in
// that case too.
int razNetcnfifWriteEnv(Environment& environment, host::ByteView block, int kind) {
  int result = 0;
  switch (static_cast<WriteKind>(kind)) {
    case WriteKind::Combination:
      result = put_net(environment, block);
      break;
    case WriteKind::Interface:
    case WriteKind::Device:
      result = put_attach(environment, block, static_cast<WriteKind>(kind));
      if (result >= 0) result = root_link(environment, static_cast<WriteKind>(kind));
      break;
    default:
      host::Printf("[%s] unknown type (%d)\n", "razNetcnfifWriteEnv", kind);
      break;
  }
  if (result >= 0) environment.Seal();
  return result;
}

void razNetcnfifDataDump(host::ByteView block) {
  host::Printf("%s\n", kDashes);
  for (const DataField& field : kDataFields) {
    // The mask has eight stars whatever the key's length, so the log shows whether a key is set
    // but not how long it is.
    if (std::string_view(field.name) == "auth_key") {
      Line(field.name, DataText(block, field).empty() ? "" : "********");
    } else if (field.width == FieldWidth::Text) {
      Line(field.name, DataText(block, field));
    } else {
      Line(field.name, DataNumber(block, field));
    }
  }
  host::Printf("%s\n", kDashes);
}

void razNetcnfifEnvDump(const Environment& environment) {
  host::Printf("%s\n", kDashes);
  // Without a root or a pair the dump is just the two dashed lines.
  if (environment.root && !environment.root->pairs.empty()) {
    const host::net::NetPair& pair = environment.root->pairs.front();
    Line("display_name", pair.displayName);
    Line("attach_ifc", pair.attachInterface);
    Line("attach_dev", pair.attachDevice);
    if (const NetRecord* ifc = pair.interface.get()) {
      for (const char* key : {"address", "netmask", "auth_name"}) Line(key, ifc->Text(key));
      Line("auth_key", ifc->Text("auth_key").empty() ? "" : "********");
      for (const char* key : {"dhcp_host_name", "peer_name"}) Line(key, ifc->Text(key));
      Line("type(ifc)", ifc->Number("type"));
      char dhcp[16];
      // dhcp is printed in hexadecimal, so a record without the field shows ff, from the default
      // of 255. Eight digits and the final zero fit the 16 bytes.
      std::snprintf(dhcp, sizeof dhcp, "%x", static_cast<unsigned>(ifc->Number("dhcp", 255)));
      Line("dhcp", dhcp);
      Line("want.dns1_nego", ifc->Number("dns1_nego", 255));
      Line("want.dns2_nego", ifc->Number("dns2_nego", 255));
      Line("allow.f_auth", ifc->Number("f_auth", 0));
      Line("allow.auth", ifc->Number("auth", 4));
      Line("pppoe", ifc->Number("pppoe", 255));
      Line("want.prc_nego", ifc->Number("prc_nego", 255));
      Line("want.acc_nego", ifc->Number("acc_nego", 255));
      Line("want.accm_nego", ifc->Number("accm_nego", 255));
      Line("mtu", ifc->Number("mtu"));
      Line("idle_timeout(ifc)", ifc->Number("idle_timeout"));
      Line("redial_count", ifc->redialCount);
      // Servers are numbered in the order of their commands. The separate loop for routes puts the
      // gateway after them, although put_cmd adds the route first.
      int server = 0;
      for (const Command& command : ifc->commands) {
        if (command.code == Command::Code::NameServer)
          host::Printf("dns%d_address     : \"%s\"\n", ++server, host::net::Ipv4Text(command.address).c_str());
      }
      for (const Command& command : ifc->commands) {
        if (command.code == Command::Code::Route) Line("gateway", host::net::Ipv4Text(command.gateway));
      }
      for (const char* key : {"phone_numbers1", "phone_numbers2", "phone_numbers3"}) {
        if (!ifc->Text(key).empty()) Line(key, ifc->Text(key));
      }
    }
    if (const NetRecord* dev = pair.device.get()) {
      Line("type(dev)", dev->Number("type"));
      for (const char* key : {"vendor", "product", "chat_additional", "outside_number", "outside_delay"}) {
        Line(key, dev->Text(key));
      }
      Line("dialing_type", dev->Number("dialing_type"));
      Line("phy_config", dev->Number("phy_config"));
      Line("idle_timeout(dev)", dev->Number("idle_timeout"));
    }
  }
  host::Printf("%s\n", kDashes);
}

}  // namespace quorra
