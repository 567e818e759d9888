#pragma once

// Secrets that a configuration keeps on a memory card, such as a provider's password, go there sealed with a key of
// the console's own, never in the clear. The key lives outside the cards, in a file of the machine that only its
// owner may read (Settings::secretKeyFile, or "console.key" in the data folder), made on first use. Sealing is
// ChaCha20-Poly1305 with a fresh nonce each time, so a sealed text opens only with this console's key and only
// unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"

namespace host::net {

/// "1:" and the nonce, the cipher text and the tag in hexadecimal.
std::string SealSecret(std::string_view plain);
/// Nothing when the text is not one that this console's key sealed, or was changed since.
std::optional<std::string> OpenSecret(std::string_view sealed);

using ChaChaKey = std::array<uint8_t, 32>;
using ChaChaNonce = std::array<uint8_t, 12>;
using PolyTag = std::array<uint8_t, 16>;

/// The AEAD construction of ChaCha20 and Poly1305: encrypts in place and gives the tag.
PolyTag ChaChaPolySeal(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView associated, ByteSpan text);
/// Decrypts in place when the tag matches; false, with the text unchanged, when it does not.
bool ChaChaPolyOpen(const ChaChaKey& key, const ChaChaNonce& nonce, ByteView associated, ByteSpan text,
                    const PolyTag& tag);

}  // namespace host::net
