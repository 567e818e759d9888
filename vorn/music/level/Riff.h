#pragma once

#include <array>

#include "vorn/music/muse/MultiMuse.h"

/// The music that a gem releases, with its events at offsets from the gem.
class Riff : public MultiMuse {
 public:
  /// The id is the riff's slot in its set.
  explicit Riff(int id) : mId(id) {}

  /// An offset below 3 becomes 0, and one above 30 gains a tick.
  void AddNote(Sch::Tick offset, uint8_t note, uint8_t velocity, Sch::Tick duration, uint8_t channel);
  void AddMidi(Sch::Tick offset, uint8_t status, uint8_t data1, uint8_t data2, uint8_t channel);

  int GetId() const { return mId; }
  Sch::Tick GetLength() const { return mLength; }
  void SetLength(Sch::Tick length) { mLength = length; }

  void Print(std::ostream& out) const override;

 private:
  int mId;
  Sch::Tick mLength = 0;
};

/// The riffs that a track offers at one time, by lane or button.
struct RiffSet {
  static constexpr int kSlots = 4;

  void Print(std::ostream& out) const;

  std::array<RefPtr<Riff>, kSlots> riffs;
};
