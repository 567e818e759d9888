#pragma once

#include "vorn/core/Attachment.h"
#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/music/muse/TickObj.h"

using MuseEvents = std::vector<TickObj<std::unique_ptr<MuseMsg>>>;

/// A timed phrase: music messages in order of tick. Do not change one while it is being played.
class MultiMuse : public Attachment {
 public:
  /// Stores a copy, after or before the events of the same tick.
  void Add(const MuseMsg& message, Sch::Tick tick, bool afterEqual = true);

  bool IsEmpty() const { return mEvents.empty(); }
  int GetCount() const { return static_cast<int>(mEvents.size()); }
  const MuseEvents& Events() const { return mEvents; }

  void Save(OBStream& out) const;
  /// An event of an unknown type is left out. Any other message that is no music fails the stream, and leaves the
  /// phrase empty.
  void Load(IBStream& in);
  virtual void Print(std::ostream& out) const;

 private:
  MuseEvents mEvents;
};

/// A copy whose notes are transposed. They wrap as bytes, and so may leave the range of MIDI.
RefPtr<MultiMuse> ShiftMultiMuse(const MultiMuse& phrase, int semitones);

struct MultiMuseMsg : MessageOf<MultiMuseMsg, 204, "MultiMuseMsg", MuseMsg> {
  MultiMuseMsg() = default;
  explicit MultiMuseMsg(RefPtr<MultiMuse> phrase) : phrase(std::move(phrase)) {}

  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  RefPtr<MultiMuse> phrase;  ///< Null plays nothing.
};
