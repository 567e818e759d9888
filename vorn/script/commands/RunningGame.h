#pragma once

// What the commands that steer a running game take of it. The Require forms end the command with a Python error when
// the game, or the part of it asked for, is missing, so that a script learns of a call made outside a game.

class Gamer;
class GrooveWorld;
class LocalPlayer;

/// The running game's rules, or null when no game runs.
Gamer* CurrentGamer();

/// Raises a RuntimeError when no game runs.
GrooveWorld& RequireWorld();
Gamer& RequireGamer();
/// Raises a RuntimeError also when the game has no local player.
LocalPlayer& RequireLocalPlayer();
/// Raises an IndexError unless the index names one of `count` things: a track, a slot.
void RequireIndex(int index, int count, const char* what);
