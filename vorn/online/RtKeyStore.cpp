/*
 * Keeps a process-wide store of key contexts and seals or opens message bytes in place with the
 * keys found there. A context has to be created before keys can be set on it, and it takes its own
 * key pair from one of two blocks at that moment. Sealing picks the cipher from the keys at hand
 * and returns it in the top three bits of the check word; opening trusts those bits for the choice
 * of cipher and then compares the whole word. The proof functions use RSA on a hash of a peer's
 * stream key, and the last functions draw new keys from the shared generator.
 */
#include "vorn/online/RtKeyStore.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/base/Bytes.h"
#include "vorn/online/LargeInt.h"
#include "vorn/online/RtCrypt.h"
#include "vorn/online/RtMemory.h"
#include "vorn/online/RtRandom.h"

namespace {

constexpr uint32_t kStoreSeed = 0x4B455953;

// The stream key and both cipher states are set together by RtKeySetPeerStream; the public key
// comes and goes on its own.
struct RtPeerKey {
  std::optional<RtKey> publicKey;
  std::optional<RtKey> streamKey;
  std::optional<RtCryptState> send, receive;
};

// The modulus and exponent are copies made at creation, so a later RtKeyBlockSet does not reach a
// context that already exists.
struct RtKeyContext {
  uint32_t ownIndex = 0;
  RtKey modulus{}, privateExponent{};
  std::optional<RtKey> sessionKey;
  std::optional<RtCryptState> sessionSend, sessionReceive;
  RtMap<uint32_t, RtPeerKey> peers;
};

struct Store {
  std::array<std::array<uint8_t, 2 * kRtKeySize>, 2> blocks{};
  RtMap<int32_t, RtKeyContext> contexts;
  RtKey storedModulus{}, storedExponent{};
  uint32_t storedId = 0;
  bool seeded = false;
};

Store& TheStore() {
  static Store store;
  return store;
}

// Reads the first 64 bytes only, so for a key block it tests the modulus and not the exponent.
bool Present(const uint8_t* key) {
  return key && std::any_of(key, key + kRtKeySize, [](uint8_t b) { return b; });
}

RtKey Copy(const uint8_t* key) {
  RtKey copy;
  std::memcpy(copy.data(), key, kRtKeySize);
  return copy;
}

RtKeyContext* Find(int32_t id) {
  const auto found = TheStore().contexts.find(id);
  return found == TheStore().contexts.end() ? nullptr : &found->second;
}

// The "all clients" index 65534 shares the server's entry 65535. Setters and lookups both go
// through here, so they agree on the map key.
uint32_t Index(uint32_t peer) { return (peer == kRtAllClients ? kRtServerIndex : peer) & kRtCheckMask; }

// Dropping the top three bits leaves room for the selector: a digest word 0xA1234567 becomes
// 0x01234567, and sealed with the session key it is sent as 0x21234567.
uint32_t Check(const uint8_t* data, uint32_t length) {
  RtShaContext sha;
  RtShaInit(&sha);
  RtShaUpdate(&sha, data, length);
  uint8_t digest[4];
  RtShaFinal(&sha, digest, 4);
  return host::LoadScalar<uint32_t>(digest) & kRtCheckMask;
}

void Seed() {
  if (!TheStore().seeded) {
    RtRandomSeed(kStoreSeed);
    TheStore().seeded = true;
  }
}

/// The block for a context id.
std::array<uint8_t, 2 * kRtKeySize>& BlockOf(int32_t id) {
  return TheStore().blocks[id >= 0 || id == kRtLocalContext ? 0 : 1];
}

// Both ends must build the same 64 bytes: the 20-byte digest of the stream key's first 4 bytes,
// then 44 zeros.
RtKey ProofHash(const RtKey& streamKey) {
  RtShaContext sha;
  RtShaInit(&sha);
  RtShaUpdate(&sha, streamKey.data(), 4);
  RtKey hash{};
  RtShaFinal(&sha, hash.data(), 20);
  return hash;
}

}  // namespace

