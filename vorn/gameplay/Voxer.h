#pragma once

#include "vorn/gameplay/Pitcher.h"
#include "vorn/gameplay/phrases/Phrase.h"

struct StopRiffMsg;

/// A vocal track's pitcher. The voice plays muted all the time; while the player holds any lane it is let through
/// (controller 46 at 0, muted at 127), and the voxer records when, bar by bar, so that the phrase replays the same cut.
class Voxer : public Pitcher {
 public:
  static constexpr uint8_t kMuteController = 46;
  static constexpr uint8_t kMuted = 127;
  static constexpr uint8_t kOpen = 0;

  Voxer(PhraseMgr& phraseMgr, const Quantizer& quantizer, Sch::TickClock& clock, const TrackData& track);
  ~Voxer() override;

  void OnMsg(Message& message) override;

 protected:
  bool OnTick(Sch::Tick tick) override;

 private:
  void OnPitch(const PitchRiffMsg& press);
  void OnStop(const StopRiffMsg& release);
  void OnTrackSelect(const TrackSelectMsg& select);
  bool CanEdit(int bar);
  void UpdateVoice(Sch::Tick tick);
  void StartPhrase(Sch::Tick tick);
  void FinishPhrase(int bar);
  void Erase(int bar, bool wholeSection, bool withEffect);
  void SeekerOff();
  /// Records the switch in the open phrase and sends it.
  void Switch(Sch::Tick tick, Sch::Tick offset, uint8_t value);

  PhraseMgr& mPhraseMgr;
  const Quantizer& mQuantizer;
  const TrackData& mTrackData;
  int mTrack;
  uint8_t mChannel;
  Player* mPlayer;
  bool mSinging = false;
  RefPtr<Phrase> mPhrase;
  int mPhraseBar = -1;
  uint64_t mHeld = 0;
};
