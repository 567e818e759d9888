#pragma once

// The registration upload: the registration document, with its date of birth completed and the adaptor's MAC address
// put in, hidden behind a whitespace prefix, encrypted and sent as the body of one HTTP PUT to the upload server.
// It runs as a job on a transport worker; the caller polls NetPutDone once a frame and then reads NetPutStatus.
// Any final answer to the body but an HTTP error status counts as sent.

#include <cstdint>
#include <string>
#include <string_view>

namespace konfigo {

inline constexpr int kRpUploadPort = 10086;
inline constexpr int kPutNotSent = 0, kPutSent = 1, kPutNoWorker = -100, kPutNotPosted = -101;

/// The registration document: the text that the registration pages build, saved on the card and uploaded.
struct RpDocumentState {
  std::string text;
};
RpDocumentState& RpDocument();

/// Where the upload goes: a host name from the settings and the upload port.
struct RpUploadServer {
  std::string host;
  int port = kRpUploadPort;
  /// The cipher key, 32 hexadecimal digits, from the settings.
  std::string key;
};
RpUploadServer& RpUploadServerTable();

/// Starts the transport and the upload job.
void NetPutStart();
/// Hands the upload to a transport worker; without a free one, or when it cannot be posted, the upload is done
/// with kPutNoWorker or kPutNotPosted.
void NetPutTransaction();
/// 1 once the job has finished, or did not start.
int NetPutDone();
int NetPutStatus();
/// Gives the job's worker back.
void NetPutEnd();

/// The body before encryption: 16 whitespace characters, the document with its date and MAC address fixed, and
/// whitespace up to a whole number of 16-byte blocks. `random` gives uniform numbers.
std::string RpUploadData(std::string_view document, std::string_view macText, uint32_t (*random)());
/// Completes a blank month or day with "01" and a blank year with "2002" in the date that belongs to the first
/// date-of-birth field; false when there is none.
bool NetPutFixDob(std::string& data);
/// Puts the first 17 characters of `macText` in place of the first blank MAC address; false when there is none.
bool NetPutSetMac(std::string& data, std::string_view macText);
/// The request head for a body of `length` bytes.
std::string RpUploadHead(std::string_view host, int port, std::string_view version, size_t length);

}  // namespace konfigo
