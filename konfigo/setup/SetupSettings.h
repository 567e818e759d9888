#pragma once

// The set-up's settings, read once from "conf/setup.cnf" in konfigo's disc folder: the servers it talks to, the
// registration cipher's key and the sign-up log-in. Lines are "key = value"; "#" starts a comment. A setting that the
// file lacks is empty, and what needs it does not run.

#include <string>
#include <string_view>

namespace konfigo {

struct SetupSettings {
  std::string uploadHost;
  /// The access-number service, named in its requests, and the proxy that they are sent to.
  std::string lookupHost;
  std::string lookupProxy;
  std::string cipherKey;
  std::string signupUser;
  std::string signupPassword;
  /// The toll-free numbers that the sign-up call dials, in the United States and in Canada.
  std::string signupDialUs, signupDialCa;
  /// The customer-service telephone number that the registration texts name.
  std::string supportPhone;
};

/// Parses the text of a settings file; unknown keys are ignored.
SetupSettings ParseSetupSettings(std::string_view text);
/// The program's settings, read on first use.
const SetupSettings& Settings();

}  // namespace konfigo
