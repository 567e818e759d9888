/*
 * Checks that NetChapUserText turns the result of a dial-up into text for the user, and that the
 * server's own words replace the standard text for a failed login but not for a busy line.
 */
#include <gtest/gtest.h>

#include "konfigo/setup/transport/ChapMessages.h"

namespace konfigo {
namespace {

TEST(ChapMessages, TellTheUserWhyTheDialUpFailed) {
  // Messages must match as a whole: a single trailing blank keeps ABORT BUSY from being
  // recognised, and it comes back unchanged.
  const struct {
    const char* message;
    const char* authentication;
    const char* text;
  } cases[] = {
      {"ABORT BUSY", "", "Line busy."},
      {"ABORT BUSY", "ignored", "Line busy."},
      {"ABORT NO DIALTONE", "", "No dial tone."},
      {"ABORT BLACKLISTED", "", "Unknown error: \"ABORT BLACKLISTED\"."},
      {"AUTH Failed", "", "Login failed.\nPlease double check your login and password."},
      {"DISCONNECT Auth", "", "Login failed.\nPlease double check your login and password."},
      {"AUTH Failed", "Account locked", "Account locked"},
      {"NO CARRIER AT ALL", "", "NO CARRIER AT ALL"},
      {"ABORT BUSY ", "", "ABORT BUSY "},
  };
  for (const auto& c : cases) EXPECT_EQ(NetChapUserText(c.message, c.authentication), c.text) << c.message;
}

}  // namespace
}  // namespace konfigo
