#pragma once

namespace Sch {
class TickClock;
}

/// What script commands need of the running game. The game's world is one of these, and the commands find it for as
/// long as it exists.
class ScriptSong {
 public:
  ScriptSong() { sCurrent = this; }
  virtual ~ScriptSong() {
    if (sCurrent == this) sCurrent = nullptr;
  }
  ScriptSong(const ScriptSong&) = delete;
  ScriptSong& operator=(const ScriptSong&) = delete;

  /// Null when no game is running.
  static ScriptSong* Current() { return sCurrent; }

  virtual Sch::TickClock& GetClock() = 0;
  /// The bar of the song that the level's play map puts at a bar of the game.
  virtual int NormalizeBar(int bar) const = 0;

 private:
  static inline ScriptSong* sCurrent = nullptr;
};
