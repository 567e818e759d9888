/*
 * Turns named sounds, powerup types and the cheat sound into notes on the effects channel of the
 * registered synth. A name is looked up in a fixed table, which also says whether the sound has a
 * second note and whether its first is to be ended by a timer. Those timed endings belong to a
 * task on the game clock, which NoteDestroyer installs, starts and stops. With no synth
 * registered, notes are dropped without a report.
 */
#include "vorn/music/synth/SoundEffects.h"

#include <optional>

#include "host/modules/synth/Midi.h"
#include "vorn/music/muse/Tasks.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/synth/Synth.h"

namespace {

namespace midi = host::midi;

enum class Ending { RingsOut, AutoOff };

// A sound of one or two notes, both played at the same velocity.
struct SoundEffect {
  std::string_view name;
  uint8_t note;
  Ending ending = Ending::RingsOut;  ///< Of the first note.
  std::optional<uint8_t> secondNote = std::nullopt;
  uint8_t velocity = midi::kMaxValue;
};

// Names can share a note: 24 belongs to both SND_MISS_PLAYER1 and SND_MET_MUSIC1, so stopping
// either one sends the same note-off. Names must be unique, as the search takes the first match.
constexpr SoundEffect kSounds[] = {
    {"SND_ERASE", 23},
    {"SND_ERASE_SECTION", 22, Ending::AutoOff},
    {"SND_MISS_PLAYER1", 24},
    {"SND_MISS_PLAYER2", 25},
    {"SND_MISS_PLAYER3", 26},
    {"SND_MISS_PLAYER4", 27},
    {"SND_CAUGHT_POWERUP", 31, Ending::AutoOff},
    {"SND_LOSE", 34},
    {"SND_WIN", 35, Ending::AutoOff},
    {"SND_INACTIVE", 36},
    {"SND_DEPLOY_AUTOCATCHER", 72, Ending::AutoOff},
    {"SND_DEPLOY_CRIPPLER", 73, Ending::AutoOff},
    {"SND_DEPLOY_FREESTYLER", 74, Ending::AutoOff},
    {"SND_DEPLOY_NEUTRALIZER", 75, Ending::AutoOff},
    {"SND_DEPLOY_BUMPER", 76, Ending::AutoOff},
    {"SND_DEPLOY_MULTIPLIER", 77, Ending::AutoOff},
    {"SND_CRIPPLER_HIT", 78, Ending::AutoOff},
    {"SND_MET_MULTI_INGAME_ACTION", 84},
    {"SND_MET_MULTI_INGAME_NAVIGATION", 85},
    {"SND_MET_MUSIC1", 24, Ending::RingsOut, 25, 75},
    {"SND_MET_MUSIC2", 26, Ending::RingsOut, 27, 75},
    {"SND_MET_HIGH", 36},
    {"SND_MET_SLIDE", 37, Ending::RingsOut, 38},
    {"SND_MET_CYCLE_L", 39},
    {"SND_MET_CYCLE_R", 40},
    {"SND_MET_KEY1", 41},
    {"SND_MET_KEY2", 42},
    {"SND_MET_LEAVE", 43},
    {"SND_MET_RANDOM", 44},
    {"SND_MET_SELECTNUMPLAYER", 49},
    {"SND_MET_SELECTARENA", 50},
    {"SND_MET_SELECTVORN", 51},
    {"SND_MET_SELECTLEVEL", 52},
    {"SND_MET_SELECTMODE", 53},
    {"SND_MET_SELECTREMIX", 54},
    {"SND_MET_SELECTSKILL", 55},
    {"SND_MET_SOLOMULTI", 56},
    {"SND_MET_VORNATICA", 57},
    {"SND_MET_VM_TOGGLE", 60},
    {"SND_MET_VM_PART_MOVE", 61},
    {"SND_MET_VM_PART_SELECT", 62},
    {"SND_MET_VM_FLIP_BUBBLE", 63},
    {"SND_MET_VM_COLOR_MOVE", 64},
    {"SND_MET_VM_DELETE", 45},
    {"SND_MET_ERROR", 45},
};

/// Pairs of a powerup type and its note.
constexpr std::pair<int, uint8_t> kPowerupNotes[] = {{0, 63}, {1, 61}, {2, 62}, {3, 60}, {4, 64}, {12, 65}};
constexpr uint8_t kCheatNote = 100;

Synth* gSynth = nullptr;

void NoteOn(uint8_t note, uint8_t velocity = midi::kMaxValue) {
  if (gSynth) gSynth->SendMidi(midi::Status(midi::kNoteOn, kEffectsChannel), note, velocity);
}

void NoteOff(uint8_t note) {
  if (gSynth) gSynth->SendMidi(midi::Status(midi::kNoteOff, kEffectsChannel), note, 0);
}

const SoundEffect* FindSound(std::string_view name) {
  const SoundEffect* sound = std::ranges::find(kSounds, name, &SoundEffect::name);
  return sound == std::end(kSounds) ? nullptr : sound;
}

// Ends notes that would otherwise be held. Each is due one beat after it was queued, and goes off
// at the first OnTick that has reached that tick.
class DestroyerTask : public TickTask {
 public:
  explicit DestroyerTask(Sch::TickClock& clock) : TickTask(&clock, Sch::kTicksPerBeat / 4, false) {}

