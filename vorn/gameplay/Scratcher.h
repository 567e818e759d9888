#pragma once

#include <array>

#include "vorn/gameplay/Pitcher.h"

struct AxisRegisterMsg;

/// A scratch track's pitcher. A press, and every swing of the stick past a threshold, plays the held lane's riff bent
/// by an offset of -3 to 3, writes it into the bar's phrase and draws a gem at a height that follows the offset. It
/// can switch the track's bank at each section.
class Scratcher : public Pitcher {
 public:
  Scratcher(PhraseMgr& phraseMgr, const Quantizer& quantizer, Sch::TickClock& clock, const TrackData& track,
            const PlayContext& context);

  void OnMsg(Message& message) override;

 protected:
  bool OnTick(Sch::Tick tick) override;

 private:
  void OnPitch(const PitchRiffMsg& press);
  void OnAxis(const AxisRegisterMsg& axis);
  void OnErase(const EraseMsg& erase);
  void OnTrackSelect(const TrackSelectMsg& select);
  bool CanEdit(int bar);
  void Scratch(int lane, int offset, Sch::Tick tick);
  void SeekerOff();
  bool HasController() const;

  PhraseMgr& mPhraseMgr;
  const TrackData& mTrackData;
  const PlayContext& mContext;
  int mTrack;
  bool mBankSwapping;
  int mChannel;
  Player* mPlayer;
  Sch::Tick mLastScratchTick = Sch::kUnsetTick;
  int mLane = 0;
  int mLastScratchBar = -1;
  int mDirection = 0;
  std::array<float, 3> mHistory{};
  int mNewest = 0;
  Sch::Tick mGemEnd = 0;
  float mGemHeight = 0;
  int mLastOffset = 0;
};