// Tries the peer's stream key first, then the session key, then RSA. The result 0 means that the
// data was left as it was.
uint32_t RtSealMessage(int32_t context, uint32_t peer, uint8_t* data, uint32_t length) {
  if (!data) length = 0;
  // The check is taken over the plaintext, so it has to come before the encryption overwrites the
  // data.
  const uint32_t check = length ? Check(data, length) : 0;
  RtKeyContext* keys = Find(context);
  if (!keys) return 0;
  peer = Index(peer);
  RtPeerKey* entry = nullptr;
  // A server context addressing its own index gets no entry, which leaves the session key as its
  // one choice.
  if (!(peer == kRtServerIndex && keys->ownIndex == kRtServerIndex)) {
    const auto found = keys->peers.find(peer);
    if (found != keys->peers.end()) entry = &found->second;
  }
  if (entry && entry->send && entry->streamKey) {
    const uint32_t word = check | kRtSealStream;
    if (length) {
      // The check word goes into the key schedule, so the receiver can rebuild the same cipher
      // state from the key and the word in the frame.
      RtCryptKeyScheduleIV(&*entry->send, entry->streamKey->data(), word);
      RtCryptEncrypt(&*entry->send, data, length);
    }
    return word;
  }
  // A client without an entry gets no sealing even when a session key is set. The server index may
  // go on without one, because the session key needs no entry.
  if (!entry && peer != kRtServerIndex) return 0;
  // On the server, a peer's public key wins over the session key; on other contexts the session
  // key comes first.
  const bool preferRsa = peer != kRtServerIndex && keys->ownIndex == kRtServerIndex && entry && entry->publicKey;
  if (keys->sessionSend && keys->sessionKey && !preferRsa) {
    const uint32_t word = check | kRtSealSession;
    if (length) {
      RtCryptKeyScheduleIV(&*keys->sessionSend, keys->sessionKey->data(), word);
      RtCryptEncrypt(&*keys->sessionSend, data, length);
    }
    return word;
  }
  if (entry && entry->publicKey && (keys->ownIndex == kRtServerIndex || !entry->send)) {
    const uint32_t word = check | kRtSealRsa;
    if (length) RtRsaEncryptBlocksStored(entry->publicKey->data(), data, data, static_cast<int>(length));
    return word;
  }
  return 0;
}

// `peer` matters for the stream cipher alone; the session key and the own private key belong to
// the context. On -2 the data has already been overwritten by the decryption.
int32_t RtOpenMessage(int32_t context, uint32_t peer, uint32_t word, uint8_t* data, uint32_t length) {
  RtKeyContext* keys = Find(context);
  if (!keys) return -1;
  if (!data) length = 0;
  peer = Index(peer);
  const uint32_t selector = word & kRtSealSelector;
  switch (selector) {
    // Nothing is decrypted, but a payload that is not empty must still match its check word below.
    case kRtSealNone:
      break;
    case kRtSealSession:
      if (!keys->sessionReceive || !keys->sessionKey) return -1;
      RtCryptKeyScheduleIV(&*keys->sessionReceive, keys->sessionKey->data(), word);
      RtCryptDecrypt(&*keys->sessionReceive, data, length);
      break;
    case kRtSealStream: {
      const auto found = keys->peers.find(peer);
      if (found == keys->peers.end() || !found->second.receive || !found->second.streamKey) return -1;
      RtCryptKeyScheduleIV(&*found->second.receive, found->second.streamKey->data(), word);
      RtCryptDecrypt(&*found->second.receive, data, length);
      break;
    }
    case kRtSealRsa:
      RtRsaEncryptBlocks(keys->modulus.data(), keys->privateExponent.data(), data, data, static_cast<int>(length));
      break;
    default:
      // Four of the eight values of the top three bits name no cipher: 0x40000000, 0x80000000,
      // 0xA0000000 and 0xC0000000.
      return -1;
  }
  if (length == 0) return 0;
  if ((Check(data, length) | selector) == word) return 0;
  // In small numbers, with a modulus of 15 a block of 17 comes back as 2, and adding 15 restores
  // it. The check word decides whether that happened; this is tried for a message of exactly one
  // block.
  if (selector == kRtSealRsa && length == static_cast<uint32_t>(kRsaBlockSize)) {
    // A block at or above the modulus came back reduced by it.
    LargeInt value, modulus;
    std::memcpy(value.w.data(), data, kRsaBlockSize);
    std::memcpy(modulus.w.data(), keys->modulus.data(), kRsaBlockSize);
    lintAddTo(&value, &modulus);
    uint8_t restored[kRsaBlockSize];
    std::memcpy(restored, value.w.data(), kRsaBlockSize);
    if ((Check(restored, length) | selector) == word) {
      std::memcpy(data, restored, kRsaBlockSize);
      return 0;
    }
  }
  return -2;
}

