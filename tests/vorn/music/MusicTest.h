#pragma once

#include <gmock/gmock.h>

#include "tests/support/vorn/VornTest.h"
#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/music/muse/Mixer.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/script/ScriptEval.h"

namespace test {

/// A tick, a status and two data bytes.
using Heard = std::array<int, 4>;

/// Notes down the MIDI it is given, with the clock's tick.
struct RecordingSynth : Synth {
  explicit RecordingSynth(const Sch::TickClock& clock) : clock(clock) {}

  void SendMidi(uint8_t status, uint8_t data1, uint8_t data2) override {
    heard.push_back({clock.GetTick(), status, data1, data2});
  }
  void SelectBank(uint8_t channel, uint8_t bank) override { banks.push_back({clock.GetTick(), channel, bank}); }
  std::vector<Heard> Take() { return std::exchange(heard, {}); }

  const Sch::TickClock& clock;
  std::vector<Heard> heard;
  /// Tick, channel and bank of each bank selection.
  std::vector<std::array<int, 3>> banks;
};

/// A game whose every player is the listener.
struct FakeGame : MixerGame {
  bool IsWon() const override { return won; }
  bool IsNullPlayer(const Player&) const override { return false; }
  bool IsListener(const Player&) const override { return true; }

  bool won = false;
};

/// A running clock at 120 beats a minute and, on request, the sample disc's scripts.
class MusicTest : public VornTest {
 protected:
  MusicTest() { mClock.Start(); }

  void ChooseLevel(const std::string& name) {
    if (!std::exchange(mMounted, true)) {
      MountSampleDisc();
      StartPython();
    }
    ScriptExecString("set_current_level('" + name + "')");
  }

  /// Polls the scheduler every millisecond.
  void RunTo(Sch::Tick tick) {
    while (mClock.GetTick() < tick) {
      RunFor(std::chrono::milliseconds(1));
      mScheduler.Poll();
    }
  }

  /// Runs `action` exactly at a tick.
  void At(Sch::Tick tick, std::function<void()> action) { mClock.PostAtTick(Sch::MakeCommand("Test", action), tick); }

  Sch::Scheduler mScheduler;
  Sch::TickClock mClock{mScheduler};
  RecordingSynth mSynth{mClock};
  FakeGame mGame;

 private:
  bool mMounted = false;
};

}  // namespace test
