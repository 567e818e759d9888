#pragma once

#include <functional>

class MixerGame;
class PlayMap;
class Rand;
class Synth;
namespace Sch {
class TickClock;
}

/// What the objects on a game's tracks ask of the running game. The world fills one before it builds its tracks, and
/// keeps it until they are gone.
struct PlayContext {
  enum class Kind { None = 0, Game = 1, Jam = 2 };
  enum class Mode { None = 0, Solo = 1, Local = 2, Net = 3 };

  Sch::TickClock* clock = nullptr;  ///< the game's music time
  PlayMap* playMap = nullptr;
  Kind kind = Kind::Game;
  Mode mode = Mode::Solo;
  bool jukebox = false;
  int numPlayers = 1;           ///< in the world; the powerbar's odds depend on it
  Rand* powerupRand = nullptr;  ///< the world's generator for the powerbars
  Synth* synth = nullptr;       ///< the program's synth, for bank swaps and a jam's switches
  const MixerGame* mixerGame = nullptr;
  std::function<void()> markEdited;  ///< tells the world that the game's phrases have changed

  bool IsGame() const { return kind == Kind::Game; }
  bool IsJam() const { return kind == Kind::Jam; }
  bool IsSolo() const { return mode == Mode::Solo; }
  bool IsNet() const { return mode == Mode::Net; }
  void MarkEdited() const {
    if (markEdited) markEdited();
  }
};
