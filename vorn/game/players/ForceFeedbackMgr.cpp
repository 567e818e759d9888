/*
 * Drives the controllers' motors through commands posted on the game clock. StartMetronome posts
 * BeginMetronome, which posts the first Pulse, and Pulse then posts itself again; PlayPattern
 * posts a whole row of motor changes at once. The motor setters do nothing while a flag is set in
 * mFlags. Posted steps find the manager through gCurrent and the controller by its index, so both
 * are looked up anew when a step runs.
 */
#include "vorn/game/players/ForceFeedbackMgr.h"

#include <algorithm>

#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/InputPoller.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/script/ScriptEval.h"

namespace {

// The manager constructed last. Its destructor clears this only if no newer manager has taken its
// place.
ForceFeedbackMgr* gCurrent = nullptr;

constexpr int kTooManyForVibration = 3;
// 90 milliseconds.
constexpr Sch::Time kLeadNs = 90'000'000;

Sch::TickClock* GameClock() {
  GrooveWorld* world = GrooveWorld::Get();
  return world ? &world->GetClock() : nullptr;
}

/// Runs `step` on the manager that is current when it executes, if any.
void PostAt(Sch::Tick tick, const char* name, std::function<void(ForceFeedbackMgr&)> step) {
  if (Sch::TickClock* clock = GameClock()) {
    clock->PostAtTick(Sch::MakeCommand(name,
                                       [step = std::move(step)] {
                                         if (gCurrent) step(*gCurrent);
                                       }),
                      ClampTick(tick));
  }
}

// Pads the list with zeros, so that callers may index up to size - 1 even if the script yields
// fewer values.
std::vector<int> ReadList(ExprId id, size_t size) {
  std::vector<int> list;
  ScriptEvalIntList(list, id);
  list.resize(std::max(list.size(), size), 0);
  return list;
}

}  // namespace

ForceFeedbackMgr::ForceFeedbackMgr() {
  LoadSettings();
  gCurrent = this;
}

ForceFeedbackMgr::~ForceFeedbackMgr() {
  if (gCurrent == this) gCurrent = nullptr;
}

ForceFeedbackMgr* ForceFeedbackMgr::Get() { return gCurrent; }

void ForceFeedbackMgr::LoadSettings() {
  const std::vector<int> metronome = ReadList(ExprId::MetroFbInfo, 3);
  int duration = metronome[1];
  // At least 1, because it divides below.
  const int pulsesPerBar = std::max(metronome[2], 1);
  if (Sch::kTicksPerBar / pulsesPerBar < duration) duration = pulsesPerBar;
  mPulseDuration = int64_t{duration} * Sch::kMillisecond;
  // More pulses than ticks in a bar would give 0, and Pulse would then post itself again for the
  // same tick.
  mPulsePeriod = std::max(Sch::kTicksPerBar / pulsesPerBar, 1);
  const ExprId patterns[] = {ExprId::AutocatchFbInfo, ExprId::BumpFbInfo, ExprId::CrippledFbInfo,
                             ExprId::NeutralizedFbInfo, ExprId::CaughtPowFbInfo};
  for (size_t i = 0; i < mPatterns.size(); ++i) {
    const std::vector<int> list = ReadList(patterns[i], 4);
    // The script puts the length before the count and the struct the other way round, hence index
    // 3 before 2.
    mPatterns[i] = {list[0], list[1], list[3], std::max(list[2], 0)};
  }
  // Motor calls have no effect until SetControllerCount has made controllers.
  mControllers.clear();
}

void ForceFeedbackMgr::SetControllerCount(int count) {
  mControllers.resize(std::max(count, 0));
  if (count >= kTooManyForVibration) {
    SetFlag(kManyPlayers, true);
  } else {
    mFlags &= ~kManyPlayers;
  }
}

void ForceFeedbackMgr::SetFlag(uint8_t flag, bool on) {
  if (on) {
    // The motors must stop before the flag is set, since SetMotors refuses once any flag is on and
    // a running motor would keep its value.
    AllMotorsOff();
    mFlags |= flag;
  } else {
    mFlags &= ~flag;
  }
}

void ForceFeedbackMgr::AllMotorsOff() {
  for (int c = 0; c < static_cast<int>(mControllers.size()); ++c) SetMotors(c, 0, 0);
}

void ForceFeedbackMgr::StopAll() { SetFlag(kStopped, true); }

void ForceFeedbackMgr::StartMetronome(Sch::Tick delay) {
  // Lifts the stop left by StopAll, even if nothing can be posted below.
  mFlags &= ~kStopped;
  Sch::TickClock* clock = GameClock();
  if (!clock || !Ticking()) return;
  PostAt(ClampTick(int64_t{clock->GetTick()} + delay), "StartMetronomeFBCmd",
         [](ForceFeedbackMgr& manager) { manager.BeginMetronome(); });
}

