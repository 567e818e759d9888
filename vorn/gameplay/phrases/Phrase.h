#pragma once

#include <iosfwd>
#include <vector>

#include "vorn/core/Attachment.h"
#include "vorn/core/time/Tick.h"
#include "vorn/music/muse/MultiMuse.h"

class IBStream;
class OBStream;
class Player;

/// What one track holds for one bar: its owner, the gems placed or played in it and, on axe and vocal tracks, the music
/// recorded in it with the stick's movement. Ticks are offsets in the bar. Whoever stores a phrase takes a reference.
class Phrase : public Attachment {
 public:
  struct PhraseGem {
    Sch::Tick tick;
    int gem;
    int trans;
    bool operator==(const PhraseGem&) const = default;
  };
  struct AxisPoint {
    Sch::Tick tick;
    float value;
  };

  static constexpr int kVersion = 2;
  /// Its gems were stored in a layout that nothing reads.
  static constexpr int kFirstVersion = 1;

  /// Owned by the null player.
  Phrase();

  /// Puts a gem at a tick and answers the value that stood there, or -1. With `toggle`, the same value again removes
  /// the gem instead.
  int AddGem(Sch::Tick tick, int gem, int trans, bool toggle);
  void AddMusic(Sch::Tick offset, const MuseMsg& message);
  /// Points are never replaced, so two may share a tick.
  void AddAxisPoint(Sch::Tick tick, float value);
  /// The value of the last point at or before the tick; 0.5 before the first.
  float AxisValueAt(Sch::Tick tick) const;

  /// Axis points do not count.
  bool IsEmpty() const { return !mMusic && mGems.empty(); }

  Player* GetOwner() const { return mOwner; }
  void SetOwner(Player* owner);
  MultiMuse* GetMusic() const { return mMusic.get(); }
  int GemCount() const { return static_cast<int>(mGems.size()); }
  const std::vector<PhraseGem>& Gems() const { return mGems; }
  const std::vector<AxisPoint>& AxisPoints() const { return mAxis; }
  int GetPoints() const { return mPoints; }
  void SetPoints(int points) { mPoints = static_cast<uint8_t>(points); }

  /// Axis points are stored only with music. Points are not stored.
  void Save(OBStream& out) const;
  /// A version other than 2 to 127, or counts beyond the data, fail the stream; the phrase is then empty.
  void Load(IBStream& in);
  static void SaveOptional(OBStream& out, const Phrase* phrase);
  /// Null for an absent phrase, and for one that failed the stream.
  static RefPtr<Phrase> LoadOptional(IBStream& in);

  void Print(std::ostream& out) const;

  /// The gems alone are compared.
  bool operator==(const Phrase& other) const { return mGems == other.mGems; }

 private:
  void Clear();

  std::vector<PhraseGem> mGems;
  Player* mOwner;
  RefPtr<MultiMuse> mMusic;
  std::vector<AxisPoint> mAxis;
  uint8_t mPoints = 0;
};

std::ostream& operator<<(std::ostream& out, const Phrase& phrase);
