#pragma once

// The keys of the message client's connections and the sealing of frame payloads with a 29-bit check word and one of
// three ciphers: the session key, a per-peer stream key, or RSA with the peer's public key. Without a usable key a
// payload goes in the clear. Every sealed message gets a key schedule of its own from its key and check word, so
// messages open independently of their order.

#include <array>
#include <cstdint>

inline constexpr uint32_t kRtSealNone = 0x00000000;
inline constexpr uint32_t kRtSealSession = 0x20000000;
inline constexpr uint32_t kRtSealStream = 0x60000000;
inline constexpr uint32_t kRtSealRsa = 0xE0000000;
inline constexpr uint32_t kRtSealSelector = 0xE0000000;
inline constexpr uint32_t kRtCheckMask = 0x1FFFFFFF;
inline constexpr uint32_t kRtServerIndex = 65535;
inline constexpr uint32_t kRtAllClients = 65534;
inline constexpr int32_t kRtLocalContext = -1;
inline constexpr int kRtKeySize = 64;

using RtKey = std::array<uint8_t, kRtKeySize>;

/// The check word, or 0 when no cipher applies. Without data it only tells the selector that a message would get.
uint32_t RtSealMessage(int32_t context, uint32_t peer, uint8_t* data, uint32_t length);
/// 0, -1 (no such context or key, or a refused selector) or -2 (the check word does not match). Decrypts in place.
int32_t RtOpenMessage(int32_t context, uint32_t peer, uint32_t word, uint8_t* data, uint32_t length);

void RtKeyContextCreate(int32_t id, uint32_t ownIndex, const uint8_t* serverPublicKey);
void RtKeyContextDestroy(int32_t id);
/// -1: context -1; 0x80000000: every negative id; 0: every id of 0 or more.
void RtKeyContextDestroyAll(int32_t selector);
int32_t RtKeySetOwnIndex(int32_t id, uint32_t index);
/// An all-zero key clears it.
int32_t RtKeySetPeerPublic(int32_t id, uint32_t peer, const uint8_t* key);
int32_t RtKeyGetPeerPublic(int32_t id, uint32_t peer, uint8_t* key);
int32_t RtKeySetPeerStream(int32_t id, uint32_t peer, const uint8_t* key);
int32_t RtKeySetSession(int32_t id, const uint8_t* key);
int32_t RtKeyGetSession(int32_t id, uint8_t* key);
int32_t RtKeyCopyPeer(int32_t fromId, uint32_t fromPeer, int32_t toId, uint32_t toPeer);
int32_t RtKeyDropPeer(int32_t id, uint32_t peer);
/// The console's own key pair: a 64-byte modulus, then the 64-byte private exponent. Selector 0 is the block of
/// contexts 0 and up and -1; any other, the block of the other negative ids. Null clears it.
int32_t RtKeyBlockSet(int32_t selector, const uint8_t* block);
/// -3 when the block holds no modulus.
int32_t RtKeyBlockGet(int32_t selector, uint8_t* block);
/// The record with which a connect request proves its key, a setting of the deployment; none by default.
void RtKeyStoredRecordSet(const uint8_t* modulus, const uint8_t* exponent, uint32_t identifier);
uint32_t RtKeyStoredRecordId();
int32_t RtKeyProof(int32_t id, uint32_t peer, const uint8_t* modulus, const uint8_t* exponent, uint8_t* proof);
/// The proof with the stored record; -1 when it or the peer's stream key is missing.
int32_t RtKeyStoredProof(int32_t id, uint32_t peer, uint8_t* proof);
int32_t RtKeyProofCheck(int32_t id, uint32_t peer, const uint8_t* modulus, const uint8_t* proof);
void RtKeyRandom(uint8_t* key);
/// A new key pair from the store's random generator; `fast` takes the quicker prime search.
void RtKeyGeneratePair(bool fast, uint8_t* modulus, uint8_t* privateExponent);
