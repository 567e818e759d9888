/*
 * Stores a track's phrases by song bar and its effect masks by section, both sized once from the
 * play map. Methods that take a bar of the play turn it into a slot first, and the slot methods
 * check the range themselves. Save, Load and Skip share one layout, phrases before effects, and
 * must change together.
 */
#include "vorn/gameplay/phrases/PhraseDatabase.h"

#include <ostream>

#include "vorn/core/Console.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/playmap/PlayMap.h"

namespace {

constexpr int kSlotsPerLine = 8;
// An absent phrase is stored as its mark alone, which is one byte.
constexpr int kSmallestStoredPhrase = 1;
constexpr int kStoredEffectSize = 4;

}  // namespace

PhraseDatabase::PhraseDatabase(PlayMap& playMap)
    : mPhrases(playMap.GetLength()), mEffects(playMap.GetNumSections(), 0), mPlayMap(playMap) {}

int PhraseDatabase::SlotOf(int bar) { return mPlayMap.Normalize(bar); }

uint64_t& PhraseDatabase::GetSectionEffect(int bar) {
  const int section = mPlayMap.IndexOf(SlotOf(bar));
  // Callers get a reference they may write to. Outside the sections it is a spare value, set back
  // to 0 on each call so that nothing written there is seen later.
  if (section < 0 || section >= NumSections()) return mNoSection = 0;
  return mEffects[section];
}

Phrase* PhraseDatabase::GetPhraseAt(int slot) const {
  return slot >= 0 && slot < NumSlots() ? mPhrases[slot].get() : nullptr;
}

void PhraseDatabase::SetPhraseAt(Phrase* phrase, int slot) {
  if (slot >= 0 && slot < NumSlots()) mPhrases[slot] = phrase;
}

void PhraseDatabase::SetOwnerAt(Player* player, int slot) {
  if (slot < 0 || slot >= NumSlots()) return;
  if (!mPhrases[slot]) mPhrases[slot] = MakeRef<Phrase>();
  mPhrases[slot]->SetOwner(player);
}

Player* PhraseDatabase::GetOwner(int slot) const {
  const Phrase* phrase = GetPhraseAt(slot);
  return phrase ? phrase->GetOwner() : &NullPlayer::Get();
}

void PhraseDatabase::SetPointsAt(int points, int slot) {
  // Points live in the phrase, so on an empty slot they are dropped; PhraseMgr::SetOwner sets the
  // owner first, which makes the phrase.
  if (Phrase* phrase = GetPhraseAt(slot)) phrase->SetPoints(points);
}

int PhraseDatabase::GetPointsAt(int slot) const {
  const Phrase* phrase = GetPhraseAt(slot);
  return phrase ? phrase->GetPoints() : 0;
}

void PhraseDatabase::SetAllOwners(Player* player) {
  // This fills empty slots with new phrases, whereas ClearOwners leaves them empty.
  for (int slot = 0; slot < NumSlots(); ++slot) SetOwnerAt(player, slot);
}

void PhraseDatabase::ClearOwners() {
  ConsoleStream() << "PhraseDatabase::ClearOwners\n";
  for (const RefPtr<Phrase>& phrase : mPhrases) {
    if (phrase) phrase->SetOwner(&NullPlayer::Get());
  }
  ConsoleStream() << "PhraseDatabase::ClearOwners done\n";
}

void PhraseDatabase::Reset() {
  for (RefPtr<Phrase>& phrase : mPhrases) phrase.reset();
  std::fill(mEffects.begin(), mEffects.end(), 0);
}

void PhraseDatabase::Save(OBStream& out) const {
  out << kVersion << static_cast<int32_t>(mPhrases.size());
  for (const RefPtr<Phrase>& phrase : mPhrases) Phrase::SaveOptional(out, phrase.get());
  out << static_cast<int32_t>(mEffects.size());
  for (const uint64_t effect : mEffects) out << static_cast<uint32_t>(effect);
}

void PhraseDatabase::Load(IBStream& in) {
  // Resetting first empties the slots beyond the stored count when a shorter database is loaded.
  Reset();
  in.Get<uint8_t>();
  const int phrases = in.ReadCount(kSmallestStoredPhrase);
  if (phrases > NumSlots()) return in.SetFail();
  // LoadOptional answers null both for an absent phrase and for a damaged one, so the stream's
  // state has to end the loop.
  for (int slot = 0; slot < phrases && !in.Fail(); ++slot) mPhrases[slot] = Phrase::LoadOptional(in);
  const int effects = in.ReadCount(kStoredEffectSize);
  if (effects > NumSections()) in.SetFail();
  for (int section = 0; section < effects && !in.Fail(); ++section) mEffects[section] = in.Get<int32_t>();
  // Phrases read before the damage are dropped too.
  if (in.Fail()) Reset();
}

bool PhraseDatabase::Skip(IBStream& in) {
  in.Get<uint8_t>();
  const int phrases = in.ReadCount(kSmallestStoredPhrase);
  // Phrases differ in length, so the way to the end is to read each one and let it go. The count
  // is not held against any level's slots.
  for (int slot = 0; slot < phrases && !in.Fail(); ++slot) Phrase::LoadOptional(in);
  const int effects = in.ReadCount(kStoredEffectSize);
  for (int section = 0; section < effects && !in.Fail(); ++section) in.Get<int32_t>();
  return !in.Fail();
}

void PhraseDatabase::Print(std::ostream& out) const {
  for (int slot = 0; slot < NumSlots(); ++slot) {
    if (slot > 0 && slot % kSlotsPerLine == 0) out << '\n';
    if (mPhrases[slot]) {
      out << *mPhrases[slot] << ' ';
    } else {
      out << "[null] ";
    }
  }
  out << '\n';
}
