/*
 * Turns songs written as step patterns into timed notes and plays them through the synthesiser
 * into a stereo loop. NotesOf walks the bars, takes the steps of each layer from LayersAt and
 * turns symbols into keys with KeysOf. Part patterns and chords both find their bar through
 * PatternAt, so both start afresh with each section. RenderSong gathers the notes of all parts as
 * MIDI events, sorts them by tick, then alternates between mixing the frames up to an event and
 * sending that event.
 */
#include "sampledisc/music/Song.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "host/modules/synth/MidiSynth.h"

namespace sampledisc {
namespace {

namespace midi = host::midi;

constexpr int kBarSteps = kBarTicks / kStepTicks;
constexpr int kScaleSteps = 7;

// A symbol that is no hexadecimal digit makes std::stoi throw, so a stray character in a pattern
// or scale stops the work instead of sounding wrong.
int HexValue(char digit) { return std::stoi(std::string(1, digit), nullptr, 16); }

uint8_t ScaleKey(const Song& song, int step, int octave) {
  const int raised = step + kScaleSteps;  // Steps may lie an octave below the key note.
  // `octave - 1` takes back the octave that `raised` added. Step -2 gives raised 5: the sixth
  // scale number, an octave down. Step 9 gives raised 16: the third scale number, an octave up.
  return song.keyNote + 12 * (octave - 1 + raised / kScaleSteps) + HexValue(song.scale[raised % kScaleSteps]);
}

/// The pattern for a bar, and how many bars of its section lie before it.
std::pair<std::string_view, int> PatternAt(const Song& song, const Patterns& patterns, int bar) {
  // `bar` shrinks by each section passed and so ends as the bar within its own section: with
  // sections of 4 and 8 bars, bar 6 is bar 2 of the second.
  for (const SongSection& section : song.sections) {
    if (bar < section.bars) return {section.chorus ? patterns.chorus : patterns.verse, bar};
    bar -= section.bars;
  }
  throw std::out_of_range("A bar beyond the end of the song");
}

/// The sixteen steps of each layer in one bar.
std::vector<std::string> LayersAt(const Song& song, const SongPart& part, int bar) {
  const auto [pattern, barInSection] = PatternAt(song, part.patterns, bar);
  std::vector<std::string> layers(1);
  for (const char c : pattern) {
    if (c == '/') {
      layers.emplace_back();
    } else if (c != ' ') {
      layers.back() += c;
    }
  }
  for (std::string& steps : layers) {
    // NotesOf indexes sixteen steps without a check and relies on this test. An empty layer needs
    // its own condition, since 0 passes the remainder test and would then be a divisor below.
    if (steps.empty() || steps.size() % kBarSteps != 0) {
      throw std::runtime_error("A pattern is no whole number of bars: " + std::string(pattern));
    }
    // Each layer wraps at its own length, so long and short ones can be combined. In bar 3 a layer
    // of 32 steps starts at 48 % 32 = 16, its second bar.
    steps = steps.substr(barInSection * kBarSteps % steps.size(), kBarSteps);
  }
  return layers;
}

std::vector<uint8_t> KeysOf(const Song& song, const SongPart& part, int bar, char symbol) {
  if (part.voicing == Voicing::Drums) return {DrumKey(symbol)};
  const int step = HexValue(symbol);
  if (part.voicing == Voicing::Melody) return {ScaleKey(song, step, part.octave)};
  const auto key = [&](int above) { return song.ChordKey(bar, step + above, part.octave); };
  if (part.voicing == Voicing::Figure) return {key(0)};
  // The third and the fifth are counted in scale steps, not semitones, so the scale decides the
  // chord's colour.
  return {key(0), key(2), key(4)};
}

// Only odd steps are late. NotesOf also asks for step 16, which is even and gives the plain start
// of the next bar.
int TickOf(const Song& song, int bar, int step) { return bar * kBarTicks + step * kStepTicks + step % 2 * song.swing; }

/// Beats are struck harder than what lies between them.
uint8_t VelocityAt(int step) { return step % 4 == 0 ? 120 : step % 2 == 0 ? 106 : 88; }

}  // namespace

int Song::Bars() const {
  int bars = 0;
  for (const SongSection& section : sections) bars += section.bars;
  return bars;
}

uint8_t Song::ChordKey(int bar, int step, int octave) const {
  constexpr int kHighestRoot = 4;  // Higher roots are taken from the octave below, to stay near the key note.
  const auto [roots, barInSection] = PatternAt(*this, chords, bar);
  // One character stands for a whole bar here, and the roots repeat within the section.
  const int root = HexValue(roots[barInSection % roots.size()]);
  // Root 5 becomes -2, which ScaleKey places below the key note.
  return ScaleKey(*this, (root > kHighestRoot ? root - kScaleSteps : root) + step, octave);
}

std::vector<SongNote> NotesOf(const Song& song, const SongPart& part) {
  // Ticks by which a note stops before the next symbol's start, so a repeated key is released
  // before it is struck again.
  constexpr int kBreath = 16;
  std::vector<SongNote> notes;
  for (int bar = 0; bar < song.Bars(); ++bar) {
    const std::vector<std::string> layers = LayersAt(song, part, bar);
    // Steps are the outer loop and layers the inner one, which keeps the notes in order of time.
    for (int step = 0; step < kBarSteps; ++step) {
      for (int layer = 0; const std::string& steps : layers) {
        if (steps[step] != '.' && steps[step] != '-') {
          const int tick = TickOf(song, bar, step);
          // The search sees this bar only, and min turns "not found" into step 16, so no note
          // crosses a bar line. A '-' that opens a bar sounds nothing.
          const int end = TickOf(song, bar, std::min(steps.find_first_not_of('-', step + 1), steps.size()));
          for (const uint8_t key : KeysOf(song, part, bar, steps[step])) {
            notes.push_back({tick, end - tick - kBreath, key, VelocityAt(step), layer});
          }
        }
        ++layer;
      }
    }
  }
  return notes;
}

BankBuilder BankOf(std::vector<Instrument> instruments, float brightness, BankMix mix) {
  constexpr float kFullVolume = 127;
  // std::unique drops only neighbouring duplicates, hence the sort. Two parts may share an
  // instrument, whose patches must be added once.
  std::ranges::sort(instruments);
  instruments.erase(std::unique(instruments.begin(), instruments.end()), instruments.end());
  BankBuilder bank;
  for (const Instrument instrument : instruments) {
    for (Patch patch : PatchesOf(instrument, brightness)) {
      const bool kit = instrument == Instrument::Kit, kick = kit && patch.zone.rootKey == DrumKey('k');
      const bool backing = instrument == Instrument::Pad ||
                           (kit && (patch.zone.rootKey == DrumKey('z') || patch.zone.rootKey == DrumKey('r')));
      const float volume = patch.zone.volume * (kick ? mix.kickGain : mix.gain) * (backing ? mix.backingGain : 1);
      // The limit comes before the cast because a float too large for uint8_t has no defined
      // conversion: 100 at a gain of 1.5 is 150 and becomes 127.
      patch.zone.volume = static_cast<uint8_t>(std::min(kFullVolume, std::round(volume)));
      bank.Add(static_cast<uint8_t>(instrument), patch);
    }
  }
  return bank;
}

StereoSignal RenderSong(const Song& song) {
  struct Event {
    int tick;
    uint8_t status, data1, data2;
  };
  std::vector<Event> events;
  std::vector<Instrument> instruments;
  for (const auto* parts : {&song.parts, &song.backing}) {
    for (const SongPart& part : *parts) {
      const int channel = instruments.size();
      instruments.push_back(part.instrument);
      events.push_back({0, midi::Status(midi::kProgramChange, channel), static_cast<uint8_t>(part.instrument), 0});
      for (const SongNote& note : NotesOf(song, part)) {
        events.push_back({note.tick, midi::Status(midi::kNoteOn, channel), note.key, note.velocity});
        events.push_back({note.tick + note.duration, midi::Status(midi::kNoteOff, channel), note.key, 0});
      }
    }
  }
  // The sort must be stable: a part's program change and its first note may share tick 0, and the
  // program change has to stay ahead.
  std::ranges::stable_sort(events, {}, &Event::tick);

  constexpr int kReverbDepth = host::kFullLevel / 4;
  host::SoundProcessor processor;
  for (int core = 0; core < host::kSoundCores; ++core) {
    processor.Core(core).SetReverbMode(host::ReverbMode::Hall);
    processor.Core(core).SetReverbDepth({kReverbDepth, kReverbDepth});
    processor.Core(core).EnableReverb(true);
  }
  const BankBuilder bank = BankOf(instruments);
  processor.Write(0, bank.Body());
  host::MidiSynth synth(processor);
  synth.AttachBank(0, bank.Header(), 0);

  // The tick is 64 bits wide because the product outgrows 32 bits after less than a thousand
  // ticks. At tempo 120 a beat comes to 24,000 frames.
  const auto frameOf = [&](int64_t tick) { return tick * 60 * host::kSampleRate / (song.tempo * kBeatTicks); };
  const size_t length = frameOf(song.Bars() * kBarTicks);
  // One second more than the loop, to catch what still rings.
  std::vector<host::StereoSample> frames(length + host::kSampleRate);
  auto mixed = frames.begin();
  for (const Event& event : events) {
    const auto due = frames.begin() + frameOf(event.tick);
    // Mixes up to the event's frame before the event is sent, so that it takes effect there.
    // std::exchange yields the old start and moves `mixed` on; unsorted events would make the
    // range run backwards.
    processor.Mix({std::exchange(mixed, due), due});
    synth.Send(event.status, event.data1, event.data2);
  }
  processor.Mix({mixed, frames.end()});

  constexpr float kFullScale = 32768;
  StereoSignal signal{Signal(length), Signal(length)};
  for (size_t i = 0; i < frames.size(); ++i) {
    // The remainder folds the extra second onto the start: frame length + 100 is added to frame
    // 100.
    signal.left[i % length] += frames[i].left / kFullScale;
    signal.right[i % length] += frames[i].right / kFullScale;
  }
  return signal;
}

}  // namespace sampledisc
