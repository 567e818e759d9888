#pragma once

// The client of the menu's sound server: the sound bank, the looping wave stream of the menu music, and notes, which
// travel as MIDI messages in a 256-byte block sent to the server's MIDI buffer.

#include <array>
#include <cstdint>
#include <string_view>

#include "host/memory/Memory.h"
#include "host/modules/tonvark/TonvarkProtocol.h"
#include "host/sif/Rpc.h"

namespace kioska {

inline constexpr int kMusicStream = 1;

class SoundManager {
 public:
  /// Binds the server and opens its MIDI input; without a server the manager stays silent.
  SoundManager();
  /// Tells the server to shut down.
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  bool Bound() const { return mBound; }

  /// Sends one command and answers the reply word (0 without a server).
  /// The four reply bytes are copied back over the start of the payload.
  uint32_t SndCall(uint32_t command, host::ByteSpan payload);
  uint32_t SndCall(uint32_t command, std::initializer_list<uint32_t> words);

  /// The data path of `name`, less its version on the disc; answers the bank handle.
  uint32_t SndLoadBank(std::string_view name);
  /// Without `midi`, a note command; with it, a MIDI message, tagged (1 to 126, which it answers) or not.
  int SndMidiNote(bool midi, int channel, int note, int velocity, bool tagged);
  void SndMidiNoteOff(bool midi, int channel, int note) { SndMidiNote(midi, channel, note, 0, false); }
  /// The server's own messages, sent only when `send` is 1: 0xFD ones (kinds 0 to 2) go out at once, 0xF9 ones (kinds
  /// 0 to 2) with the next flush. Kind 2 carries its last value as two bytes, low first.
  void SndMidiCustom(int send, int kind, int a, int b, int c, int d);
  void SndMidiCustomShort(int send, int kind, int a, int b);

  int WavStreamOpen(int stream, std::string_view path);
  void WavStreamPlay(int stream) { SndCall(host::tonvark::kStreamMode, {uint32_t(stream), host::tonvark::kPlay}); }
  void WavStreamPause(int stream) { SndCall(host::tonvark::kStreamMode, {uint32_t(stream), host::tonvark::kPause}); }
  /// Waits a moment after the call, which gives the server time to stop.
  void WavStreamStop(int stream);
  uint32_t WavStreamStatus(int stream) { return SndCall(host::tonvark::kStreamStatus, {uint32_t(stream)}); }
  void WavStreamVolume(int stream, int volume) {
    SndCall(host::tonvark::kStreamVolume, {uint32_t(stream), uint32_t(volume)});
  }
  /// The stream's fourth mode, which the menu does not use.
  void WavStreamFourthMode(int stream) {
    SndCall(host::tonvark::kStreamMode, {uint32_t(stream), host::tonvark::kFourth});
  }
  void SndSetting(uint32_t a, uint32_t b) { SndCall(host::tonvark::kMasterSetting, {a, b}); }
  /// Sent as {1, bank} once the bank has loaded.
  void SndBankSetting(uint32_t a, uint32_t b) { SndCall(host::tonvark::kBankSetting, {a, b}); }

  // The server's other requests, which the menu does not send.
  void SndReserved64(uint32_t a, uint32_t b, uint32_t c) { SndCall(host::tonvark::kReserved64, {a, b, c}); }
  void SndReserved80(uint32_t a, uint32_t b) { SndCall(host::tonvark::kReserved80, {a, b}); }
  void SndReserved112(std::string_view text);
  void SndReserved128(uint32_t a, uint32_t b) { SndCall(host::tonvark::kReserved128, {a, b}); }
  void SndReserved144Kind1(uint32_t a) { SndCall(host::tonvark::kReserved144, {a, 1}); }
  void SndReserved144Kind2(uint32_t a) { SndCall(host::tonvark::kReserved144, {a, 2}); }
  void SndReserved144Kind0(uint32_t a) { SndCall(host::tonvark::kReserved144, {a, 0}); }
  void SndReserved144Kind3(uint32_t a) { SndCall(host::tonvark::kReserved144, {a, 3}); }
  void SndReserved160(uint32_t a) { SndCall(host::tonvark::kReserved160, {a}); }
  void SndReserved513(uint32_t a) { SndCall(host::tonvark::kReserved513, {a}); }
  void SndWideSetting(const std::array<uint32_t, 6>& words) {
    SndCall(host::tonvark::kWideSetting, {words[0], words[1], words[2], words[3], words[4], words[5]});
  }

 private:
  /// 0, or a negative code when the stream-in cannot take the message.
  int Put(std::initializer_list<int> bytes);
  void Flush();

  host::RpcClient mClient;
  bool mBound = false;
  host::IopAddress mMidiBuffer;
  std::array<uint8_t, host::tonvark::MidiBlockHeader::kBlockSize> mBlock{};
  uint32_t mWaiting = 0;
  uint32_t mCount = 0;
  int mTag = 0;
};

/// The program's one manager, null outside the menu phase.
SoundManager* TheSoundManager();
void SetSoundManager(SoundManager* manager);

}  // namespace kioska