void RtKeyContextCreate(int32_t id, uint32_t ownIndex, const uint8_t* serverPublicKey) {
  // An existing context keeps its keys and index; destroy it first to take up a new key block.
  if (Find(id)) return;
  RtKeyContext& keys = TheStore().contexts[id];
  keys.ownIndex = ownIndex & kRtCheckMask;
  const auto& block = BlockOf(id);
  std::memcpy(keys.modulus.data(), block.data(), kRtKeySize);
  std::memcpy(keys.privateExponent.data(), block.data() + kRtKeySize, kRtKeySize);
  if (ownIndex != kRtServerIndex && id != kRtLocalContext) RtKeySetPeerPublic(id, kRtServerIndex, serverPublicKey);
}

void RtKeyContextDestroy(int32_t id) { TheStore().contexts.erase(id); }

void RtKeyContextDestroyAll(int32_t selector) {
  auto& contexts = TheStore().contexts;
  std::erase_if(contexts, [&](const auto& entry) {
    const int32_t id = entry.first;
    if (selector == kRtLocalContext) return id == kRtLocalContext;
    if (selector == static_cast<int32_t>(0x80000000u)) return id < 0;
    // A selector outside the three cases, such as 5, removes nothing.
    return selector == 0 && id >= 0;
  });
}

int32_t RtKeySetOwnIndex(int32_t id, uint32_t index) {
  RtKeyContext* keys = Find(id);
  if (!keys) return -1;
  keys->ownIndex = index & kRtCheckMask;
  return 0;
}

int32_t RtKeySetPeerPublic(int32_t id, uint32_t peer, const uint8_t* key) {
  RtKeyContext* keys = Find(id);
  if (!keys) return -1;
  peer = Index(peer);
  if (!Present(key)) {
    // Only the public key goes. The entry stays, with any stream key, and still counts as known
    // when RtSealMessage looks for it.
    if (const auto found = keys->peers.find(peer); found != keys->peers.end()) found->second.publicKey.reset();
    return 0;
  }
  keys->peers[peer].publicKey = Copy(key);
  return 0;
}

int32_t RtKeyGetPeerPublic(int32_t id, uint32_t peer, uint8_t* key) {
  if (!key) return -1;
  // Cleared before the lookup, so a caller that gets -1 for a missing key holds zeros and not old
  // bytes.
  std::memset(key, 0, kRtKeySize);
  RtKeyContext* keys = Find(id);
  if (!keys) return -1;
  const auto found = keys->peers.find(Index(peer));
  if (found == keys->peers.end() || !found->second.publicKey) return -1;
  std::memcpy(key, found->second.publicKey->data(), kRtKeySize);
  return 0;
}

int32_t RtKeySetPeerStream(int32_t id, uint32_t peer, const uint8_t* key) {
  RtKeyContext* keys = Find(id);
  if (!keys || !Present(key)) return -1;
  RtPeerKey& entry = keys->peers[Index(peer)];
  entry.streamKey = Copy(key);
  // Sending and receiving have separate states from the same key, so sealing one message does not
  // disturb the opening of another.
  entry.send.emplace();
  entry.receive.emplace();
  RtCryptKeySchedule(&*entry.send, key);
  RtCryptKeySchedule(&*entry.receive, key);
  return 0;
}

int32_t RtKeySetSession(int32_t id, const uint8_t* key) {
  RtKeyContext* keys = Find(id);
  if (!keys) return -1;
  if (!Present(key)) {
    keys->sessionKey.reset();
    keys->sessionSend.reset();
    keys->sessionReceive.reset();
  } else {
    keys->sessionKey = Copy(key);
    keys->sessionSend.emplace();
    keys->sessionReceive.emplace();
    RtCryptKeySchedule(&*keys->sessionSend, key);
    RtCryptKeySchedule(&*keys->sessionReceive, key);
  }
  // The local context follows the session key of the others, and its clearing too. The test on
  // `id` ends the recursion after one step.
  if (id != kRtLocalContext && Find(kRtLocalContext)) RtKeySetSession(kRtLocalContext, key);
  return 0;
}

int32_t RtKeyGetSession(int32_t id, uint8_t* key) {
  if (!key) return -1;
  std::memset(key, 0, kRtKeySize);
  RtKeyContext* keys = Find(id);
  if (!keys || !keys->sessionKey) return -1;
  std::memcpy(key, keys->sessionKey->data(), kRtKeySize);
  return 0;
}

