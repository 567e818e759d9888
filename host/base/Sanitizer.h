#pragma once

// Whether the address sanitizer, and with it the leak check, is built in. g++ announces it with a macro, clang as a
// feature.

#if defined(__SANITIZE_ADDRESS__)
#define HOST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_ADDRESS_SANITIZER 1
#endif
#endif
