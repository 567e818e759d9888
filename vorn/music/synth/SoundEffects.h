#pragma once

// A sound effect is a note or two on the effects channel. What it sounds like depends on the bank that is loaded: the
// names that begin "SND_MET_" belong to the menus' bank, but for the two of the pause menu.

#include <string_view>

class Synth;

namespace Sch {
class TickClock;
}

/// The synth that plays sound effects and obeys the scripts' sound commands. Without one they do nothing.
void SetSoundSynth(Synth* synth);
Synth* GetSoundSynth();

/// An unknown name does nothing.
void PlaySound(std::string_view name);
void StopSound(std::string_view name);
/// The sound that tells which powerup has been caught; a type without one plays nothing.
void PlaySoundByIndex(int powerupType);
void PlayCheatSound();

/// During a game, ends certain sounds a beat after they began. Outside one they ring out.
namespace NoteDestroyer {

/// The clock must last until `Destroy`.
void Install(Sch::TickClock& gameClock);
void Restart();
void Stop();
void Destroy();

}  // namespace NoteDestroyer