int32_t RtKeyCopyPeer(int32_t fromId, uint32_t fromPeer, int32_t toId, uint32_t toPeer) {
  RtKeyContext* from = Find(fromId);
  RtKeyContext* to = Find(toId);
  if (!from || !to) return -1;
  const auto found = from->peers.find(Index(fromPeer));
  if (found == from->peers.end()) return -1;
  const RtPeerKey copy = found->second;
  // Replaces the target's whole entry: a key that only the target had is lost.
  to->peers[Index(toPeer)] = copy;
  return 0;
}

int32_t RtKeyDropPeer(int32_t id, uint32_t peer) {
  RtKeyContext* keys = Find(id);
  if (!keys) return -1;
  keys->peers.erase(Index(peer));
  return 0;
}

int32_t RtKeyBlockSet(int32_t selector, const uint8_t* block) {
  auto& target = TheStore().blocks[selector == 0 ? 0 : 1];
  if (block) {
    std::memcpy(target.data(), block, target.size());
  } else {
    target.fill(0);
  }
  return 0;
}

int32_t RtKeyBlockGet(int32_t selector, uint8_t* block) {
  // The selector is not a context id: context 3 uses block 0, but selector 3 means block 1. A null
  // `block` makes the call a mere test for a modulus.
  const auto& source = TheStore().blocks[selector == 0 ? 0 : 1];
  if (block) std::memcpy(block, source.data(), source.size());
  return Present(source.data()) ? 0 : -3;
}

void RtKeyStoredRecordSet(const uint8_t* modulus, const uint8_t* exponent, uint32_t identifier) {
  Store& store = TheStore();
  // A null part is stored as zeros, which RtKeyProof refuses, so RtKeyStoredProof then returns -1.
  store.storedModulus = modulus ? Copy(modulus) : RtKey{};
  store.storedExponent = exponent ? Copy(exponent) : RtKey{};
  store.storedId = identifier;
}

uint32_t RtKeyStoredRecordId() { return TheStore().storedId; }

int32_t RtKeyProof(int32_t id, uint32_t peer, const uint8_t* modulus, const uint8_t* exponent, uint8_t* proof) {
  RtKeyContext* keys = Find(id);
  if (!keys || !proof || !Present(modulus) || !Present(exponent)) return -1;
  const auto found = keys->peers.find(Index(peer));
  if (found == keys->peers.end() || !found->second.streamKey) return -1;
  const RtKey hash = ProofHash(*found->second.streamKey);
  // The private exponent is applied to the hash; RtKeyProofCheck undoes this with the public
  // modulus and compares all 64 bytes. `proof` needs room for 64.
  RtRsaEncryptBlocks(modulus, exponent, hash.data(), proof, kRtKeySize);
  return 0;
}

int32_t RtKeyStoredProof(int32_t id, uint32_t peer, uint8_t* proof) {
  const Store& store = TheStore();
  return RtKeyProof(id, peer, store.storedModulus.data(), store.storedExponent.data(), proof);
}

int32_t RtKeyProofCheck(int32_t id, uint32_t peer, const uint8_t* modulus, const uint8_t* proof) {
  RtKeyContext* keys = Find(id);
  if (!keys || !proof || !Present(modulus)) return -1;
  const auto found = keys->peers.find(Index(peer));
  if (found == keys->peers.end() || !found->second.streamKey) return -1;
  const RtKey hash = ProofHash(*found->second.streamKey);
  RtKey opened;
  RtRsaEncryptBlocksStored(modulus, proof, opened.data(), kRtKeySize);
  return opened == hash ? 0 : -1;
}

void RtKeyRandom(uint8_t* key) {
  Seed();
  // Sixteen generator words of 4 bytes fill the 64-byte key.
  for (int word = 0; word < kRtKeySize / 4; ++word) {
    const uint32_t value = RtMtNext();
    std::memcpy(key + 4 * word, &value, 4);
  }
}

void RtKeyGeneratePair(bool fast, uint8_t* modulus, uint8_t* privateExponent) {
  Seed();
  if (fast) {
    RtRsaGenerateKeyFast(modulus, privateExponent);
  } else {
    RtRsaGenerateKey(modulus, privateExponent);
  }
}
