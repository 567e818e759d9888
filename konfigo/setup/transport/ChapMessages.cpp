/*
 * Chooses the user's sentence by a fixed precedence: a listed chat message first, then the
 * authentication text, then the login sentence, and last the chat message itself.
 */
#include "konfigo/setup/transport/ChapMessages.h"

#include <utility>

namespace konfigo {
namespace {

constexpr std::pair<std::string_view, std::string_view> kChatMessages[] = {
    {"ABORT BLACKLISTED", "Unknown error: \"ABORT BLACKLISTED\"."},
    {"ABORT BUSY", "Line busy."},
    {"ABORT DELAYED", "Unknown error: \"ABORT DELAYED\"."},
    {"ABORT ERROR", "Unknown error."},
    {"ABORT LINE IN USE", "Line in use."},
    {"ABORT NO ANSWER", "No answer."},
    {"ABORT NO CARRIER", "No carrier detected."},
    {"ABORT NO DIALTONE", "No dial tone."},
};

constexpr std::string_view kLoginFailed = "Login failed.\nPlease double check your login and password.";

}  // namespace

// Matches are exact. "ABORT BUSY" gives "Line busy." even with an authentication text, while "AUTH
// Failed" gives the login sentence only without one. Two empty arguments give an empty string.
std::string NetChapUserText(std::string_view message, std::string_view authentication) {
  for (const auto& [chat, text] : kChatMessages) {
    if (message == chat) return std::string(text);
  }
  if (!authentication.empty()) return std::string(authentication);
  if (message == "AUTH Failed" || message == "DISCONNECT Auth") return std::string(kLoginFailed);
  return std::string(message);
}

}  // namespace konfigo
