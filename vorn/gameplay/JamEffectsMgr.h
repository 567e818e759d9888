#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/gameplay/Effectors.h"
#include "vorn/gameplay/phrases/PhrasePlayer.h"

class MuseSynth;
class PhraseMgr;
class PlayMap;
struct JamEffectMsg;
struct PlayContext;

/// In a jam, the effects of one track: an effector for each type that the level offers, switched on each bar to what
/// the bar's section asks for. A jam effect powerup flips one effect of a section. The sections' masks live in the
/// phrase database, and so are saved with the jam.
class JamEffectsMgr : public MsgSink, public MsgSource, public EffectTarget {
 public:
  JamEffectsMgr(int track, uint8_t channel, const PlayContext& context, PhraseMgr& phraseMgr, MuseSynth& music);
  ~JamEffectsMgr() override;

  void OnMsg(Message& message) override;
  void ApplyMask(uint64_t mask) override;
  void SetAllActive(bool on);
  Effector* FindEffector(PowerupType type) const;

 private:
  void OnJamEffect(const JamEffectMsg& effect);

  const PlayContext& mContext;
  PhraseMgr& mPhraseMgr;
  int mTrack;
  uint8_t mChannel;
  std::vector<std::unique_ptr<Effector>> mEffectors;
};
