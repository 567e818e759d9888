/*
 * Turns an on/off switch into MIDI controllers on one channel. CreateEffector picks the class by
 * powerup type and reads its settings; SetActive then does the work. Plain effects send one
 * controller per change. The modulating ones also run a clock task that calls Modulate at a fixed
 * period until they are switched off or destroyed.
 */
#include "vorn/gameplay/Effectors.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/music/muse/Source.h"
#include "vorn/music/muse/Tasks.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr uint8_t kOn = 127;
constexpr uint8_t kOff = 0;
constexpr uint8_t kVolumeController = 47;
constexpr uint8_t kStutterGateController = 48;
constexpr uint8_t kFilterController = 74;
constexpr uint8_t kStutterController = 80;
constexpr uint8_t kWahController = 81;
constexpr uint8_t kFirstSwitchController = 82;
constexpr uint8_t kSecondSwitchController = 83;
constexpr Sch::Tick kWahPeriod = 60;

/// Sends controllers on one channel, now.
class ChannelEffector : public Effector {
 protected:
  explicit ChannelEffector(uint8_t channel) : mChannel(channel) {}

  void SendController(uint8_t controller, int value) {
    Send(StdMidiMsg(MidiStatus(MidiCommand::Control, mChannel), controller, static_cast<uint8_t>(value & 0xFF)));
  }

 private:
  uint8_t mChannel;
};

// Off sends 127, not the level. The effector starts as off, so a first SetActive(false) sends
// nothing.
class VolumeEffector : public ChannelEffector {
 public:
  VolumeEffector(uint8_t channel, int level) : ChannelEffector(channel), mLevel(level) {}

  PowerupType GetType() const override { return PowerupType::Volume; }
  void SetActive(bool on) override {
    if (on == mActive) return;
    mActive = on;
    SendController(kVolumeController, on ? mLevel : kOn);
  }

 private:
  int mLevel;
  bool mActive = false;
};

class MidiOnOffEffector : public ChannelEffector {
 public:
  MidiOnOffEffector(PowerupType type, uint8_t channel, uint8_t controller)
      : ChannelEffector(channel), mType(type), mController(controller) {}

  PowerupType GetType() const override { return mType; }
  void SetActive(bool on) override {
    if (on == mActive) return;
    mActive = on;
    SendController(mController, on ? kOn : kOff);
  }

 private:
  PowerupType mType;
  uint8_t mController;
  bool mActive = false;
};

// Sends nothing, as SetActive stays the empty base version, but a search by type still finds an
// effector for ghost notes.
class GhostNotesEffector : public Effector {
 public:
  PowerupType GetType() const override { return PowerupType::GhostNotes; }
};

/// An effector that modulates while it is on. Its first switch always acts.
class ModulatingEffector : public ChannelEffector {
 protected:
  // Holds a plain reference to its owner, so it must be stopped before the owner is gone; the
  // owner's destructor does this.
  class Task : public TickTask {
   public:
    Task(ModulatingEffector& owner, Sch::TickClock& clock, Sch::Tick period, bool aligned)
        : TickTask(&clock, period, aligned), mOwner(owner) {}

    using TickTask::GetClock;

   private:
    bool OnTick(Sch::Tick tick) override {
      mOwner.Modulate(tick);
      return true;
    }

    ModulatingEffector& mOwner;
  };

  ModulatingEffector(uint8_t channel, Sch::TickClock& clock, Sch::Tick period, bool aligned)
      : ChannelEffector(channel), mTask(MakeRef<Task>(*this, clock, period, aligned)) {}
  ~ModulatingEffector() override { mTask->Stop(); }

  /// True when the switch changes something.
  bool Switch(bool on) {
    // Before the first call mActive is only a default and no state has been sent, so mSet lets a
    // first switch to off through as well.
    if (mSet && on == mActive) return false;
    mSet = true;
    mActive = on;
    return true;
  }
  virtual void Modulate(Sch::Tick tick) = 0;

  RefPtr<Task> mTask;

 private:
  bool mActive = false;
  bool mSet = false;
};

