#include "konfigo/setup/netcnf/NetIf.h"

#include <algorithm>
#include <cstring>

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "konfigo/shell/app/System.h"

namespace konfigo {
namespace {

namespace field = host::netcnf::field;
using host::netcnf::HardwareEntryLayout;
using host::netcnf::kTextSize;
using host::netcnf::ListEntryLayout;
using host::netcnf::RecordLayout;

constexpr int kBindRetryRounds = 65536;
constexpr int32_t kNoEvent = -1;

std::string TextIn(host::ByteView bytes, uint32_t offset) {
  const auto* start = reinterpret_cast<const char*>(bytes.data() + offset);
  return std::string(start, strnlen(start, kTextSize));
}

int32_t WordIn(host::ByteView bytes, uint32_t offset) { return host::LoadScalar<int32_t>(bytes.data() + offset); }

const char* DatabasePath(int kind) {
  switch (kind) {
    case kKindCard:
      return kCardDatabase;
    case kKindHardDisk:
      return kHardDiskDatabase;
    case kKindHost:
      return kHostDatabase;
    default:
      return nullptr;
  }
}

// A bind here cannot fail outright: it only tells whether the module serves yet, so there is no bind error to halt
// on, only the wait for the module.
void BindChannel(host::RpcClient& client, uint32_t service) {
  while (!client.Bind(service)) {
    for (int round = 0; round < kBindRetryRounds; round += 4096) host::Idle();
  }
}

}  // namespace

std::string_view NetCnfData::Get(host::netcnf::RecordText which) const {
  const Text& text = texts[which];
  return {text.data(), strnlen(text.data(), text.size())};
}

void NetCnfData::Set(host::netcnf::RecordText which, std::string_view text) {
  Text& target = texts[which];
  const size_t length = std::min(text.size(), target.size() - 1);
  std::memcpy(target.data(), text.data(), length);
  target[length] = 0;
}

void NetCnfData::Encode(host::ByteSpan record) const {
  std::fill(record.begin(), record.begin() + kSize, uint8_t{0});
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string_view text = Get(static_cast<host::netcnf::RecordText>(i));
    std::memcpy(record.data() + i * kTextSize, text.data(), text.size());
  }
  host::StoreScalar(record.data() + RecordLayout::kDialingType, dialing_type);
  host::StoreScalar(record.data() + RecordLayout::kConnectionType, connection_type);
  host::StoreScalar(record.data() + RecordLayout::kModeWord, mode_word);
  host::StoreScalar(record.data() + RecordLayout::kAuxWord, aux_word);
  record[RecordLayout::kDhcp] = dhcp;
  record[RecordLayout::kPppoe] = pppoe;
}

NetCnfData NetCnfData::Decode(host::ByteView record) {
  NetCnfData data;
  for (size_t i = 0; i < data.texts.size(); ++i) {
    data.Set(static_cast<host::netcnf::RecordText>(i), TextIn(record, static_cast<uint32_t>(i * kTextSize)));
  }
  data.dialing_type = WordIn(record, RecordLayout::kDialingType);
  data.connection_type = WordIn(record, RecordLayout::kConnectionType);
  data.mode_word = WordIn(record, RecordLayout::kModeWord);
  data.aux_word = WordIn(record, RecordLayout::kAuxWord);
  data.dhcp = record[RecordLayout::kDhcp];
  data.pppoe = record[RecordLayout::kPppoe];
  return data;
}

void NetDataClear(NetCnfData& data) {
  for (auto& text : data.texts) text[0] = 0;
  data.dialing_type = 0;
  data.connection_type = 0;
  data.mode_word = 1;
  data.aux_word = -1;
  data.dhcp = 0;
  data.pppoe = 0;
}

void NetDataCopy(NetCnfData& dst, const NetCnfData& src) {
  for (size_t i = 0; i < src.texts.size(); ++i) {
    const auto which = static_cast<host::netcnf::RecordText>(i);
    dst.Set(which, src.Get(which));
  }
  dst.dialing_type = src.dialing_type;
  dst.connection_type = src.connection_type;
  dst.mode_word = src.mode_word;
  dst.aux_word = src.aux_word;
  dst.dhcp = src.dhcp;
  dst.pppoe = src.pppoe;
}

void NetDataMerge(NetCnfData& temp, const NetCnfData& last) {
  for (size_t i = 0; i < last.texts.size(); ++i) {
    const auto which = static_cast<host::netcnf::RecordText>(i);
    if (!last.Get(which).empty()) temp.Set(which, last.Get(which));
  }
  for (auto [target, source] : {std::pair{&temp.dialing_type, last.dialing_type},
                                {&temp.connection_type, last.connection_type},
                                {&temp.mode_word, last.mode_word},
                                {&temp.aux_word, last.aux_word}}) {
    if (source != 0) *target = source;
  }
  if (last.dhcp) temp.dhcp = last.dhcp;
  if (last.pppoe) temp.pppoe = last.pppoe;
}

