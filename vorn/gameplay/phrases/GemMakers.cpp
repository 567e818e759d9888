/*
 * Turns MIDI and stored music into the gem messages that draw an axe or vocal track. The live
 * maker remembers the front player and the stick's last value, and answers note-ons and sustain
 * switches at once. The stored maker waits for a PhraseMsg and replays that phrase's events, whose
 * lengths are already known. Both take note heights from AxisHeight, while sustains lie at the
 * middle.
 */
#include "vorn/gameplay/phrases/GemMakers.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/GemRecord.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"

namespace {

constexpr uint8_t kSustainController = 46;
constexpr Sch::Tick kLiveNoteLength = 80;
constexpr Sch::Tick kStoredNoteShortening = 60;
constexpr Sch::Tick kShortestStoredNote = 60;
constexpr float kMiddle = 0.5f;

bool IsSustainSwitch(const StdMidiMsg& midi) {
  return midi.Command() == MidiCommand::Control && midi.data1 == kSustainController;
}

}  // namespace

AxeNewGemMaker::AxeNewGemMaker(const TrackData& track) : mTrack(track.GetNumber()), mPlayer(&NullPlayer::Get()) {}

void AxeNewGemMaker::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const TrackSelectMsg& select) {
        // A selection without a player leaves the old one in place, so mPlayer never becomes null.
        if (select.track == mTrack && select.order == 0 && select.player) mPlayer = select.player;
      },
      [&](const AxisRegisterMsg& axis) {
        if (axis.player == mPlayer) mAxis = axis.value;
      },
      [&](const StdMidiMsg& midi) { OnMidi(midi); });
}

void AxeNewGemMaker::OnMidi(const StdMidiMsg& midi) {
  if (midi.Command() == MidiCommand::NoteOn) {
    const float height = AxisHeight(mAxis);
    Send(DurGemMsg(mTrack, midi.time, height, AddTicks(midi.time, kLiveNoteLength), height, true, mPlayer));
    return;
  }
  if (!IsSustainSwitch(midi)) return;
  // The switch is inverted: value 0 begins a hold and any other value ends it. An id of 0 means
  // none is open, so repeated begins are ignored.
  if (midi.data2 == 0 && mOpenSustain == 0) {
    mOpenSustain = NextSustainId();
    Send(SusGemMsg(mOpenSustain, SusGemMsg::Stage::Begin, mTrack, midi.time, kMiddle, mPlayer));
  }
  if (midi.data2 != 0 && mOpenSustain != 0) {
    Send(SusGemMsg(mOpenSustain, SusGemMsg::Stage::End, mTrack, midi.time, kMiddle, mPlayer));
    mOpenSustain = 0;
  }
}

AxeOldGemMaker::AxeOldGemMaker(const TrackData& track) : mTrack(track.GetNumber()) {}

void AxeOldGemMaker::OnMsg(Message& message) {
  if (const auto* shown = message.As<PhraseMsg>()) {
    mPhrase = shown->phrase;
    mNow = ClampTick(int64_t{shown->bar} * Sch::kTicksPerBar);
    if (mPhrase && mPhrase->GetMusic()) {
      for (const auto& [offset, music] : mPhrase->GetMusic()->Events()) {
        mNow = AddTicks(mNow, offset);
        Replay(*music);
        // Offsets count from the bar, so mNow goes back to its start before the next event.
        mNow = AddTicks(mNow, -int64_t{offset});
      }
    }
    mPhrase = nullptr;
  }
}

void AxeOldGemMaker::Replay(Message& message) {
  Player* owner = mPhrase->GetOwner();
  if (const auto* note = message.As<NoteMsg>()) {
    const float height = AxisHeight(mPhrase->AxisValueAt(mNow % Sch::kTicksPerBar));
    // A stored note of 480 ticks is drawn 420 long; one of 100 would give 40 and is raised to 60.
    const Sch::Tick length = std::max<int32_t>(AddTicks(note->duration, -kStoredNoteShortening), kShortestStoredNote);
    Send(DurGemMsg(mTrack, mNow, height, AddTicks(mNow, length), height, false, owner));
  } else if (const auto* midi = message.As<StdMidiMsg>(); midi && IsSustainSwitch(*midi)) {
    if (midi->data2 == 0 && !mSustainOpen) {
      // The start is an absolute tick kept between phrases, so a hold opened in one bar can end in
      // a later one.
      mSustainStart = mNow;
      mSustainOpen = true;
    } else if (midi->data2 != 0 && mSustainOpen) {
      Send(DurGemMsg(mTrack, mSustainStart, kMiddle, mNow, kMiddle, false, owner));
      mSustainOpen = false;
    }
  }
}
