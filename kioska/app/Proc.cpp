/*
 * Runs the queued states one after another and paces them by the vertical blank. ProcNewState and
 * ProcAdd fill slots in the ring; ProcRun sends enter to a state's procs, calls RunFrame until no
 * proc keeps the state alive or one ends it, and lets EndState send the exits and carry procs
 * over. RunFrame and the interrupt handler hand the display back and forth through
 * gTiming.display: the one asks for a flip, the other does it and says so.
 */
#include "kioska/app/Proc.h"

#include <cstdint>
#include <optional>

#include "host/disc/Drive.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "kioska/app/Pad.h"
#include "kioska/gfx/Gs.h"
#include "kioska/movie/Movie.h"

namespace kioska {
namespace {

constexpr int kTrayOpen = 1;

struct Ring {
  std::array<ProcState, kProcStates> states;
  int running = 0;
  int last = 0;
  ProcState* current = nullptr;
} gRing;

struct Timing {
  int64_t fields = 0;
  int flipPeriod = 1;
  DisplayState display = DisplayState::None;
  int trayStatus = -1;
  std::optional<host::InterruptHandler> handler;
} gTiming;

Proc* FreeSlot(ProcState& state) {
  for (Proc& slot : state.procs) {
    if (!slot.fn) return &slot;
  }
  return nullptr;
}

Proc* Allocate(ProcState& state, ProcFn fn, std::any data) {
  Proc* slot = FreeSlot(state);
  if (!slot) return nullptr;
  slot->fn = fn;
  slot->runCount = 0;
  slot->flags = 0;
  if (data.has_value()) slot->data = std::move(data);
  return slot;
}

void Free(Proc& slot) {
  slot.fn = nullptr;
  slot.flags = 0;
}

void SendAll(ProcState& state, int message) {
  for (Proc& slot : state.procs) {
    if (slot.fn) slot.fn(&state, &slot, message);
  }
}

int TrayStatusNow() { return host::disc::TrayIsOpen() ? kTrayOpen : 0; }

/// One frame of the running state; true while it stays alive.
bool RunFrame(ProcState& state) {
  gRing.current = &state;
  // Asking for the flip first shows what the last frame drew, and waiting for the handler's answer
  // paces the loop.
  gTiming.display = DisplayState::FlipWanted;
  while (gTiming.display != DisplayState::Flipped) host::Idle();
  PadUpdate();
  host::Yield();

  const int tray = TrayStatusNow();
  // The status starts at -1, so a closed tray on the first frame is stored without a message;
  // closed is sent only after open.
  if (tray != gTiming.trayStatus) {
    if (tray == kTrayOpen) SendAll(state, kProcTrayOpened);
    if (gTiming.trayStatus == kTrayOpen) SendAll(state, kProcTrayClosed);
    gTiming.trayStatus = tray;
  }

  SendAll(state, kProcDraw);

  bool goOn = false;
  bool ending = false;
  for (Proc& slot : state.procs) {
    if (!slot.fn) continue;
    const int result = slot.fn(&state, &slot, kProcStep);
    switch (result) {
      case kProcContinue:
        ++slot.runCount;
        goOn = true;
        break;
      case kProcDone:
        slot.fn(&state, &slot, kProcExit);
        Free(slot);
        break;
      case kProcEndState:
        // Clearing its own flag makes EndState send this proc its exit, even if it was carried
        // into this state.
        slot.flags &= ~Proc::kCarry;
        ending = true;
        break;
      case kProcPassOn:
        for (Proc& other : state.procs) other.flags |= Proc::kCarry;
        slot.flags &= ~Proc::kCarry;
        ending = true;
        break;
      default:
        break;
    }
    host::Yield();
  }
  ++state.frames;
  // One Continue is enough to keep the state, and one end answer outweighs them all; the remaining
  // procs have still had their step this frame.
  return goOn && !ending;
}

void EndState(ProcState& state) {
  gRing.current = nullptr;
  const int index = static_cast<int>(&state - gRing.states.data());
  for (Proc& slot : state.procs) {
    if (!slot.fn) continue;
    if (slot.flags & Proc::kCarry) {
      // With nothing queued behind this state there is no slot to carry into, so an empty state is
      // appended; ProcRun then goes on to it rather than returning.
      if (index == gRing.last) {
        gRing.last = (gRing.last + 1) % kProcStates;
        gRing.states[gRing.last] = {};
      }
      // The copy keeps kCarry, so ProcRun sends it no second enter, and it is carried on again at
      // the next state's end unless it ends by itself.
      ProcState& next = gRing.states[(index + 1) % kProcStates];
      Proc* target = FreeSlot(next);
      if (!target) {
        host::Print("Fatal: Unable to create proc; state is full.\n");
        host::Halt("Fatal: Unable to create proc; state is full.");
      }
      *target = slot;
    } else {
      slot.fn(&state, &slot, kProcExit);
    }
    Free(slot);
  }
}

}  // namespace

int MenuVBlankHandler(int cause) {
  ++gTiming.fields;
  switch (gTiming.display) {
    case DisplayState::FlipWanted:
      // With a period of 2 only even field counts flip, which makes 30 flips a second at 60
      // fields.
      if (gTiming.fields % gTiming.flipPeriod == 0) {
        GsFlip();
        gTiming.display = DisplayState::Flipped;
      }
      return 0;
    case DisplayState::Movie:
      return MovieVBlankStep(cause);
    default:
      return 0;
  }
}

void ProcInit() {
  for (ProcState& state : gRing.states) state = {};
  gRing.running = gRing.last = 0;
  gRing.current = nullptr;
  gTiming = {};
  gTiming.handler.emplace(host::Interrupt::VBlankStart, [] { MenuVBlankHandler(0); });
  // In this state the handler only counts. MenuPhase calls GsInit after ProcInit, so no flip may
  // be asked for yet.
  gTiming.display = DisplayState::Flipped;
}

void ProcShutdown() {}

Proc* ProcNewState(ProcFn fn, std::any data) {
  // Taking the running state's place would wipe it while its procs are in use: with running at 0
  // and last at 15, next is 0 and the call is refused.
  const int next = (gRing.last + 1) % kProcStates;
  if (next == gRing.running) {
    host::Print("Error: proc table full.\n");
    return nullptr;
  }
  gRing.last = next;
  gRing.states[next] = {};
  return Allocate(gRing.states[next], fn, std::move(data));
}

Proc* ProcAdd(ProcFn fn, std::any data, ProcState* state) {
  ProcState& target = state ? *state : gRing.states[gRing.last];
  Proc* slot = Allocate(target, fn, std::move(data));
  // A state that has not begun gets its enters from ProcRun; sending one here as well would enter
  // the proc twice.
  if (slot && &target == gRing.current) slot->fn(&target, slot, kProcEnter);
  return slot;
}

void ProcRun() {
  for (;;) {
    ProcState& state = gRing.states[gRing.running];
    for (Proc& slot : state.procs) {
      if (slot.fn && !(slot.flags & Proc::kCarry)) slot.fn(&state, &slot, kProcEnter);
    }
    while (RunFrame(state)) {
    }
    EndState(state);
    if (gRing.running == gRing.last) return;
    gRing.running = (gRing.running + 1) % kProcStates;
  }
}

void ProcCallBack(ProcFn fn, int message) {
  if (fn) fn(nullptr, nullptr, message);
}

ProcState* ProcCurrentState() { return gRing.current; }
ProcState* ProcLastState() { return &gRing.states[gRing.last]; }

void ProcDump() {
  for (int i = 0; i < kProcStates; ++i) {
    const int index = (gRing.running + i) % kProcStates;
    ProcState& state = gRing.states[index];
    host::Printf(" -- state %02d (%llx) --\n", index,
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&state)));
    for (Proc& slot : state.procs) {
      if (!slot.fn) continue;
      host::Printf("Proc %llx: ", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(slot.fn)));
      if (slot.fn(&state, &slot, kProcDescribe) != kProcDescribed) host::Print("Anonymous.\n");
    }
  }
}

float GetTimeSec() { return static_cast<float>(gTiming.fields) / 60.0f; }
void SetFlipPeriod(int fields) { gTiming.flipPeriod = std::max(fields, 1); }
int GetTrayStatus() { return gTiming.trayStatus; }
DisplayState GetDisplayState() { return gTiming.display; }
void SetDisplayState(DisplayState state) { gTiming.display = state; }

}  // namespace kioska
