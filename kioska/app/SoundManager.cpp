#include "kioska/app/SoundManager.h"

#include <cstring>
#include <vector>

#include "host/base/ByteWriter.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "host/sif/Dma.h"
#include "kioska/app/Boot.h"

namespace kioska {
namespace {

namespace tv = host::tonvark;

constexpr uint32_t kMidiBufferSize = 16384;
constexpr int kMaxTag = 126;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kTaggedNote = 0xFD;
constexpr uint8_t kTaggedNoteKind = 16;
constexpr uint8_t kCustom = 0xFD;
constexpr uint8_t kCustomShort = 0xF9;
/// The stream-in's answer to a message that it cannot take.
constexpr int kStreamInNotReady = -1;
/// The stop wrapper's count of a million, as console time.
constexpr host::Time kStopWait = std::chrono::milliseconds(4);

SoundManager* gSoundManager = nullptr;

}  // namespace

SoundManager::SoundManager() {
  // A bind is one polling attempt: a server that is not there yet counts as a failure, which is not a bind error.
  if (!mClient.Bind(tv::kService)) {
    host::Print("SoundMan init error!\n");
    return;
  }
  mBound = true;
  mMidiBuffer = {SndCall(tv::kInit, {kMidiBufferSize})};
  host::Printf("TONVARK_INIT 0x%x\n", mMidiBuffer.value);
  if (!mMidiBuffer) host::Print("razMSIn_Init Error\n");
  // The program change waits in the block for the first message that is flushed.
  Put({0xC0, 0});
}

SoundManager::~SoundManager() {
  if (mBound) SndCall(tv::kShutDown, host::ByteSpan{});
}

uint32_t SoundManager::SndCall(uint32_t command, host::ByteSpan payload) {
  if (!mBound) return 0;
  // The transfer buffer holds the payload until a reply overwrites it; a failed call leaves it so.
  std::array<uint8_t, 4> reply{};
  const size_t overlap = std::min(payload.size(), reply.size());
  std::copy_n(payload.begin(), overlap, reply.begin());
  mClient.Call(command, payload, reply);
  // The reply lands over the start of the caller's payload, as far as the payload reaches.
  std::copy_n(reply.begin(), overlap, payload.begin());
  return payload.empty() ? 0 : host::LoadScalar<uint32_t>(reply.data());
}

uint32_t SoundManager::SndCall(uint32_t command, std::initializer_list<uint32_t> words) {
  host::Bytes payload(words.size() * 4);
  host::ByteWriter out(payload);
  for (const uint32_t word : words) out.U32(word);
  return SndCall(command, payload);
}

uint32_t SoundManager::SndLoadBank(std::string_view name) {
  std::string path = DataPath(name);
  if (!BootOnHost() || (BootOptions() & kBootDataOnDisc)) {
    path = path.substr(0, path.find(';'));
    host::Printf("Trimmed: %s\n", path.c_str());
  }
  host::Bytes payload(path.begin(), path.end());
  payload.push_back(0);
  return SndCall(tv::kLoadBank, payload);
}

int SoundManager::WavStreamOpen(int stream, std::string_view path) {
  host::Bytes payload(4 + path.size() + 1);
  host::ByteWriter out(payload);
  out.U32(static_cast<uint32_t>(stream)).Text(path).U8(0);
  return static_cast<int>(SndCall(tv::kStreamOpen, payload));
}

void SoundManager::SndReserved112(std::string_view text) {
  host::Bytes payload(text.begin(), text.end());
  payload.push_back(0);
  SndCall(tv::kReserved112, payload);
}

void SoundManager::WavStreamStop(int stream) {
  SndCall(tv::kStreamMode, {uint32_t(stream), tv::kStop});
  host::Delay(kStopWait);
}

int SoundManager::SndMidiNote(bool midi, int channel, int note, int velocity, bool tagged) {
  if (!midi) {
    SndCall(tv::kNote, {0, uint32_t(channel), uint32_t(note), uint32_t(velocity)});
    return 0;
  }
  int result = 0;
  if (tagged) {
    mTag = mTag + 1 > kMaxTag ? 1 : mTag + 1;
    Put({kTaggedNote, kTaggedNoteKind, channel, note, mTag, velocity, 0});
    result = mTag;
  } else {
    const int rc = Put({kNoteOn | channel, note & 127, velocity & 127});
    if (rc < 0) host::Printf("SoundManager::MidiNoteOn failed! rc=%d\n", rc);
  }
  Flush();
  return result;
}

void SoundManager::SndMidiCustom(int send, int kind, int a, int b, int c, int d) {
  if (send != 1 || kind < 0 || kind > 2) return;
  if (kind == 2) {
    Put({kCustom, kind, a, b, c, d & 0xFF, d >> 8 & 0xFF});
  } else {
    Put({kCustom, kind, a, b, c, d, 0});
  }
  Flush();
}

void SoundManager::SndMidiCustomShort(int send, int kind, int a, int b) {
  if (send != 1 || kind < 0 || kind > 2) return;
  if (kind == 2) {
    Put({kCustomShort, kind, a, b & 0xFF, b >> 8 & 0xFF});
  } else {
    Put({kCustomShort, kind, a, b, 0});
  }
}

int SoundManager::Put(std::initializer_list<int> bytes) {
  constexpr size_t kRoom = tv::MidiBlockHeader::kBlockSize - tv::MidiBlockHeader::kSize;
  // Without the server's MIDI buffer the stream-in was never set up.
  if (!mMidiBuffer) return kStreamInNotReady;
  if (mCount + bytes.size() > kRoom) Flush();
  for (const int byte : bytes) mBlock[tv::MidiBlockHeader::kSize + mCount++] = static_cast<uint8_t>(byte);
  mWaiting = 1;
  return 0;
}

void SoundManager::Flush() {
  if (!mWaiting || !mMidiBuffer) return;
  host::StoreScalar(mBlock.data(), mCount);
  host::StoreScalar(mBlock.data() + 4, mWaiting);
  host::SendToIopAndWait(mMidiBuffer, mBlock);
  mWaiting = 0;
  mCount = 0;
}

SoundManager* TheSoundManager() { return gSoundManager; }
void SetSoundManager(SoundManager* manager) { gSoundManager = manager; }

}  // namespace kioska
