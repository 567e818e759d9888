/*
 * Prepares, encrypts and uploads the registration document, and reports the outcome through one
 * shared NetPutJob. NetPutStart resets that job and posts NetPutFunc, which builds the body with
 * RpUploadData, encrypts it in place with Crypt and passes head and body to Send. The outcome
 * comes back in `status`, with `done` set after it, and NetPutEnd releases the transaction.
 * NetPutInitServers has to fill the server table before the job reads it. RpDocument is changed on
 * the way: it keeps the completed date and MAC address.
 */
#include "konfigo/setup/registration/RpUpload.h"

#include <array>
#include <cstdio>

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/netcnf/NetCnfManager.h"
#include "konfigo/setup/registration/Cipher.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/setup/transport/Connections.h"
#include "konfigo/setup/transport/Transactions.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/app/System.h"

namespace konfigo {
namespace {

constexpr size_t kPrefixLength = 16;
// Counted from the first character of kDobName, not from its end: the name tag itself takes 16 of
// the 70 characters.
constexpr size_t kDobValueOffset = 70;
constexpr size_t kDateLength = 10;
constexpr std::string_view kDobName = "<Name Key=\"dob\">";
constexpr std::string_view kBlankMac = "00:00:00:00:00:00";
constexpr std::string_view kBodyEnd = "\r\n\r\n";
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue";
constexpr int kNetTimeoutMs = 20000;
constexpr int kStreamSeconds = 20;
constexpr size_t kLineSize = 128;
constexpr size_t kStreamBufferSize = 2048;

// Shared by the job function and the polling functions. `stream` is initialised over `buffer`, so
// the buffer has to last as long as the stream is in use.
struct NetPutJob {
  NetTransaction* job = nullptr;
  TextStream stream;
  std::array<uint8_t, kStreamBufferSize> buffer{};
  int status = kPutNotSent;
  int done = 0;
};

NetPutJob& State() { return host::Device<NetPutJob>(); }

uint32_t RandomWord() { return static_cast<uint32_t>(RandomBelow(3)); }

// The remainder keeps the index inside the table for any number, so a generator with a wider range
// than RandomWord also works: 5 % 3 = 2 picks the line feed.
char Whitespace(uint32_t random) {
  constexpr char kChoices[] = {' ', '\t', '\n'};
  return kChoices[random % 3];
}

bool Blank(char c) { return c == ' '; }

/// Whether the final line is an HTTP status that says the body was not taken: a redirection, or a client's or the
/// server's error.
bool Refused(std::string_view line) {
  // In "HTTP/1.1 404 Not Found" the space is at 8, so at least 12 characters are needed and the
  // code is "404", which is refused; "200" starts below '3' and is not. A line that cannot be read
  // this way gives false, and Send then counts the upload as sent.
  const size_t space = line.find(' ');
  if (!line.starts_with("HTTP/") || space == std::string_view::npos || line.size() < space + 4) return false;
  const std::string_view code = line.substr(space + 1, 3);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return code[0] >= '3' && code[0] <= '5' && digit(code[1]) && digit(code[2]);
}

/// Runs the cipher over the data in place; false when the key or the data does not suit it.
bool Crypt(std::string& data, bool encrypt, const std::string& keyText) {
  keyInstance key;
  cipherInstance cipher;
  // One hexadecimal digit holds 4 bits, so 32 digits make a 128-bit key.
  const int bits = static_cast<int>(keyText.size()) * 4;
  if (makeKey(&key, encrypt ? kDirEncrypt : kDirDecrypt, bits, keyText.c_str()) != kCipherTrue) return false;
  if (cipherInit(&cipher, kModeEcb, keyText.c_str()) != kCipherTrue) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(data.data());
  // The cipher counts in bits: 128 bytes go in as 1024, and only the same number coming back means
  // that all of the data was processed.
  const int length = static_cast<int>(data.size()) * 8;
  const int done =
      encrypt ? blockEncrypt(&cipher, &key, bytes, length, bytes) : blockDecrypt(&cipher, &key, bytes, length, bytes);
  return done == length;
}

/// Reads one line of the answer; its line end stays in the stream.
int ReadLine(TextStream& stream, std::string& line) {
  std::array<char, kLineSize> text{};
  const int length = TextStream_ReceiveTokenB(stream, text.data(), text.size(), "\n", nullptr, kStreamSeconds);
  // After an error `line` keeps its earlier content, so callers test for a negative result before
  // they look at the text.
  if (length >= 0) line.assign(text.data(), static_cast<size_t>(length));
  return length;
}

/// The line feed after a line of the answer, and the empty line after that.
void SkipLineEnds(TextStream& stream) {
  TextStream_SkipChar(stream, kStreamSeconds);
  TextStream_SkipChar(stream, kStreamSeconds);
}

/// The network part of the job: the connection, the head, the interim answer, the body and the final answer.
int Send(NetPutJob& upload, const std::string& head, const std::string& body) {
  const NetCnfManager& m = NetManager();
  const RpUploadServer& server = RpUploadServerTable();
  host::Print("TextStream_Initialize()...\n");
  NetConnectionSlot* slot = Network_AllocateConnection();
  // This failure returns early because the clean-up at the end also shuts the stream down, and
  // here the stream was not set up. Only the slot, if there was one, has to go back.
  if (!slot || TextStream_Initialize(upload.stream, slot, upload.buffer) != 0) {
    host::Print("TextStream_Initialize() error!\n");
    if (slot) Network_DeallocateConnection(slot);
    return kPutNotSent;
  }
  int status = kPutNotSent;
  uint32_t address = 0;
  int port = server.port;
  uint32_t code = 0;
  // A loaded server file supplies address and port directly. The lookup is skipped and `code`
  // stays 0, which lets the connect below go ahead.
  if (m.server_file_loaded == 1) {
    host::Printf("Using Memory Card Slot 2 IP Value: %s...\n", server.host.c_str());
    address = m.server_address;
    port = m.server_port;
  } else {
    host::Printf("Network_NameToAddressB(): %s...\n", server.host.c_str());
    code = Network_NameToAddressB(slot, server.host, address, kNetTimeoutMs);
    if (code != 0) host::Printf("Network_NameToAddressB() error: %i\n", static_cast<int>(code));
  }
  if (code == 0) {
    host::Printf("address = %i.%i.%i.%i\n", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                 address & 0xFF);
    host::Printf("Network_ConnectB(): port %i...\n", port);
    code = Network_ConnectB(slot, address, port, kNetTimeoutMs);
    if (code != 0) host::Printf("Network_ConnectB() error: %i\n", static_cast<int>(code));
  }
  if (code == 0) {
    std::string line;
    int result = 0;
    host::Print("TextStream_SendB()...\n");
    // Each condition performs the next step of the exchange and tests it, so the first failure is
    // logged and falls through to the disconnect with `status` still kPutNotSent. The comma
    // operators run a log line or SkipLineEnds before the step whose result is tested. The body
    // goes out only if the first answer equals kContinue exactly; `line` is then reused for the
    // final answer.
    if ((result = TextStream_SendB(upload.stream, host::AsBytes(head), kStreamSeconds)) < 0) {
      host::Printf("Network_SendB() error: %i\n", result);
    } else if (host::Print("TextStream_ReceiveTokenB()...\n"), (result = ReadLine(upload.stream, line)) < 0) {
      host::Printf("TextStream_ReceiveTokenB() error: %i\n", result);
    } else if (line != kContinue) {
      host::Printf("NetPutFunc(): Bad server response - %s\n", line.c_str());
    } else if (SkipLineEnds(upload.stream), host::Print("TextStream_SendB()...\n"),
               (result = TextStream_SendB(upload.stream, host::AsBytes(body), kStreamSeconds)) < 0) {
      host::Printf("Network_SendB() error: %i\n", result);
    } else if (host::Print("TextStream_ReceiveTokenB()...\n"), (result = ReadLine(upload.stream, line)) < 0) {
      host::Printf("TextStream_ReceiveTokenB() error: %i\n", result);
    } else {
      SkipLineEnds(upload.stream);
      host::Printf("%s\n", line.c_str());
      // Whatever else the line says, the document went out; but a server that answers with an error status has not
      // taken it, and the wizard must not tell the user that it went through.
      status = Refused(line) ? kPutNotSent : kPutSent;
    }
    host::Print("Network_DisconnectB()...\n");
    // A failed close is only logged; the final answer has already decided the status.
    if (const uint32_t closed = Network_DisconnectB(slot, kNetTimeoutMs); closed != 0) {
      host::Printf("Network_DisconnectB() error: %i\n", static_cast<int>(closed));
    }
  }
  host::Print("TextStream_Shutdown()...\n");
  TextStream_Shutdown(upload.stream);
  Network_DeallocateConnection(slot);
  return status;
}

// There is no early return: a document that is too long, an unusable key and a failed exchange all
// reach the two assignments at the end, without which the caller would go on polling.
void NetPutFunc(void* argument) {
  NetPutJob& upload = *static_cast<NetPutJob*>(argument);
  RpDocumentState& document = RpDocument();
  const std::string& key = Settings().cipherKey;
  int status = kPutNotSent;
  if (document.text.size() > kRpMaxDocument) {
    host::Printf("NetPutFunc(): the document of %i bytes is too long\n", static_cast<int>(document.text.size()));
  } else {
    std::string data = RpUploadData(document.text, NetManager().mac_text, RandomWord);
    host::Printf("%i\n", static_cast<int>(data.size()));
    // The corrected document is what the card keeps. It holds the user's name, address and date of birth, so the
    // log gives its length and never its text.
    document.text = data.substr(kPrefixLength, document.text.size());
    host::Printf("\n%i bytes of registration data\n", static_cast<int>(document.text.size()));
    // Crypt overwrites `data`, so the readable document has to be copied out before this call.
    if (!Crypt(data, true, key)) {
      host::Print("NetPutFunc(): the cipher key is not usable\n");
    } else {
      const RpUploadServer& server = RpUploadServerTable();
      // Content-Length counts the encrypted blocks alone; kBodyEnd is appended afterwards and is
      // not part of it.
      const std::string head = RpUploadHead(server.host, server.port, Shell().version, data.size());
      status = Send(upload, head, data + std::string(kBodyEnd));
    }
  }
  // The status goes in before `done`, because a caller that sees `done` as 1 goes on to read the
  // status.
  upload.status = status;
  upload.done = 1;
}

}  // namespace

RpDocumentState& RpDocument() { return host::Device<RpDocumentState>(); }
RpUploadServer& RpUploadServerTable() { return host::Device<RpUploadServer>(); }

bool NetPutFixDob(std::string& data) {
  const size_t name = data.find(kDobName);
  // The whole date has to lie inside the data before it is written through a raw pointer: a name
  // found at 0 needs at least 80 bytes.
  if (name == std::string::npos || name + kDobValueOffset + kDateLength > data.size()) return false;
  char* date = data.data() + name + kDobValueOffset;
  // A part with even one space is replaced as a whole, while the separators at 2 and 5 are left
  // alone: "1 /15/    " becomes "01/15/2002". A date without spaces stays as it is and still gives
  // true.
  if (Blank(date[0]) || Blank(date[1])) date[0] = '0', date[1] = '1';
  if (Blank(date[3]) || Blank(date[4])) date[3] = '0', date[4] = '1';
  if (Blank(date[6]) || Blank(date[7]) || Blank(date[8]) || Blank(date[9])) {
    date[6] = '2', date[7] = '0', date[8] = '0', date[9] = '2';
  }
  return true;
}

// A document of 100 bytes becomes 116 with the prefix and gets 12 more characters to reach 128, or
// 8 blocks. One that already ends on a block boundary gets no padding.
std::string RpUploadData(std::string_view document, std::string_view macText, uint32_t (*random)()) {
  std::string data;
  for (size_t i = 0; i < kPrefixLength; ++i) data += Whitespace(random());
  data += document;
  while (data.size() % kBlockBytes != 0) data += Whitespace(random());
  // Both fixes overwrite text with the same number of characters. That keeps the block count whole
  // and lets NetPutFunc cut the document out again by its old length.
  NetPutFixDob(data);
  NetPutSetMac(data, macText);
  return data;
}

bool NetPutSetMac(std::string& data, std::string_view macText) {
  const size_t mac = data.find(kBlankMac);
  // A `macText` shorter than 17 characters leaves the blank address in place, since a shorter
  // replacement would change the length of the data.
  if (mac == std::string::npos || macText.size() < kBlankMac.size()) return false;
  data.replace(mac, kBlankMac.size(), macText.substr(0, kBlankMac.size()));
  return true;
}

// The Expect header asks for the interim answer that Send waits for before it sends the body. The
// views need not end in a null character, so each is printed with an explicit length, the host cut
// at 255 characters and the version at 31.
std::string RpUploadHead(std::string_view host, int port, std::string_view version, size_t length) {
  char text[512];
  std::snprintf(text, sizeof text,
                "PUT /pub/filename HTTP/1.1\r\nAccept: */*;q=0.3\r\nTE: trailers\r\nExpect: 100-Continue\r\n"
                "HOST: %.*s:%i\r\nUser-Agent: zu2-vavode/%.*s\r\nCache-Control: no-cache\r\n"
                "Connection: TE,Keep-Alive\r\nAllow: PUT\r\nContent-Length: %i\r\n"
                "Content-Type: application/octet-stream\r\n\r\n",
                static_cast<int>(std::min<size_t>(host.size(), 255)), host.data(), port,
                static_cast<int>(std::min<size_t>(version.size(), 31)), version.data(), static_cast<int>(length));
  return text;
}

// The table holds a copy, so a host changed in the settings later has no effect on it until this
// runs again.
void NetPutInitServers() {
  RpUploadServer& server = RpUploadServerTable();
  server.host = Settings().uploadHost;
  server.port = kRpUploadPort;
}

void NetPutStart() {
  NetPutJob& upload = State();
  // The previous run's result is cleared before anything is started; otherwise a poll could take
  // an old `done` for the end of this upload.
  upload.done = 0;
  upload.status = kPutNotSent;
  NetStartup();
  NetPutTransaction();
}

void NetPutTransaction() {
  NetPutJob& upload = State();
  host::Print("Network_AllocateTransaction()...\n");
  upload.job = Network_AllocateTransaction();
  // A job that cannot start is reported as done as well, so the caller's polling ends and it finds
  // the reason in the status.
  if (!upload.job) {
    upload.status = kPutNoWorker;
    upload.done = 1;
    return;
  }
  host::Print("Network_Transaction()...\n");
  if (Network_Transaction(upload.job, NetPutFunc, &upload) != 0) {
    // The transaction goes back at once and the pointer is cleared, so a later NetPutEnd does not
    // release it a second time.
    Network_DeallocateTransaction(upload.job);
    upload.job = nullptr;
    upload.status = kPutNotPosted;
    upload.done = 1;
  }
}

int NetPutDone() { return State().done; }
int NetPutStatus() { return State().status; }

// Meant for after NetPutDone gives 1, as the job function works under this transaction. `done` and
// `status` are left alone and can still be read afterwards.
void NetPutEnd() {
  NetPutJob& upload = State();
  host::Print("Network_DeallocateTransaction()...\n");
  if (upload.job) Network_DeallocateTransaction(upload.job);
  upload.job = nullptr;
}

}  // namespace konfigo
