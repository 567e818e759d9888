/*
 * Asks the access-number service over HTTP, through a proxy, for the numbers of an area, and
 * copies the L2TP ones into the caller's entries. GanGetAccessNumbers walks the country list;
 * TakeCountry runs one GANRetriever for a country, then TakeArea collects from the requested area
 * and its related ones. Inside the retriever, mState records the step reached or the connection
 * failure, and the facade reads it to tell an answer that was parsed from a lookup that failed. A
 * failure ends the whole walk, whereas a country without the area is passed over.
 */
#include "konfigo/setup/access/GanRetriever.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "host/kernel/System.h"
#include "host/net/Inet.h"
#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/transport/Connections.h"
#include "konfigo/setup/transport/Transactions.h"

namespace konfigo {
namespace {

constexpr int kDnsMs = 30000;
constexpr int kDnsRetries = 2;
/// Opening, sending and receiving have no limit of their own; this bounds a peer that neither answers nor closes.
constexpr int kTransferMs = 30000;
constexpr size_t kReceivePiece = 1024;
constexpr size_t kMaxAreaLength = 15;
constexpr size_t kMaxCountryLength = 3;
constexpr size_t kRelatedSize = 16;
constexpr std::string_view kLengthKey = "Content-Length: ";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Failed(uint32_t code) { return (code & kNetFailure) != 0; }

}  // namespace

// `size` counts a terminator: a size of 4 keeps three characters. The test for 0 keeps `size` - 1
// from wrapping around.
std::string GANRetriever::CopyText(std::string_view text, size_t size) {
  if (size == 0) return {};
  return std::string(text.substr(0, std::min(text.size(), size - 1)));
}

// The steps run in this order whatever happens, and each decides for itself whether there is work:
// receiving and closing look at the socket, parsing looks at the state.
void GANRetriever::Retrieve(std::string_view area, std::string_view country) {
  NetConnectionSlot client;
  BuildRequest(area, country);
  SendRequest(client);
  ReceiveAnswer(client);
  Close(client);
  ParseAnswer();
}

void GANRetriever::BuildRequest(std::string_view area, std::string_view country) {
  mRequest = "GET http://" + mServers.service + "/access_num_xml.pcl?";
  mRequest += "country_code=" + std::string(country);
  // An area that is no number, such as a country code used as the area, is left out of the
  // request; the parser files such countries under their own code. "US" and "212" give
  // "country_code=US&area_code=212".
  if (!area.empty() && IsDigit(area[0])) mRequest += "&area_code=" + std::string(area);
  mRequest += " HTTP/1.1\r\nHOST: " + mServers.service + "\r\n\r\n";
}

int GANRetriever::SendRequest(NetConnectionSlot& client) {
  // Only a retriever whose state is 0 connects, so one that has already failed or finished sends
  // nothing.
  if (mState != 0) return mState;
  Connect(client);
  if (mState != 0) return mState;
  mState = kGanSending;
  host::ByteView rest = host::AsBytes(mRequest);
  while (!rest.empty()) {
    int sent = 0;
    const uint32_t code = client.SendB(rest, sent, kTransferMs);
    // A send may take just part of the request, so the loop goes on with the rest. Stopping when
    // nothing was taken keeps it from spinning; the state stays at kGanSending and the receive
    // step still runs.
    if (Failed(code) || sent <= 0) break;
    rest = rest.subspan(static_cast<size_t>(sent));
  }
  return mState;
}

void GANRetriever::ReceiveAnswer(NetConnectionSlot& client) {
  if (client.socket < 0) return;
  mState = kGanReceiving;
  size_t received = 0;
  std::array<uint8_t, kReceivePiece> piece{};
  for (;;) {
    int count = 0;
    const uint32_t code = client.ReceiveB(piece, count, kTransferMs);
    // The bytes are kept before the code is examined, because the last piece can arrive together
    // with the peer's close.
    if (count > 0) {
      received += static_cast<size_t>(count);
      AppendAnswer(host::AsText(host::ByteView(piece).first(static_cast<size_t>(count))));
    }
    // The peer's end, a failure or a silent peer all end the answer.
    if (count <= 0 || Failed(code) || (code & kNetClosed) == kNetClosed) break;
    // Ends the read once head and body are there, without waiting for the peer to close. mExpected
    // is one more than their sum, and 0 as long as no head was read.
    if (mExpected > 0 && received >= mExpected - 1) break;
  }
  mState = 0;
}

void GANRetriever::Close(NetConnectionSlot& client) {
  if (client.socket < 0) return;
  host::inet::Close(client.socket, kTransferMs);
  // Marks the slot as closed, so the Close in Retrieve does nothing after Connect has closed a
  // socket that would not open.
  client.socket = -1;
}

void GANRetriever::Connect(NetConnectionSlot& client) {
  mState = kGanLookingUp;
  uint32_t address = 0;
  // The proxy's name is resolved and connected to; the service's own name appears only inside the
  // request.
  if (const uint32_t code = Network_NameToAddressB(&client, mServers.proxy, address, kDnsMs, kDnsRetries); code != 0) {
    host::Printf("%s, %d, razInetName2Address : DNS failed : %s, ret = %d\n", "GANRetriever", __LINE__,
                 mServers.proxy.c_str(), static_cast<int>(code));
    mState = kGanLookupFailed;
    return;
  }
  mState = kGanCreating;
  client.socket = Network_CreateSocket(address, kProxyPort);
  if (client.socket < 0) {
    mState = kGanCreateFailed;
    host::Printf("%s, %d, razInetName2Create failed\n", "GANRetriever", __LINE__);
    return;
  }
  mState = kGanOpening;
  if (host::inet::Open(client.socket, kTransferMs) < 0) {
    mState = kGanOpenFailed;
    host::Print("razInetOpen() failed.\n");
    Close(client);
    return;
  }
  mState = 0;
}

void GANRetriever::AppendAnswer(std::string_view piece) {
  if (!mHasAnswer) ReadHead(piece);
  if (!mHasAnswer) return;
  // Bytes beyond the announced length are dropped. The inner min keeps the subtraction from
  // wrapping around when the answer is already full.
  const size_t room = mExpected - 1 - std::min(mAnswer.size(), mExpected - 1);
  mAnswer.append(piece.substr(0, std::min(piece.size(), room)));
}

// Needs the length line and the blank line in the same piece, and changes nothing when either is
// absent. The head is not removed from the answer, since its lines match none of the parser's
// tags.
void GANRetriever::ReadHead(std::string_view piece) {
  const size_t key = piece.find(kLengthKey);
  const size_t end = piece.find(kHeadEnd);
  if (key == std::string_view::npos || end == std::string_view::npos) return;
  // With a length of 100 and the blank line found at 60, mExpected becomes 100 + 1 + 60 + 4 = 165,
  // so reading stops at 164 bytes. The conversion ends at the first character that is no digit.
  const std::string digits(piece.substr(key + kLengthKey.size(), 12));
  const unsigned long length = std::strtoul(digits.c_str(), nullptr, 10);
  // The announced size is believed only up to what an answer can sensibly hold.
  mExpected = std::min<size_t>(length, kMaxAnswer) + 1 + end + kHeadEnd.size();
  mAnswer.clear();
  mAnswer.reserve(mExpected);
  mHasAnswer = true;
}

void GANRetriever::ParseAnswer() {
  // A connection that failed keeps its state, so that the lookup can say so.
  if (mState == kGanLookupFailed || mState == kGanCreateFailed || mState == kGanOpenFailed) return;
  mState = kGanParsing;
  if (mHasAnswer) {
    // Only what arrived is parsed, however much the head announced.
    mParser.SetText(mAnswer);
    mParser.Parse();
  }
  // Reached without an answer too: the tree is then empty, and the lookup reports a missing area,
  // not a failed connection.
  mState = kGanParsed;
}

int GANRetriever::GetNumber(int index, std::string_view area, GanNumberRecord& record) const {
  const AccessNumber* number = nullptr;
  if (const int code = mParser.GetNumber(index, area, number); code != 0) return code;
  // Clears what an earlier call left in the record; when the number is not found, the record is
  // not touched.
  record = GanNumberRecord{};
  record.inArea = number->inArea;
  record.l2tp = number->l2tp;
  record.number = CopyText(number->number, GanNumberRecord::kNumberSize);
  record.city = CopyText(number->city, GanNumberRecord::kCitySize);
  record.state = CopyText(number->state, GanNumberRecord::kStateSize);
  record.country = CopyText(number->country, GanNumberRecord::kCountrySize);
  record.modemType = CopyText(number->modemType, GanNumberRecord::kModemTypeSize);
  record.network = CopyText(number->network, GanNumberRecord::kNetworkSize);
  return 0;
}

// ---- The facade

int GanStatus(int code) {
  switch (code) {
    case kGanOk:
      return kGanStatusOk;
    case -8998:
      return -2;
    case kGanMalformed:
    case kGanMissing:
      return kGanStatusBadArgument;
    case kGanLookupFailed:
      return kGanStatusDnsFailed;
    // Callers can't tell a socket that was not created from one that did not open: both become the
    // same status.
    case kGanCreateFailed:
    case kGanOpenFailed:
      return kGanStatusConnectFailed;
    case -7977:
    case kGanNoArea:
      return kGanStatusNoArea;
    default:
      return kGanStatusOther;
  }
}

// The pointer leads into the program's settings, so the caller doesn't own it. The number is empty
// when the settings file lacks it; null means a country other than these two.
const std::string* GanDialNumber(std::string_view country) {
  const SetupSettings& settings = Settings();
  if (country == "US") return &settings.signupDialUs;
  if (country == "CA") return &settings.signupDialCa;
  return nullptr;
}

namespace {

// The facade's steps, each a call into the one retriever of the current country.
using Retriever = std::unique_ptr<GANRetriever>;

Retriever GanCreate(const GanServers& servers) { return std::make_unique<GANRetriever>(servers); }
void GanRetrieve(GANRetriever& retriever, std::string_view area, std::string_view country) {
  retriever.Retrieve(area, country);
}
int GanGetState(const GANRetriever& retriever) { return retriever.GetState(); }
int GanGetRelatedCount(const GANRetriever& retriever, std::string_view area, int& count) {
  return retriever.GetRelatedCount(area, count);
}
int GanGetRelated(const GANRetriever& retriever, int index, std::string_view area, char* output, size_t size) {
  return retriever.GetRelated(index, area, output, size);
}
int GanGetNumberCount(const GANRetriever& retriever, std::string_view area, int& count) {
  return retriever.GetNumberCount(area, count);
}
int GanGetNumber(const GANRetriever& retriever, int index, std::string_view area, GanNumberRecord& record) {
  return retriever.GetNumber(index, area, record);
}
void GanDestroy(Retriever& retriever) { retriever.reset(); }

/// Adds the flagged numbers of one area text to the entries; a failure's code, else 0.
int TakeArea(const GANRetriever& retriever, std::string_view area, std::span<GanNumberEntry> entries, int& count) {
  if (GanGetState(retriever) != kGanParsed) return GanGetState(retriever);
  // A related area that the answer does not hold has no numbers; the lookup goes on.
  int numbers = 0;
  if (GanGetNumberCount(retriever, area, numbers) != 0) numbers = 0;
  if (GanGetState(retriever) != kGanParsed) return GanGetState(retriever);
  for (int k = 0; k < numbers; ++k) {
    GanNumberRecord record;
    if (const int code = GanGetNumber(retriever, k, area, record); code != 0) return code;
    // Once the entries are full every further number is counted, flagged or not.
    if (count >= static_cast<int>(entries.size())) {
      ++count;
      continue;
    }
    // Numbers without the L2TP flag take no entry and, while there is still room, are not counted.
    if (record.l2tp != 1) continue;
    GanNumberEntry& entry = entries[static_cast<size_t>(count)];
    entry.country = GANRetriever::CopyText(record.country, GanNumberEntry::kCountrySize);
    // The area stored is the one asked for in this call, so a number found through a related area
    // carries that related code.
    entry.area = GANRetriever::CopyText(area, GanNumberEntry::kAreaSize);
    entry.number = GANRetriever::CopyText(record.number, GanNumberEntry::kNumberSize);
    entry.city = GANRetriever::CopyText(record.city, GanNumberEntry::kCitySize);
    entry.state = GANRetriever::CopyText(record.state, GanNumberEntry::kStateSize);
    entry.network = GANRetriever::CopyText(record.network, GanNumberEntry::kNetworkSize);
    entry.modemType = GANRetriever::CopyText(record.modemType, GanNumberEntry::kModemTypeSize);
    entry.dialAreaCode = record.inArea != 0;
    ++count;
  }
  return 0;
}

/// One country's numbers: 0, or the code that ends the lookup.
int TakeCountry(const GanServers& servers, std::string_view country, std::string_view area,
                std::span<GanNumberEntry> entries, int& count) {
  host::Printf("Getting phonenumbers for %s, %s\n", std::string(area).c_str(), std::string(country).c_str());
  // Each country gets a fresh retriever, because a used one neither connects again nor empties its
  // parsed tree.
  Retriever retriever = GanCreate(servers);
  GanRetrieve(*retriever, area, country);
  int code = GanGetState(*retriever) == kGanParsed ? 0 : GanGetState(*retriever);
  int related = 0;
  // Doubles as the test whether the answer holds the area at all. If not, the 0 returned below
  // lets the next country have its turn.
  if (code == 0) code = GanGetRelatedCount(*retriever, area, related);
  if (code == kGanNoArea) {
    GanDestroy(retriever);  // no numbers for this country
    return 0;
  }
  // The pass with -1 stands for the requested area itself, so its numbers come first. With two
  // related codes the passes are -1, 0 and 1.
  for (int i = -1; code == 0 && i < related; ++i) {
    char text[kRelatedSize] = {};
    if (i >= 0) GanGetRelated(*retriever, i, area, text, sizeof text);
    const std::string_view areaText = i < 0 ? area : std::string_view(text);
    code = TakeArea(*retriever, areaText, entries, count);
  }
  GanDestroy(retriever);
  return code;
}

}  // namespace

int GanGetAccessNumbers(const GanServers& servers, std::string_view countries, std::string_view area,
                        std::span<GanNumberEntry> entries, int* total) {
  // Refused before `total` is written. Fifteen characters is also what the buffer for a related
  // code holds beside its terminator.
  if (area.size() > kMaxAreaLength) return kGanStatusBadArgument;
  int count = 0;
  int code = 0;
  while (!countries.empty() && code == 0) {
    const size_t comma = countries.find(',');
    // "US,CA" gives "US" and then "CA". Blanks are not trimmed, and a name is cut to three
    // characters. An empty list asks nobody and ends as kGanStatusNoArea.
    const std::string_view country = countries.substr(0, std::min(comma, kMaxCountryLength));
    countries = comma == std::string_view::npos ? std::string_view() : countries.substr(comma + 1);
    code = TakeCountry(servers, country, area, entries, count);
  }
  // Written on failure as well, with what was counted up to then.
  if (total) *total = count;
  if (code != 0) return GanStatus(code);
  if (count == 0) return kGanStatusNoArea;
  // `total` can exceed the result: with 10 entries and a count of 13 this returns 10, which tells
  // the caller that the entries ran out.
  return std::min(count, static_cast<int>(entries.size()));
}

// The same lookup with the service and proxy from the settings, so the first call may have to read
// the settings file.
int GanGetAccessNumbers(std::string_view countries, std::string_view area, std::span<GanNumberEntry> entries,
                        int* total) {
  const SetupSettings& settings = Settings();
  return GanGetAccessNumbers({settings.lookupHost, settings.lookupProxy}, countries, area, entries, total);
}

}  // namespace konfigo
