#pragma once

#include "vorn/core/ZuStr.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/Synth.h"

/// The console's synthesiser, which plays through the sound driver with the banks that the scripts name. There is one
/// at a time, and it is also where sound effects go.
class Dz2HardSynth final : public Synth {
 public:
  static std::unique_ptr<Synth> Create() { return std::make_unique<Dz2HardSynth>(); }

  /// Starts the driver, which waits for the sound service.
  Dz2HardSynth();
  /// Unloads the banks; the driver goes on for the rest of the run.
  ~Dz2HardSynth() override;

  void SendMidi(uint8_t status, uint8_t data1, uint8_t data2) override { SoundSendMidi(status, data1, data2); }

  /// Drops every other bank, and returns while the menus' bank still streams in.
  void LoadMetagameBank() override;
  /// These two return when the bank is complete and the channels are reset.
  void LoadEffectsBank() override;
  void LoadLevelBank() override;
  void UnloadBanks() override { SoundUnloadBanks(); }
  /// Does nothing unless the level swaps banks.
  void SelectBank(uint8_t channel, uint8_t bank) override;

  void SetStereo(bool stereo) override { SoundSetMono(!stereo); }
  void SetJamMode(bool on) override { SoundSetJamMode(on); }
  void SetPaused(bool paused) override { SoundSetPaused(paused); }
  void Reset() override;

 private:
  static void LoadBank(const ZuStr& body, const ZuStr& header, int port, BankKind kind);
  void SendBank(int channel, uint8_t bank);
  void SendProgram(int channel, uint8_t program);
  void SelectEffectsProgram();

  bool mBankSwapping = false;
};
