// The stand-in for the disc menu's sound server: a sound bank played by a MidiSynth from notes, and one wave stream
// played through the first core's PCM input from a ring that a thread keeps filled from the file.

#include <cstring>
#include <optional>

#include "host/base/ByteReader.h"
#include "host/disc/FileService.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/memory/Memory.h"
#include "host/modules/Module.h"
#include "host/modules/synth/MidiSynth.h"
#include "host/modules/synth/SoundBank.h"
#include "host/modules/tonvark/TonvarkProtocol.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"
#include "host/sound/Sound.h"

namespace host::tonvark {
namespace {

constexpr int kPriority = 40;
constexpr size_t kRequestBytes = 512;
constexpr int kStreamCore = 0;
constexpr int kRingBlocks = 16;
constexpr uint32_t kBlockBytes = SoundCore::kInputBlockBytes;
constexpr uint32_t kBlockFrames = SoundCore::kInputBlockFrames;
constexpr Time kRefillPeriod = std::chrono::milliseconds(4);
constexpr Time kEffectsPeriod = std::chrono::milliseconds(4);
constexpr uint32_t kBodyAddress = 0x5000;
// Channels start on port 0, so notes find this bank without a controller 32 message.
constexpr int kBankPort = 0;

/// Where a wave file's samples lie; nothing when it is no 16-bit stereo PCM file at 48 kHz.
std::optional<std::pair<uint32_t, uint32_t>> FindSamples(int file) {
  // Expects the file at its start.
  std::array<uint8_t, 12> riff{};
  if (file::Read(file, riff) != 12 || AsText(ByteView(riff).first(4)) != "RIFF" ||
      AsText(ByteView(riff).subspan(8, 4)) != "WAVE") {
    return std::nullopt;
  }
  // Counted by hand next to the reads. In a plain file the format chunk's head ends at 20, its 16
  // bytes at 36 and the data chunk's head at 44, where the samples begin.
  uint32_t position = 12;
  bool format = false;
  // The limit ends the search in a file that is a long run of tiny chunks.
  for (int chunks = 0; chunks < 64; ++chunks) {
    std::array<uint8_t, 8> head{};
    if (file::Read(file, head) != 8) return std::nullopt;
    const uint32_t size = LoadScalar<uint32_t>(head.data() + 4);
    position += 8;
    if (AsText(ByteView(head).first(4)) == "fmt ") {
      std::array<uint8_t, 16> fmt{};
      if (size < 16 || file::Read(file, fmt) != 16) return std::nullopt;
      ByteReader reader(fmt);
      const uint16_t kind = reader.U16(), channels = reader.U16();
      const uint32_t rate = reader.U32();
      // Passes over the byte rate and the frame size, which follow from the other fields.
      reader.Skip(6);
      const uint16_t bits = reader.U16();
      format = kind == 1 && channels == 2 && rate == kStreamRate && bits == 16;
      if (!format) return std::nullopt;
    } else if (AsText(ByteView(head).first(4)) == "data") {
      // The samples cannot be judged without a format, so the format chunk has to come first.
      if (!format) return std::nullopt;
      return std::pair{position, size};
    }
    // Chunks are padded to even length: one of 5 bytes takes 6. Seeking to the counted position
    // also passes over the rest of a format chunk longer than 16 bytes.
    position += size + (size & 1);
    if (file::Seek(file, static_cast<int>(position), file::Origin::Start) != static_cast<int>(position)) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Requests, the effects timer and the stream thread all work on this object. A stream goes from
// OpenStream, which prepares it, to SetMode, which fills the ring and starts it, and then to the
// Stream thread, which refills the ring behind the playing block. mPlaying tells the thread
// whether the ring is in use.
class Tonvark : public Module {
 public:
  Residency Start(std::span<const std::string>) override {
    mServer.emplace(kService, "tonvark", kPriority, kRequestBytes,
                    [this](uint32_t command, ByteSpan buffer, size_t size) {
                      // Serve sees only the bytes that were sent, so missing words show up as a
                      // failed read. Its answer then overwrites the first word, the only part sent
                      // back.
                      StoreScalar(buffer.data(), Serve(command, buffer.first(std::min(size, buffer.size()))));
                      return buffer.first(4);
                    });
    mTimer.Every(kEffectsPeriod, [this] { Synth().Advance(kEffectsPeriod); });
    mStreamer = Thread(Processor::Iop, "tonvark stream", kPriority + 1, [this] { Stream(); });
    return Residency::Resident;
  }

  // The transfer must end while the ring still exists; members are destroyed only after this body.
  ~Tonvark() override { CloseStream(); }

 private:
  MidiSynth& Synth() {
    // Mixes the sound up to now first, so that a change to the synthesiser does not reach back
    // into the past.
    Sound();
    return mSynth;
  }

  uint32_t Serve(uint32_t command, ByteView request) {
    ByteReader words(request);
    switch (command) {
      case kInit:
        return OpenMidiBuffer(words.U32()).value;
      case kShutDown:
        CloseStream();
        Synth().Stop();
        return 0;
      case kLoadBank:
        // The path ends at its first zero byte or, without one, at the end of the request.
        return LoadBank(AsText(request.subspan(0, std::min(request.size(), AsText(request).find('\0')))));
      case kNote: {
        words.Skip(4);
        const uint32_t channel = words.U32(), note = words.U32(), velocity = words.U32();
        // A request too short for all three words is ignored. Velocity 0 ends the note, as in
        // PlayKey.
        if (words.Ok()) Synth().Send(static_cast<uint8_t>(0x90 | (channel & 15)), note & 127, velocity & 127);
        return 0;
      }
      case kStreamOpen: {
        words.Skip(4);
        const ByteView path = request.subspan(std::min<size_t>(4, request.size()));
        // Errors are negative and travel as the same bits in an unsigned word.
        return static_cast<uint32_t>(OpenStream(AsText(path.first(std::min(path.size(), AsText(path).find('\0'))))));
      }
      case kStreamMode:
        words.Skip(4);
        SetMode(words.U32());
        return 0;
      case kStreamStatus:
        return mPlaying ? kStreamPlaying : 0;
      case kStreamVolume: {
        words.Skip(4);
        const uint32_t volume = std::min(words.U32(), kMaxVolume);
        // Scales 0 to kMaxVolume onto 0 to kFullLevel. The 64-bit product cannot overflow before
        // the division.
        const int level = static_cast<int>(int64_t{volume} * kFullLevel / kMaxVolume);
        Sound().Core(kStreamCore).SetInputVolume({level, level});
        return 0;
      }
      case kMasterSetting: {
        const uint32_t volume = std::min(words.U32(), kMaxVolume);
        const int level = static_cast<int>(int64_t{volume} * kFullVolume / kMaxVolume);
        for (int core = 0; core < kSoundCores; ++core) Sound().Core(core).SetMasterVolume({level, level});
        return 0;
      }
      default:
        return 0;
    }
  }

  IopAddress OpenMidiBuffer(uint32_t size) {
    // A second request gets the same buffer, so its address stays valid for the client and it is
    // watched only once.
    if (mMidiBuffer) return mMidiBuffer.Start();
    // At least one whole block, as PlayMidiBlock reads that much, and at most 65536 bytes.
    mMidiBuffer = IopBuffer(std::clamp<uint32_t>(size, MidiBlockHeader::kBlockSize, 1 << 16));
    WatchIopTransfers(mMidiBuffer.Start(), [this] { PlayMidiBlock(); });
    return mMidiBuffer.Start();
  }

  void PlayMidiBlock() {
    const ByteView block = mMidiBuffer.Span().first(MidiBlockHeader::kBlockSize);
    // The client's count is capped at what a block holds after its header.
    const uint32_t count =
        std::min(LoadScalar<uint32_t>(block.data()), MidiBlockHeader::kBlockSize - MidiBlockHeader::kSize);
    Synth().SendStream(block.subspan(MidiBlockHeader::kSize, count));
  }

  // Answers 1 only when the bank is ready to play, and 0 when the file is missing, the header is
  // damaged or the transfer cannot start.
  uint32_t LoadBank(std::string_view path) {
    const std::optional<Bytes> bytes = file::Load(path);
    if (!bytes) return 0;
    std::optional<SoundBank> bank = SoundBank::Read(*bytes);
    if (!bank) {
      Printf("tonvark: %.*s is no sound bank\n", static_cast<int>(path.size()), path.data());
      return 0;
    }
    // The body follows the header directly. Zones have a fixed size, so the header written again
    // is as long as the one that was read.
    const size_t headerSize = bank->Write().size();
    const ByteView body = ByteView(*bytes).subspan(std::min(headerSize, bytes->size()));
    if (!StartSoundTransfer(0, kBodyAddress, body)) return 0;
    while (SoundTransferBusy(0)) Delay(std::chrono::milliseconds(1));
    // Attached only after the wait above, so no note plays from the new zones before their samples
    // have arrived.
    Synth().AttachBank(kBankPort, std::move(*bank), kBodyAddress);
    return 1;
  }

  // Leaves the stream ready but silent until SetMode starts it. A former stream is closed first,
  // which also ends its transfer before the ring is replaced.
  int OpenStream(std::string_view path) {
    CloseStream();
    mFile = file::Open(path, file::kRead);
    if (mFile < 0) return mFile;
    const auto samples = FindSamples(mFile);
    if (!samples) {
      CloseStream();
      return file::kInvalid;
    }
    file::Seek(mFile, static_cast<int>(samples->first), file::Origin::Start);
    mLeft = samples->second;
    mRing = IopBuffer(kRingBlocks * kBlockBytes);
    mNextBlock = 0;
    mFilled = 0;
    mPlayFrom = 0;
    mSilentBlocks = 0;
    return 0;
  }

  // Each step checks or resets its own state, so closing twice, or with nothing open, does no
  // more.
  void CloseStream() {
    if (mPlaying) StopBlockTransfer(kStreamCore);
    mPlaying = false;
    if (mFile >= 0) file::Close(mFile);
    mFile = -1;
  }

  void SetMode(uint32_t mode) {
    if (mode == kPlay && mFile >= 0 && !mPlaying) {
      // Fills the ring before the first start. After a pause mFilled has already reached 16, so
      // the blocks still waiting in the ring are kept. A short file ends the loop early.
      while (mFilled < kRingBlocks && FillBlock()) {
      }
      // Stays false when the transfer does not start, so that the thread leaves the ring alone.
      mPlaying = StartBlockTransfer(kStreamCore, mRing.Start(), kRingBlocks * kBlockBytes,
                                    mRing.Start() + mPlayFrom * kBlockBytes);
    } else if (mode == kPause && mPlaying) {
      // The division drops the place within the block, so a stream stopped halfway through block 3
      // resumes at the start of block 3.
      mPlayFrom = (StopBlockTransfer(kStreamCore) - mRing.Start()) / kBlockBytes;
      mPlaying = false;
    } else if (mode == kStop) {
      // Stopping closes the file, so playing again needs a new open; a pause does not.
      CloseStream();
    }
  }

  /// Converts the next block of the file into the ring; false at its end, when the block is silence.
  bool FillBlock() {
    // Zeroed, so that a last read shorter than a block is followed by silence.
    std::array<uint8_t, kBlockBytes> interleaved{};
    const uint32_t want = std::min(mLeft, kBlockBytes);
    const int got = want ? file::Read(mFile, ByteSpan(interleaved).first(want)) : 0;
    // A failed or empty read sets the rest to 0, so all later calls give silence without touching
    // the file.
    mLeft -= got > 0 ? static_cast<uint32_t>(got) : mLeft;
    uint8_t* out = mRing.Span().data() + mNextBlock * kBlockBytes;
    // The file alternates left and right samples, while the input takes a half block of each.
    // Frame 1 has its left sample at byte 4, which goes to byte 2, and its right one at byte 6,
    // which goes to the second sample of the second half.
    for (uint32_t frame = 0; frame < kBlockFrames; ++frame) {
      std::memcpy(out + 2 * frame, &interleaved[4 * frame], 2);
      std::memcpy(out + 2 * (kBlockFrames + frame), &interleaved[4 * frame + 2], 2);
    }
    mNextBlock = (mNextBlock + 1) % kRingBlocks;
    ++mFilled;
    if (got <= 0) ++mSilentBlocks;
    return got > 0;
  }

  /// Keeps the blocks behind the one that plays filled, and ends the stream once the ring holds only silence.
  void Stream() {
    for (;;) {
      Delay(kRefillPeriod);
      // A paused stream keeps its ring and position untouched.
      if (!mPlaying) continue;
      const uint32_t playing = (BlockTransferPosition(kStreamCore) - mRing.Start()) / kBlockBytes;
      // Stops short of the playing block, which must not change while it is heard. With 14 next
      // and block 1 playing, it fills 14, 15 and 0.
      while (mNextBlock != static_cast<int>(playing)) {
        FillBlock();
        if (mSilentBlocks > kRingBlocks) break;
      }
      // True from the 17th silent block on. By then silence has replaced every block of the ring,
      // so the last samples are not cut off.
      if (mSilentBlocks > kRingBlocks) {
        CloseStream();
        mSilentBlocks = 0;
      }
    }
  }

  std::optional<RpcServer> mServer;
  MidiSynth mSynth{Sound()};
  Event mTimer;
  Thread mStreamer;
  IopBuffer mMidiBuffer;
  IopBuffer mRing;
  // Negative while no file is open.
  int mFile = -1;
  // Bytes of the data chunk still unread; chunks after it are thus never played.
  uint32_t mLeft = 0;
  int mNextBlock = 0;
  // Counts on without wrapping, unlike mNextBlock, and so tells a fresh ring from a paused one.
  int mFilled = 0;
  // The block where the next start begins: 0 after opening, else where the pause fell.
  uint32_t mPlayFrom = 0;
  int mSilentBlocks = 0;
  bool mPlaying = false;
};

const ModuleRegistration<Tonvark> kRegistration("tonvark");

}  // namespace
}  // namespace host::tonvark