NetIf& NetInterface() { return host::Device<NetIf>(); }

void NetIf::Bind() {
  BindChannel(mRequest, host::netcnf::kRequestService);
  BindChannel(mEvent, host::netcnf::kEventService);
  ClearResult();
  ClearEvent();
}

int32_t NetIf::Event() const { return WordIn(mEventBuffer.Span(), 0); }
void NetIf::ClearEvent() { host::StoreScalar(mEventBuffer.Span().data(), kNoEvent); }

int32_t NetIf::Word(uint32_t offset) const { return WordIn(mBuffer.Span(), offset); }
void NetIf::PutWord(uint32_t offset, int32_t value) { host::StoreScalar(mBuffer.Span().data() + offset, value); }

void NetIf::PutText(uint32_t offset, std::string_view text) {
  host::ByteSpan target = mBuffer.Span().subspan(offset, kTextSize);
  std::fill(target.begin(), target.end(), uint8_t{0});
  std::memcpy(target.data(), text.data(), std::min<size_t>(text.size(), kTextSize - 1));
}

// A kind without a database leaves the field as it was.
void NetIf::PutPath(uint32_t offset, int kind) {
  if (const char* path = DatabasePath(kind)) PutText(offset, path);
}

void NetIf::PutSearchFields(uint32_t deviceMask, bool withDbWords) {
  PutWord(field::kDeviceMask, static_cast<int32_t>(deviceMask));
  if (withDbWords) {
    for (int i = 0; i < 3; ++i) PutWord(field::kDbWord + 4 * i, 0);
  }
  PutText(field::kPath1, kCardDatabase);
  PutText(field::kPath2, kHardDiskDatabase);
  PutText(field::kPath3, kHostDatabase);
}

void NetIf::Call(uint32_t function) {
  host::ByteSpan buffer = mBuffer.Span();
  mRequest.Start(function, buffer, buffer);
}

host::DmaId NetIf::SendData(const NetCnfData& data, uint32_t iopAddress, size_t size) {
  std::vector<uint8_t> bytes((size + host::kDmaUnit - 1) / host::kDmaUnit * host::kDmaUnit);
  std::vector<uint8_t> record(NetCnfData::kSize);
  data.Encode(record);
  std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
  host::FlushDataCache();
  return host::SendToIop(host::IopAddress{iopAddress}, bytes);
}

void NetIf::GetCount(int type, uint32_t deviceMask) {
  PutWord(field::kEntryType, type);
  // The count names no database words: those of the buffer stay as the last request or answer left them.
  PutSearchFields(deviceMask, false);
  Call(host::netcnf::kGetCount);
}

void NetIf::GetList(host::EeAddress target, int max, int type, uint32_t deviceMask) {
  PutWord(field::kEeAddress, static_cast<int32_t>(target.value));
  PutWord(field::kMaxCount, max);
  PutWord(field::kEntryType, type);
  PutSearchFields(deviceMask);
  Call(host::netcnf::kGetList);
}

void NetIf::LoadEntry(host::EeAddress target, int type, std::string_view name, int kind) {
  PutWord(field::kEeAddress, static_cast<int32_t>(target.value));
  PutWord(field::kEntryType, type);
  PutText(field::kUserName, name);
  PutWord(field::kDbWord, 0);
  PutPath(field::kPath1, kind);
  Call(host::netcnf::kLoadEntry);
}

void NetIf::AddEntry(uint32_t iopData, int type, std::string_view name, int kind) {
  PutWord(field::kIopData, static_cast<int32_t>(iopData));
  PutWord(field::kEntryType, type);
  PutText(field::kUserName, name);
  PutWord(field::kDbWord, 0);
  PutPath(field::kPath1, kind);
  Call(host::netcnf::kAddEntry);
}

void NetIf::DeleteEntry(int type, std::string_view name, int kind) {
  PutWord(field::kEntryType, type);
  PutText(field::kUserName, name);
  PutPath(field::kPath1, kind);
  Call(host::netcnf::kDeleteEntry);
}

void NetIf::SetConfiguration(int32_t word0, uint32_t iopData, std::string_view name, std::string_view newName,
                             int sourceKind, int targetKind) {
  PutWord(field::kResult, word0);
  if (iopData) PutWord(field::kIopData, static_cast<int32_t>(iopData));
  if (!name.empty()) PutText(field::kUserName, name);
  if (!newName.empty()) PutText(field::kNewName, newName);
  PutWord(field::kDbWord, 0);
  PutWord(field::kDbWord + 4, 0);
  PutText(field::kPath1, sourceKind ? (DatabasePath(sourceKind) ? DatabasePath(sourceKind) : "") : "");
  PutText(field::kPath2, targetKind ? (DatabasePath(targetKind) ? DatabasePath(targetKind) : "") : "");
  Call(host::netcnf::kSetConfiguration);
}

