#pragma once

#include <string_view>

#include "vorn/core/ZuStr.h"

/// The lobby server that the disc names.
struct ServerEndpoint {
  ZuStr address;
  int port = 0;
};

/// Reads the two lines "IP address" and "PORT number", the number as atoi reads it once the second line has lost its
/// last character (its line break, or a digit where the file ends without one). A read takes at most 127
/// characters, so the rest of a longer first line is read in place of the second. Text without both lines gives an
/// empty address and port 0.
ServerEndpoint ParseServerFile(std::string_view text);
