/*
 * Serves an XML list of access numbers over HTTP from a table held in memory. The connection loop
 * hands a connection to Handle, which reads the request head, records it, takes the two codes from
 * its first line with QueryValue and sends what Document builds from the table. The table is not
 * changed after construction, so the mutex guards the recorded requests alone.
 */
#include "tests/servers/AccessNumberServer.h"

#include "tests/servers/Loopback.h"

namespace test {
namespace {

constexpr int kReadMs = 5000;

/// The value of `key=` in the request line's query, up to the next "&" or blank.
std::string QueryValue(const std::string& request, const std::string& key) {
  const size_t line = request.find("\r\n");
  const std::string first = request.substr(0, line);
  const size_t at = first.find(key + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + key.size() + 1;
  // When no delimiter follows, the count is huge and substr stops at the end of the line. "GET
  // /x?country_code=US&area_code=555 HTTP/1.1" gives "555" for area_code.
  return first.substr(start, first.find_first_of("& ", start) - start);
}

}  // namespace

AccessNumberServer::Table AccessNumberServer::SampleTable() {
  Table table;
  Area& springfield = table["US"]["555"];
  springfield.related = {"556", "557"};  // the service sends no area 557
  springfield.numbers = {{"555-0142", "Springfield", "IL"},
                         {"555-0177", "Shelbyville", "IL", true, true},
                         {"555-0190", "Capital City", "IL", false}};
  table["US"]["556"].numbers = {{"556-0123", "Ogdenville", "IL", true, false, "V.92", "Other Net"}};
  // The city is stored with its character references, since Document copies texts into the XML
  // without escaping them.
  table["CA"]["416"].numbers = {{"416-0188", "Saint-J&#233;r&#244;me", "QC"}};
  return table;
}

// The loop is the last member, so the table, mutex and request list exist before the first
// connection reaches Handle and outlive the loop.
AccessNumberServer::AccessNumberServer(Table table, uint16_t port)
    : mTable(std::move(table)), mLoop(port, [this](int connection) { Handle(connection); }) {}

std::vector<std::string> AccessNumberServer::Requests() {
  std::lock_guard lock(mMutex);
  return mRequests;
}

std::string AccessNumberServer::Document(const std::string& country, const std::string& area) const {
  std::string text = "<?xml version=\"1.0\" ?>\r\n<access_num_list>\r\n<time_stamp>20021001</time_stamp>\r\n";
  text += "<country_code country_code=\"" + country + "\" >\r\n";
  const auto areas = mTable.find(country);
  const auto found = areas == mTable.end() ? nullptr : &areas->second;
  // The asked area first, then its related areas, as the service sends them.
  std::vector<std::string> codes;
  if (found && found->count(area)) {
    codes.push_back(area);
    for (const std::string& related : found->at(area).related) codes.push_back(related);
  }
  for (const std::string& code : codes) {
    // A related code without a table entry is skipped here, yet the join below still names it: the
    // sample's 555 announces "556/557" and is followed by area 556 only.
    if (!found->count(code)) continue;
    const Area& entry = found->at(code);
    text += "<area_code area_code=\"" + code + "\" >\r\n";
    if (!entry.related.empty()) {
      std::string related;
      for (const std::string& r : entry.related) related += (related.empty() ? "" : "/") + r;
      text += "<related_area_codes>" + related + "</related_area_codes>\r\n";
    }
    for (const Number& n : entry.numbers) {
      text += "<access_num number=\"" + n.number + "\" req_area_code=\"" + (n.dialAreaCode ? "1" : "0") + "\" city=\"" +
              n.city + "\" state=\"" + n.state + "\" modemType=\"" + n.modemType + "\" network=\"" + n.network +
              "\" L2TP=\"" + (n.l2tp ? "1" : "0") + "\" pppPort=\"1\" />\r\n";
    }
    text += "</area_code>\r\n";
  }
  text += "</country_code>\r\n</access_num_list>\r\n";
  return text;
}

void AccessNumberServer::Handle(int connection) {
  std::string request;
  while (request.find("\r\n\r\n") == std::string::npos) {
    // A connection that ends or stalls before the blank line is neither recorded nor answered.
    if (!ReadSome(connection, request, kReadMs)) return;
  }
  {
    std::lock_guard lock(mMutex);
    mRequests.push_back(request);
  }
  const std::string body = Document(QueryValue(request, "country_code"), QueryValue(request, "area_code"));
  // With an overstatement of 10, a body of 500 bytes is announced as 510.
  SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          std::to_string(body.size() + mOverstate) + "\r\n\r\n" + body);
}

}  // namespace test