void ForceFeedbackMgr::BeginMetronome() {
  Sch::TickClock* clock = GameClock();
  if (!clock) return;
  const Sch::Tick now = clock->GetTick();
  // Ticks to the next beat, or a whole beat when exactly on one. If a beat had 480 ticks, tick
  // 1000 would give 440. The second remainder keeps this right for negative ticks.
  int rest = Sch::kTicksPerBeat - ((now % Sch::kTicksPerBeat) + Sch::kTicksPerBeat) % Sch::kTicksPerBeat;
  const int64_t wholeMs = (mPulseDuration + 500'000) / Sch::kMillisecond;
  const Sch::Time lead = wholeMs / 2 + kLeadNs;
  const Sch::Time perTick = clock->GetTempoMap().NsPerTick();
  // Rounded up to whole ticks: a lead of 10 at 4 per tick takes 3.
  const int leadTicks = static_cast<int>((lead + perTick - 1) / perTick);
  // If the next beat is nearer than the lead, the pulse would have to start in the past, so the
  // beat after it is used.
  if (rest < leadTicks) rest = ClampTick(int64_t{rest} + Sch::kTicksPerBeat);
  PostAt(ClampTick(int64_t{ClampTick(int64_t{now} + rest)} - leadTicks), "SteadyFBCmd",
         [](ForceFeedbackMgr& manager) { manager.Pulse(); });
}

void ForceFeedbackMgr::Pulse() {
  Sch::TickClock* clock = GameClock();
  if (!clock) return;
  if (Allowed()) {
    for (int c = 0; c < static_cast<int>(mControllers.size()); ++c) {
      // A controller in the middle of a pattern is left alone, or the pulse would disturb its
      // small motor.
      if (mControllers[c].busy) continue;
      SetSmallMotor(c, 1);
      // The pulse length is a time and not a number of ticks, hence PostIn rather than PostAt.
      clock->PostIn(Sch::MakeCommand("SetSmallMotorCmd",
                                     [c] {
                                       if (gCurrent) gCurrent->SetSmallMotor(c, 0);
                                     }),
                    mPulseDuration);
    }
  }
  // A pause silences the pulses but keeps the chain going, so they return by themselves. Any other
  // flag ends the chain, and StartMetronome has to begin a new one.
  if (Ticking()) {
    PostAt(ClampTick(int64_t{clock->GetTick()} + mPulsePeriod), "SteadyFBCmd",
           [](ForceFeedbackMgr& manager) { manager.Pulse(); });
  }
}

ForceFeedbackMgr::Motors* ForceFeedbackMgr::Controller(int controller) {
  return controller >= 0 && controller < static_cast<int>(mControllers.size()) ? &mControllers[controller] : nullptr;
}

// Callers must have checked the index, which is used here directly. The poller is given the
// controller's number counted from 1.
void ForceFeedbackMgr::Apply(int controller) {
  GameManager* manager = TheApp().GetGameManager();
  InputPoller* poller = manager ? manager->GetInputPoller() : nullptr;
  if (poller) poller->SetVibration(controller + 1, mControllers[controller].small, mControllers[controller].large);
}

void ForceFeedbackMgr::SetSmallMotor(int controller, int value) {
  Motors* motors = Controller(controller);
  if (!motors || !Allowed()) return;
  motors->small = value;
  Apply(controller);
}

void ForceFeedbackMgr::SetLargeMotor(int controller, int value) {
  Motors* motors = Controller(controller);
  if (!motors || !Allowed()) return;
  motors->large = value;
  Apply(controller);
}

void ForceFeedbackMgr::SetMotors(int controller, int small, int large) {
  Motors* motors = Controller(controller);
  if (!motors || !Allowed()) return;
  motors->small = small;
  motors->large = large;
  Apply(controller);
}

// Ignores the flags, unlike the motor setters, so a pattern's busy mark is cleared even if
// vibration was blocked in the meantime.
void ForceFeedbackMgr::SetBusy(int controller, int busy) {
  if (Motors* motors = Controller(controller)) motors->busy = busy;
}

// Posts an on and an off step for each repeat, with a rest as long as the buzz. A count of 3 and a
// length of 100, started at tick 1000, switch on at 1000, 1200 and 1400 and off at 1100, 1300 and
// 1500, where the busy mark is cleared as well.
void ForceFeedbackMgr::PlayPattern(int controller, int pattern) {
  Motors* motors = Controller(controller);
  Sch::TickClock* clock = GameClock();
  if (mFlags != 0 || !motors || !clock || pattern < 0 || pattern >= static_cast<int>(mPatterns.size())) return;
  motors->busy = 1;
  const PatternInfo& info = mPatterns[pattern];
  const Sch::Tick now = clock->GetTick();
  for (int i = 0; i < info.count; ++i) {
    const int start = ClampTick(int64_t{now} + int64_t{ClampTick(2 * int64_t{info.length})} * i);
    PostAt(start, "SetBothMotorsCmd",
           [controller, info](ForceFeedbackMgr& manager) { manager.SetMotors(controller, info.small, info.large); });
    PostAt(ClampTick(int64_t{start} + info.length), "SetBothMotorsCmd",
           [controller](ForceFeedbackMgr& manager) { manager.SetMotors(controller, 0, 0); });
  }
  // With no repeats the busy mark still has to be cleared, one length from now.
  const int64_t lastStart = info.count > 0 ? int64_t{ClampTick(2 * int64_t{info.length})} * (info.count - 1) : 0;
  PostAt(ClampTick(int64_t{now} + lastStart + info.length), "SetPowerupFBCmd",
         [controller](ForceFeedbackMgr& manager) { manager.SetBusy(controller, 0); });
}

void ForceFeedbackMgr::PlayerPattern(const Player* player, Pattern pattern) {
  if (player) PlayPattern(player->GetController(), pattern);
}
