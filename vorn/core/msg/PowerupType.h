/*
 * Numbers the powerups from 0 to 12, so a type other than None can index a table of
 * kPowerupTypeCount entries.
 */
#pragma once

enum class PowerupType {
  None = -1,
  Neutralizer = 0,
  Crippler = 1,
  Freestyler = 2,
  Autocatcher = 3,
  Bumper = 4,
  /* The jam effects fill 5 to 10 without a gap, so two comparisons recognise one; a new effect
     must go between these bounds. */
  FirstJamEffect = 5,
  Volume = FirstJamEffect,
  Wah = 6,
  Stutter = 7,
  Echo = 8,
  Flange = 9,
  Chorus = 10,
  LastJamEffect = Chorus,
  GhostNotes = 11,
  Multiplier = 12,
};

inline constexpr int kPowerupTypeCount = 13;
