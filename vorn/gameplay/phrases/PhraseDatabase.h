#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/gameplay/phrases/Phrase.h"

class PlayMap;

/// One track's phrase slots, one per song bar, and its jam effects, one per section. Slots hold a reference each.
/// The methods that take a bar take one of the play and find its song bar through the play map.
class PhraseDatabase : public MsgSource {
 public:
  static constexpr uint8_t kVersion = 1;

  explicit PhraseDatabase(PlayMap& playMap);
  ~PhraseDatabase() override { Reset(); }

  Phrase* GetPhrase(int bar) { return GetPhraseAt(SlotOf(bar)); }
  void SetPhrase(int bar, Phrase* phrase) { SetPhraseAt(phrase, SlotOf(bar)); }
  void ClearPhrase(int bar) { ClearPhraseAt(SlotOf(bar)); }
  void SetOwner(Player* player, int bar) { SetOwnerAt(player, SlotOf(bar)); }
  /// The effect mask of the section that holds the bar.
  uint64_t& GetSectionEffect(int bar);

  /// Song bars outside the song have no phrase, and changes to them are dropped.
  Phrase* GetPhraseAt(int slot) const;
  void SetPhraseAt(Phrase* phrase, int slot);
  void ClearPhraseAt(int slot) { SetPhraseAt(nullptr, slot); }
  /// Makes a phrase when the slot is empty.
  void SetOwnerAt(Player* player, int slot);
  /// The null player for an empty slot.
  Player* GetOwner(int slot) const;
  void SetPointsAt(int points, int slot);
  int GetPointsAt(int slot) const;

  int NumSlots() const { return static_cast<int>(mPhrases.size()); }
  int NumSections() const { return static_cast<int>(mEffects.size()); }

  void SetAllOwners(Player* player);
  void ClearOwners();
  void Reset();

  void Save(OBStream& out) const;
  /// Counts larger than this level's, or a damaged phrase, fail the stream and leave the database reset.
  void Load(IBStream& in);
  /// Reads past one stored database of any level's size; false when it is damaged.
  static bool Skip(IBStream& in);
  void Print(std::ostream& out) const;

 private:
  int SlotOf(int bar);

  std::vector<RefPtr<Phrase>> mPhrases;
  std::vector<uint64_t> mEffects;
  PlayMap& mPlayMap;
  uint64_t mNoSection = 0;
};
