/*
 * Routes messages to the sinks: plain MIDI goes straight to the output, while notes and phrases
 * become players that send their MIDI there over time. The synth owns these players, and their
 * reports of starting and finishing remove entries from its list.
 */
#include "vorn/music/muse/MuseSynth.h"

#include "vorn/music/muse/MidiFilters.h"
#include "vorn/music/muse/MusePlayers.h"

MuseSynth::MuseSynth(Sch::TickClock* clock) : mClock(clock) {}

MuseSynth::~MuseSynth() { StopPlayers(); }

void MuseSynth::EnableSustain() {
  if (mSustainer) return;
  mSustainer = std::make_unique<SynthSustainer>();
  mSustainer->SetOutput(&mSplitter);
}

// A note launched before `EnableSustain` keeps the output it was given, and so bypasses the
// sustainer.
MsgSink* MuseSynth::Output() { return mSustainer ? static_cast<MsgSink*>(mSustainer.get()) : &mSplitter; }

void MuseSynth::OnMsg(Message& message) {
  if (message.Is<StdMidiMsg>() || message.Is<SustainNoteMsg>()) return Output()->Receive(message);
  Dispatch(
      message, [&](const NoteMsg& note) { Launch(std::make_unique<NotePlayer>(note, this, mClock)); },
      [&](const MultiMuseMsg& riff) {
        if (riff.phrase) Launch(std::make_unique<MultiMusePlayer>(riff.phrase, this, mClock));
      },
      [&](const AllNotesOffMsg&) { StopPlayers(); });
}

// The player joins the list before it plays, so that its reports find it there.
void MuseSynth::Launch(std::unique_ptr<MusePlayer> player) { mPlayers.emplace_back(std::move(player))->Play(Output()); }

void MuseSynth::StopPlayers() {
  // The list is emptied first, so the loop runs over players that `mPlayers` no longer holds.
  for (const auto& player : std::exchange(mPlayers, {})) player->Stop();
}

void MuseSynth::PlayerStarted(MusePlayer* player) {
  if (player->IsExclusive()) std::erase_if(mPlayers, [=](const auto& other) { return other.get() != player; });
}

void MuseSynth::PlayerFinished(MusePlayer* player) {
  std::erase_if(mPlayers, [=](const auto& other) { return other.get() == player; });
}
