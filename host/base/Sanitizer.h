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

#ifdef HOST_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace host {

/// For a block that the program gives up on purpose without freeing it: the leak check counts neither it nor what it
/// holds.
inline void Abandon([[maybe_unused]] const void* block) {
#ifdef HOST_ADDRESS_SANITIZER
  __lsan_ignore_object(block);
#endif
}

}  // namespace host