  void EndSoon(uint8_t note) {
    constexpr size_t kMostPending = 128;
    // With 128 notes waiting, a further one is not queued and gets no timed note-off.
    if (mPending.size() < kMostPending) mPending.push_back({AddTicks(GetClock().GetTick(), Sch::kTicksPerBeat), note});
  }

 private:
  /// An ended note's place goes to the last one pending, which is looked at next.
  bool OnTick(Sch::Tick tick) override {
    // The index stays put after a removal. With A and C due and B not, in the order A, B, C: A
    // ends and C takes its place, C ends and B takes its place, and B is kept.
    for (size_t i = 0; i < mPending.size();) {
      if (mPending[i].tick > tick) {
        ++i;
        continue;
      }
      NoteOff(mPending[i].value);
      mPending[i] = mPending.back();
      mPending.pop_back();
    }
    return true;
  }

  std::vector<TickObj<uint8_t>> mPending;
};

// Null until Install and after Destroy. PlaySound still plays in that time, but its notes get no
// timed ending.
RefPtr<DestroyerTask> gDestroyer;

}  // namespace

void SetSoundSynth(Synth* synth) { gSynth = synth; }
Synth* GetSoundSynth() { return gSynth; }

void PlaySound(std::string_view name) {
  const SoundEffect* sound = FindSound(name);
  if (!sound) return;
  NoteOn(sound->note, sound->velocity);
  if (sound->ending == Ending::AutoOff && gDestroyer) gDestroyer->EndSoon(sound->note);
  // The second note is not handed to the timer, whatever the ending. SND_MET_SLIDE, for example,
  // starts 37 and 38 together, and StopSound ends both.
  if (sound->secondNote) NoteOn(*sound->secondNote, sound->velocity);
}

void StopSound(std::string_view name) {
  const SoundEffect* sound = FindSound(name);
  if (!sound) return;
  NoteOff(sound->note);
  if (sound->secondNote) NoteOff(*sound->secondNote);
}

// Type 12 plays note 65; a type that is not in the table, such as 5, plays nothing.
void PlaySoundByIndex(int powerupType) {
  for (const auto& [type, note] : kPowerupNotes) {
    if (type == powerupType) NoteOn(note);
  }
}

void PlayCheatSound() { NoteOn(kCheatNote); }

void NoteDestroyer::Install(Sch::TickClock& gameClock) {
  // The old task is stopped before it is replaced. The new one begins with an empty list, so it
  // does not end notes that were pending on the old one.
  Destroy();
  gDestroyer = MakeRef<DestroyerTask>(gameClock);
}

void NoteDestroyer::Restart() {
  if (gDestroyer) gDestroyer->Start();
}

// Notes that are waiting stay in the task's list, so after a Restart they can still be ended.
void NoteDestroyer::Stop() {
  if (gDestroyer) gDestroyer->Stop();
}

void NoteDestroyer::Destroy() {
  Stop();
  gDestroyer.reset();
}
