#pragma once

// The access-number lookup: for each country of a list, one HTTP GET to the access-number service through its proxy,
// whose answer the parser turns into a tree that is then asked by area code. Every call here blocks for as long as
// the network takes, so it runs in a job on a transport worker. The service's host, its proxy and the sign-up
// numbers are settings.

#include <span>
#include <string>
#include <string_view>

#include "konfigo/setup/access/GanParser.h"

namespace konfigo {

class NetConnectionSlot;

// Internal result codes: the retriever's states, and the failures of the queries and arguments.
enum GanCode : int {
  kGanOk = 0,
  kGanMissing = -8979,
  kGanMalformed = -8995,
  kGanLookingUp = -7989,
  kGanLookupFailed = -7988,
  kGanCreating = -7987,
  kGanCreateFailed = -7986,
  kGanOpening = -7985,
  kGanOpenFailed = -7984,
  kGanSending = -7996,
  kGanReceiving = -7983,
  kGanParsing = -7982,
  kGanParsed = -7981,
};

// The statuses that the lookup answers with.
enum GanStatusCode : int {
  kGanStatusOk = 0,
  kGanStatusOther = -1,
  kGanStatusNoArea = -4,
  kGanStatusBadArgument = -5,
  kGanStatusDnsFailed = -6,
  kGanStatusConnectFailed = -7,
};

/// One access number as the lookup gives it; each text holds at most its field's size less one characters.
struct GanNumberEntry {
  static constexpr size_t kCountrySize = 32, kAreaSize = 32, kNumberSize = 32, kCitySize = 64, kStateSize = 32,
                          kNetworkSize = 32, kModemTypeSize = 32;
  std::string country, area, number, city, state, network, modemType;
  /// Whether the area code must be dialled even from the same area code.
  bool dialAreaCode = false;
};

/// One number of the answer, as the retriever copies it out of the tree.
struct GanNumberRecord {
  static constexpr size_t kNumberSize = 32, kCitySize = 64, kStateSize = 32, kCountrySize = 4, kModemTypeSize = 32,
                          kNetworkSize = 32;
  int inArea = 0;
  int l2tp = 0;
  std::string number, city, state, country, modemType, network;
};

/// The hosts that a lookup talks to.
struct GanServers {
  std::string service;  ///< named in the request line and the HOST line
  std::string proxy;    ///< connected to, on port 80
};

/// One country's lookup: created, retrieved, asked, destroyed.
class GANRetriever {
 public:
  static constexpr int kProxyPort = 80;
  /// The largest answer that is kept, whatever its head announces.
  static constexpr size_t kMaxAnswer = 256 * 1024;

  explicit GANRetriever(GanServers servers) : mServers(std::move(servers)) {}

  /// Connects, asks, receives and parses. A failed lookup, creation or open leaves its state.
  void Retrieve(std::string_view area, std::string_view country);
  int GetState() const { return mState; }
  int GetNumberCount(std::string_view area, int& count) const { return mParser.GetNumberCount(area, count); }
  int GetNumber(int index, std::string_view area, GanNumberRecord& record) const;
  /// An empty area text is no area, even when the answer holds an area without a code.
  int GetRelatedCount(std::string_view area, int& count) const {
    return area.empty() ? kGanNoArea : mParser.GetRelatedCount(area, count);
  }
  int GetRelated(int index, std::string_view area, char* output, size_t size) const {
    return area.empty() ? kGanNoArea : mParser.GetRelated(index, area, output, size);
  }

  /// The request text of the last Retrieve.
  const std::string& Request() const { return mRequest; }
  /// Copies `text`, cut to `size` - 1 characters.
  static std::string CopyText(std::string_view text, size_t size);

 private:
  void BuildRequest(std::string_view area, std::string_view country);
  int SendRequest(NetConnectionSlot& client);
  void ReceiveAnswer(NetConnectionSlot& client);
  void Close(NetConnectionSlot& client);
  void Connect(NetConnectionSlot& client);
  void AppendAnswer(std::string_view piece);
  void ReadHead(std::string_view piece);
  void ParseAnswer();

  GanServers mServers;
  std::string mRequest;
  int mState = 0;
  /// The size that the head announced, head included, and one more; 0 until the head is read.
  size_t mExpected = 0;
  bool mHasAnswer = false;
  std::string mAnswer;
  GANParser mParser;
};

/// The facade's status of an internal code.
int GanStatus(int code);
/// The sign-up number of the country ("US" or "CA"), or null.
const std::string* GanDialNumber(std::string_view country);
/// The access numbers with the L2TP flag for `area` in each country of the comma-separated list, in that order, as
/// many as `entries` holds: their count, or a negative status (-4 when there are none). `total`, when given, gets
/// the count of the flagged numbers that fill the entries and of every number after them, flagged or not.
int GanGetAccessNumbers(std::string_view countries, std::string_view area, std::span<GanNumberEntry> entries,
                        int* total = nullptr);
/// The same against the given hosts.
int GanGetAccessNumbers(const GanServers& servers, std::string_view countries, std::string_view area,
                        std::span<GanNumberEntry> entries, int* total = nullptr);

}  // namespace konfigo
