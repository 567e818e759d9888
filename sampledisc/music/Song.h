#pragma once

// Songs are written as step patterns, sixteen characters to the bar (spaces do not count), which repeat for as long as
// their section lasts. '.' is a rest and '-' holds the note before. Any other character is a piece of the kit, or a
// step of the scale in hexadecimal, counted from 0. '/' starts another pattern that sounds at the same time.

#include <string_view>
#include <vector>

#include "sampledisc/music/BankBuilder.h"
#include "sampledisc/music/Instruments.h"
#include "sampledisc/music/MidiWriter.h"
#include "sampledisc/music/Signal.h"

namespace sampledisc {

inline constexpr int kStepTicks = kBeatTicks / 4;

enum class Voicing {
  Drums,
  Melody,  ///< Steps count from the key note.
  Figure,  ///< Steps count from the root of the bar's chord.
  Chords,  ///< The same, with the third and the fifth above.
};

/// Something that is written once for verses and once for choruses.
struct Patterns {
  std::string_view verse, chorus;
};

struct SongPart {
  std::string_view name;
  Instrument instrument;
  Voicing voicing;
  int octave;  ///< Above the song's key note.
  Patterns patterns;
};

struct SongSection {
  std::string_view name;
  int bars;
  bool chorus;
};

struct Song {
  int tempo;
  int keyNote;
  std::string_view scale;  ///< Seven semitone numbers in hexadecimal.
  int swing;               ///< Ticks by which every second step is late.
  Patterns chords;         ///< The scale step of each bar's root.
  std::vector<SongSection> sections;
  std::vector<SongPart> parts;
  std::vector<SongPart> backing;

  int Bars() const;
  /// The key of a scale step, counted from the root of a bar's chord.
  uint8_t ChordKey(int bar, int step, int octave) const;
};

struct SongNote {
  int tick, duration;
  uint8_t key, velocity;
  int layer;  ///< Which of the simultaneous patterns it comes from.
};

/// A part's notes over the whole song, in order of time. None lasts beyond the next one's start.
std::vector<SongNote> NotesOf(const Song& song, const SongPart& part);

/// How loud the patches of a bank play: every patch's volume times `gain`, the kick's times `kickGain` instead, and
/// the backing's sounds (the pad, and the shaker and rim of its pulse) times `backingGain` as well; at most full.
struct BankMix {
  float gain = 1, kickGain = 1, backingGain = 1;
};

/// A bank with these instruments, each under its own program number.
BankBuilder BankOf(std::vector<Instrument> instruments, float brightness = 1, BankMix mix = {});

struct StereoSignal {
  Signal left, right;
};

/// Plays everything in a song through the synthesiser, at 48 kHz. What rings out at the end is heard at the start, so
/// the result loops.
StereoSignal RenderSong(const Song& song);

}  // namespace sampledisc
