#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/servers/Loopback.h"

namespace test {

/// The access-number service and its proxy on 127.0.0.1, as one small HTTP server: it takes a GET of
/// "/access_num_xml.pcl?country_code=CC&area_code=NNN" and answers with the numbers of its table as the service's
/// XML document, one tag a line. A country or area code that the table lacks gets a document without it. It keeps the
/// requests it received, and serves one connection at a time in a thread of its own until it is destroyed.
class AccessNumberServer {
 public:
  struct Number {
    std::string number, city, state;
    bool l2tp = true;
    bool dialAreaCode = false;
    std::string modemType = "V.90", network = "Sample Net";
  };
  struct Area {
    std::vector<std::string> related;
    std::vector<Number> numbers;
  };
  /// Country code, then area code.
  using Table = std::map<std::string, std::map<std::string, Area>>;

  /// A small table: area 555 of the United States with a related area 556, and area 416 of Canada.
  static Table SampleTable();

  explicit AccessNumberServer(Table table = SampleTable(), uint16_t port = 0);
  AccessNumberServer(const AccessNumberServer&) = delete;
  AccessNumberServer& operator=(const AccessNumberServer&) = delete;

  bool Ready() const { return mLoop.Ready(); }
  uint16_t Port() const { return mLoop.Port(); }
  /// Announces this many bytes more than the document holds, and closes after sending it.
  void Overstate(size_t bytes) { mOverstate = bytes; }
  std::vector<std::string> Requests();
  /// The answer to a request line's country and area code.
  std::string Document(const std::string& country, const std::string& area) const;

 private:
  void Handle(int connection);

  Table mTable;
  std::atomic<size_t> mOverstate{0};
  std::mutex mMutex;
  std::vector<std::string> mRequests;
  ConnectionLoop mLoop;
};

}  // namespace test