void NetIf::Down() { Call(host::netcnf::kDown); }

void NetIf::AllocData(int32_t size) {
  PutWord(field::kMaxCount, size);
  Call(host::netcnf::kAllocData);
}

void NetIf::FreeData(uint32_t iopData) {
  PutWord(field::kResult, static_cast<int32_t>(iopData));
  Call(host::netcnf::kFreeData);
}

void NetIf::WaitEvent(int32_t word0) {
  host::ByteSpan buffer = mEventBuffer.Span();
  host::StoreScalar(buffer.data(), word0);
  mEvent.Start(host::netcnf::kWaitEvent, buffer, buffer);
}

void NetIf::GetHardwareCount(int32_t filter, uint32_t deviceMask) {
  PutWord(field::kResult, filter);
  PutSearchFields(deviceMask);
  Call(host::netcnf::kGetHardwareCount);
}

void NetIf::GetHardwareList(host::EeAddress target, int max, int32_t filter, uint32_t deviceMask) {
  PutWord(field::kResult, filter);
  PutWord(field::kEeAddress, static_cast<int32_t>(target.value));
  PutWord(field::kMaxCount, max);
  PutSearchFields(deviceMask);
  Call(host::netcnf::kGetHardwareList);
}

void NetIf::EditEntry(uint32_t iopData, int type, std::string_view oldName, std::string_view newName, int kind) {
  PutWord(field::kIopData, static_cast<int32_t>(iopData));
  PutWord(field::kEntryType, type);
  PutText(field::kUserName, oldName);
  PutText(field::kNewName, newName);
  PutWord(field::kDbWord, 0);
  PutPath(field::kPath1, kind);
  Call(host::netcnf::kEditEntry);
}

void NetIf::GetMacAddress(int32_t id) {
  PutWord(field::kResult, id);
  Call(host::netcnf::kGetMacAddress);
}

void NetIf::DeleteAll(int kind) {
  PutPath(field::kPath1, kind);
  Call(host::netcnf::kDeleteAll);
}

void NetIf::GetAddresses(int32_t id) {
  PutWord(field::kResult, id);
  Call(host::netcnf::kGetAddresses);
}

std::array<uint8_t, 6> NetIf::MacAddress() const {
  std::array<uint8_t, 6> mac{};
  std::copy_n(mBuffer.Span().begin() + field::kMacAddress, mac.size(), mac.begin());
  return mac;
}

std::array<uint32_t, 5> NetIf::Addresses() const {
  std::array<uint32_t, 5> values{};
  for (int i = 0; i < 5; ++i) {
    values[i] = host::LoadScalar<uint32_t>(mBuffer.Span().data() + field::kAddresses[i]);
  }
  return values;
}

std::vector<NetCnfListEntry> NetIf::ReadList(host::EeAddress source, int count) {
  host::FlushDataCache();
  std::vector<NetCnfListEntry> entries;
  for (int i = 0; i < count; ++i) {
    host::ByteView entry = host::BytesAt(source + i * ListEntryLayout::kSize, ListEntryLayout::kSize);
    entries.push_back({WordIn(entry, ListEntryLayout::kKind), TextIn(entry, ListEntryLayout::kSystemName),
                       TextIn(entry, ListEntryLayout::kUserName)});
  }
  return entries;
}

std::vector<NetHwEntry> NetIf::ReadHardwareList(host::EeAddress source, int count) {
  host::FlushDataCache();
  std::vector<NetHwEntry> entries;
  for (int i = 0; i < count; ++i) {
    host::ByteView e = host::BytesAt(source + i * HardwareEntryLayout::kSize, HardwareEntryLayout::kSize);
    NetHwEntry hw;
    hw.select_device = WordIn(e, 0), hw.id = WordIn(e, 4), hw.type = WordIn(e, 8), hw.mode = WordIn(e, 12);
    hw.flag = WordIn(e, 16), hw.p0 = WordIn(e, 20), hw.p1 = WordIn(e, 24), hw.p2 = WordIn(e, 28);
    hw.vendor = TextIn(e, HardwareEntryLayout::kVendor);
    hw.product = TextIn(e, HardwareEntryLayout::kProduct);
    entries.push_back(std::move(hw));
  }
  return entries;
}

NetCnfData NetIf::ReadRecord(host::EeAddress source) {
  host::FlushDataCache();
  return NetCnfData::Decode(host::BytesAt(source, NetCnfData::kSize));
}

}  // namespace konfigo
