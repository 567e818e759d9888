#pragma once

// What the user is told when a dial-up fails: the PPP interface's last chat message, or its authentication message,
// turned into a sentence.

#include <string>
#include <string_view>

namespace konfigo {

/// The text for the interface's last chat message `message` and its authentication message `authentication`.
std::string NetChapUserText(std::string_view message, std::string_view authentication);

}  // namespace konfigo
