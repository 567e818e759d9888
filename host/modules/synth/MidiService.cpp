// The stand-in for the MIDI service: its requests, served by a MidiSynth on the console's sound processor.

#include <cstring>

#include "host/base/ByteReader.h"
#include "host/kernel/System.h"
#include "host/modules/Module.h"
#include "host/modules/synth/MidiServiceProtocol.h"
#include "host/modules/synth/MidiSynth.h"
#include "host/sif/Dma.h"
#include "host/sif/Rpc.h"
#include "host/sound/Sound.h"

namespace host::midi_service {
namespace {

constexpr int kPriority = 32;
constexpr Time kEffectsPeriod = std::chrono::milliseconds(4);
// Channel 15 has bit 0x8000. It is in mNoPauseChannels from the start and is added again on each
// change, so a pause request never holds that channel.
constexpr uint16_t kLastChannel = 1 << (midi::kChannels - 1);

template <class Block>
Block BlockIn(ByteView buffer) {
  // Copied rather than cast, since the buffer need not be aligned for the block. The buffer must
  // hold at least sizeof(Block) bytes.
  Block block;
  std::memcpy(&block, buffer.data(), sizeof block);
  return block;
}

class MidiService : public Module {
 public:
  Residency Start(std::span<const std::string>) override {
    mServer.emplace(kService, "MIDI service", kPriority, kBlockBytes,
                    [this](uint32_t request, ByteSpan buffer, size_t) {
                      // The answer overwrites the first word of the request in the same buffer,
                      // which works because Serve has finished reading by then.
                      StoreScalar(buffer.data(), Serve(request, buffer));
                      return buffer;
                    });
    mEffectsTimer.Every(kEffectsPeriod, [this] { Synth().Advance(kEffectsPeriod); });
    return Residency::Resident;
  }

 private:
  /// The synthesiser, with the sound up to now already mixed.
  MidiSynth& Synth() {
    Sound();
    return mSynth;
  }

  // Answers 0 for everything but the MIDI area, including request numbers without a case.
  uint32_t Serve(uint32_t request, ByteView buffer) {
    // The argument of a one-word request. For requests with a block this is merely the block's
    // first field, and goes unused.
    const uint32_t word = ByteReader(buffer).U32();
    switch (request) {
      case SREQ_MIDI_AREA:
        return OpenMidiArea(word).value;
      case SREQ_RELEASE_BANK:
        Synth().DetachBank(word);
        break;
      case SREQ_BANK_OPEN:
        OpenBank(BlockIn<BankBlock>(buffer));
        break;
      case SREQ_BANK_CHUNK:
        StorePiece(BlockIn<BankBlock>(buffer));
        break;
      case SREQ_HARD_EFFECTS:
        mNoPauseChannels = BlockIn<EffectsBlock>(buffer).noPauseChannels | kLastChannel;
        break;
      case SREQ_STOP:
        Synth().Stop();
        // Lifting the pause here keeps notes that follow a stop from starting held.
        Synth().SetPausedChannels(0);
        break;
      case SREQ_PAUSE:
        // The inverted mask names the channels to hold: with 0x8003 exempt, 0x7FFC is paused.
        // Argument 0 lets every channel go on.
        Synth().SetPausedChannels(word ? ~mNoPauseChannels : 0);
        break;
      case SREQ_MONO:
        Synth().SetMono(word != 0);
        break;
    }
    return 0;
  }

  IopAddress OpenMidiArea(uint32_t size) {
    // A repeated request gets the same area back, whatever size it names, so the blocks are
    // watched only once.
    if (mMidiArea) return mMidiArea.Start();
    // Two blocks are the least that the client's alternation needs, so a smaller size is raised to
    // 2048 bytes.
    mMidiArea = IopBuffer(std::max(size, 2 * MidiBlock::kSize));
    if (!mMidiArea) return {};
    for (const IopAddress block : {mMidiArea.Start(), mMidiArea.Start() + MidiBlock::kSize}) {
      WatchIopTransfers(block, [this, block] { Play(BlockIn<MidiBlock>(BytesAt(block, MidiBlock::kSize))); });
    }
    return mMidiArea.Start();
  }

  void Play(const MidiBlock& block) {
    // The count comes from the client, so it is capped at the 1016 bytes that a block can hold.
    Synth().SendStream({block.bytes.data(), std::min<size_t>(block.count, block.bytes.size())});
  }

  /// Voices play whole blocks, so a body that would begin inside one is moved down.
  static uint32_t Aligned(uint32_t address) { return address / adpcm::kBlockBytes * adpcm::kBlockBytes; }

  void OpenBank(const BankBlock& block) {
    // A movie leaves the master volumes down.
    for (int core = 0; core < kSoundCores; ++core) Sound().Core(core).SetMasterVolume({kFullVolume, kFullVolume});
    // The request does not tell the header's length; Read finds its end from the zone count.
    if (auto bank = SoundBank::Read(IopMemory().From({block.headerAddress}))) {
      Synth().AttachBank(block.port, std::move(*bank), Aligned(block.soundAddress));
    } else {
      // A damaged header also takes away the port's former bank, so its channels fall silent
      // instead of playing old zones.
      Synth().DetachBank(block.port);
      Printf("MIDI service: the bank header for port %d is damaged\n", block.port);
    }
  }

  // Rounds addresses as OpenBank does, so pieces that lie whole ADPCM blocks from the body's start
  // move down by the same amount and still meet the zone offsets.
  static void StorePiece(const BankBlock& block) {
    const auto piece = IopMemory().TryAt({block.pieceAddress}, block.size);
    if (!piece || !Sound().Write(Aligned(block.soundAddress), *piece)) {
      Printf("MIDI service: no room for %u bytes at sound address 0x%x\n", block.size, block.soundAddress);
    }
  }

  // Declared first and so destroyed last, after the timer and the server whose callbacks use it.
  MidiSynth mSynth{Sound()};
  IopBuffer mMidiArea;
  uint16_t mNoPauseChannels = kLastChannel;
  Event mEffectsTimer;
  std::optional<RpcServer> mServer;
};

const ModuleRegistration<MidiService> kRegistration("ezmidi");

}  // namespace
}  // namespace host::midi_service