/// Switches the filter, and sweeps it on a triangle while it is on.
class WahEffector : public ModulatingEffector {
 public:
  WahEffector(uint8_t channel, Sch::TickClock& clock, int maximum, float period)
      : ModulatingEffector(channel, clock, kWahPeriod, false), mMaximum(maximum), mSweep(MakeTri(period, 0.5f)) {}

  PowerupType GetType() const override { return PowerupType::Wah; }
  void SetActive(bool on) override {
    if (!Switch(on)) return;
    // Switching off stops the sweep but leaves the filter controller at the last value it was
    // sent.
    SendController(kWahController, on ? kOn : kOff);
    if (on) {
      mTask->Start();
    } else {
      mTask->Stop();
    }
  }

 private:
  void Modulate(Sch::Tick tick) override {
    float value = 0;
    mSweep->Sample(static_cast<float>(tick), value);
    // The sample scales the maximum: 0.5 with a maximum of 100 sends 50.
    SendController(kFilterController, static_cast<int>(static_cast<float>(mMaximum) * value));
  }

  int mMaximum;
  RefPtr<Source> mSweep;
};

/// Gates the channel on a square wave: full on the pulse, `depth` between.
class StutterEffector : public ModulatingEffector {
 public:
  // The task runs once per half wave, every 120 ticks for a period of 240; the lower bound of 1
  // keeps the task's period above zero.
  StutterEffector(uint8_t channel, Sch::TickClock& clock, int period, int depth)
      : ModulatingEffector(channel, clock, std::max(period / 2, 1), true),
        mDepth(depth),
        mGate(MakeSquare(static_cast<float>(period))) {}

  PowerupType GetType() const override { return PowerupType::Stutter; }
  void SetActive(bool on) override {
    if (!Switch(on)) return;
    if (on) {
      // The gate level for the current tick goes out first, so the stutter does not begin on an
      // old level and wait for the task to correct it.
      Modulate(mTask->GetClock().GetTick());
      SendController(kStutterController, kOn);
      mTask->Start();
    } else {
      // The task stops first, so that no further gate value follows the full level sent next.
      mTask->Stop();
      SendController(kStutterGateController, kOn);
      SendController(kStutterController, kOff);
    }
  }

 private:
  void Modulate(Sch::Tick tick) override {
    float high = 0;
    mGate->Sample(static_cast<float>(tick), high);
    // Mixes full level and depth by the sample: with a depth of 40, a sample of 1 sends 127, 0
    // sends 40 and 0.5 sends 83.
    SendController(kStutterGateController, static_cast<int>(127.0 * high + (1.0 - high) * mDepth));
  }

  int mDepth;
  RefPtr<Source> mGate;
};

}  // namespace

std::unique_ptr<Effector> CreateEffector(PowerupType type, uint8_t channel, int index, Sch::TickClock& clock) {
  switch (type) {
    case PowerupType::Volume:
      return std::make_unique<VolumeEffector>(channel, ScriptEvalInt(ExprId::FxVolume));
    case PowerupType::Wah:
      // The wah reads its settings by index, while volume and stutter read theirs without one.
      return std::make_unique<WahEffector>(channel, clock, ScriptEvalInt(ExprId::FxFiltMax, index),
                                           static_cast<float>(ScriptEvalInt(ExprId::FxFiltPeriod, index)));
    case PowerupType::Stutter: {
      std::vector<int> stutter;
      ScriptEvalIntList(stutter, ExprId::FxStt);
      // Checked before the list is indexed: the first value is the period in ticks, the second the
      // level between pulses.
      if (stutter.size() != 2) Fatal("Need 2 stutter parameters");
      return std::make_unique<StutterEffector>(channel, clock, stutter[0], stutter[1]);
    }
    case PowerupType::Echo:
      return std::make_unique<MidiOnOffEffector>(type, channel, kFirstSwitchController);
    case PowerupType::Flange:
      return std::make_unique<MidiOnOffEffector>(type, channel, kSecondSwitchController);
    case PowerupType::Chorus:
      return std::make_unique<MidiOnOffEffector>(type, channel, kWahController);
    case PowerupType::GhostNotes:
      return std::make_unique<GhostNotesEffector>();
    default:
      return nullptr;
  }
}
