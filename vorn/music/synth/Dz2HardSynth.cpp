/*
 * Plays the game through the console's sound driver, with bank files named by script expressions.
 * The constructor starts the driver before it registers as the target of sound effects, and the
 * destructor unregisters before it unloads, so no effect is sent to a synth that is going away.
 * Level and effects loads wait for their bank and then reset the channels, while the menu load
 * only sets up the effects channel.
 */
#include "vorn/music/synth/Dz2HardSynth.h"

#include "host/modules/synth/Midi.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/ExprId.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/script/ScriptEval.h"

namespace {

namespace midi = host::midi;

constexpr int kLevelPort = 0;
constexpr int kEffectsPort = 15;
constexpr uint8_t kVoiceProgram = 15;
constexpr uint8_t kEffectsProgram = 16;

}  // namespace

Dz2HardSynth::Dz2HardSynth() {
  SoundDriverStart();
  SetSoundSynth(this);
}

Dz2HardSynth::~Dz2HardSynth() {
  SetSoundSynth(nullptr);
  SoundUnloadBanks();
}

void Dz2HardSynth::LoadMetagameBank() {
  UnloadBanks();
  // Both names depend on the boot mode. The load follows the unload, so nothing of a level's banks
  // stays beside the menus'.
  LoadBank(ScriptEvalString(ExprId::MenuHardBank, ConfigBootMode()),
           ScriptEvalString(ExprId::MenuHardBankHeader, ConfigBootMode()), kEffectsPort, BankKind::Menu);
  SoundSetHardEffects(false);
  mBankSwapping = false;
  SelectEffectsProgram();
}

void Dz2HardSynth::LoadEffectsBank() {
  LoadBank(ScriptEvalString(ExprId::EffectsBank), ScriptEvalString(ExprId::EffectsBankHeader), kEffectsPort,
           BankKind::Effects);
  SelectEffectsProgram();
  SoundWaitBankLoad();
  Reset();
}

void Dz2HardSynth::LoadLevelBank() {
  // Read first, because the flag picks both file names and the bank kind, and later decides
  // whether SelectBank sends anything.
  mBankSwapping = ScriptEvalBool(ExprId::UseBankSwapping);
  LoadBank(ScriptEvalString(ExprId::LevelHardBank, mBankSwapping, ConfigBootMode()),
           ScriptEvalString(ExprId::LevelHardBankHeader, mBankSwapping, ConfigBootMode()), kLevelPort,
           mBankSwapping ? BankKind::SwappedLevel : BankKind::Level);
  SoundWaitBankLoad();
  SoundSetHardEffects(true);
  Reset();
}

void Dz2HardSynth::LoadBank(const ZuStr& body, const ZuStr& header, int port, BankKind kind) {
  const ZuStr device = ConfigBootMode() == BootMode::HostOnly ? "host0:" : "cdrom0:";
  SoundLoadBank(device + body, device + header, port, kind);
}

void Dz2HardSynth::SelectBank(uint8_t channel, uint8_t bank) {
  if (mBankSwapping) SendBank(channel, bank);
}

void Dz2HardSynth::Reset() {
  Synth::Reset();
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    SendController(channel, midi::kExpression, midi::kMaxValue);
    SendBank(channel, kLevelPort);
    SendProgram(channel, 0);
  }
  // The loop above has put every channel on bank 0 and program 0, so the effects and voice
  // channels get their own programs only after it.
  SetAllVolumes(kUsualVolume);
  SelectEffectsProgram();
  SendProgram(kVoiceChannel, kVoiceProgram);
}

void Dz2HardSynth::SendBank(int channel, uint8_t bank) {
  SendController(channel, midi::kBankCoarse, 0);
  SendController(channel, midi::kBankFine, bank);
}

void Dz2HardSynth::SendProgram(int channel, uint8_t program) {
  SendMidi(midi::Status(midi::kProgramChange, channel), program, 0);
}

void Dz2HardSynth::SelectEffectsProgram() {
  SendBank(kEffectsChannel, kEffectsPort);
  SendProgram(kEffectsChannel, kEffectsProgram);
}
