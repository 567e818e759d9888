#pragma once

// The menu is a ring of states, each a screen or step, run one after the other by one loop on the main thread. A state
// holds up to eight procs: functions that receive numbered messages every frame and answer whether the state goes
// on. A vertical-blank handler counts the fields, which are the menu's clock, and flips when a frame is finished.

#include <any>
#include <array>
#include <cstdint>
#include <typeinfo>

namespace kioska {

struct ProcState;
struct Proc;

/// Called with its state, its slot and a message. A fade's callback gets a null state and slot.
using ProcFn = int (*)(ProcState* state, Proc* slot, int message);

/// Messages.
enum ProcMessage : int {
  kProcEnter = 0,
  kProcDraw = 1,
  kProcStep = 2,
  kProcExit = 3,
  kProcFadedIn = 5,  ///< by convention, from the fade-in that leads into a screen
  kProcFadedOut = 6,
  kProcDescribe = 7,
  kProcTrayOpened = 9,
  kProcTrayClosed = 10,
};

/// Answers to a step; any other counts as kProcIdle. A describe is answered with kProcDescribed.
enum ProcResult : int {
  kProcContinue = 0,  ///< keeps the state alive for another frame
  kProcDone = 1,      ///< this proc ends now
  kProcIdle = 2,      ///< does not keep the state alive
  kProcEndState = 3,  ///< ends the state after this frame, and this proc with it
  kProcPassOn = 4,    ///< ends the state after this frame; the other procs carry on into the next one
  kProcDescribed = 5,
};

struct Proc {
  static constexpr uint32_t kCarry = 1;

  ProcFn fn = nullptr;  ///< null: the slot is free
  uint32_t runCount = 0;
  uint32_t flags = 0;
  /// The proc's own record, which carrying it over copies.
  std::any data;

  /// The record as a T, made afresh when it holds none.
  template <class T>
  T& Data() {
    if (!data.has_value() || data.type() != typeid(T)) data = T{};
    return *std::any_cast<T>(&data);
  }
};

inline constexpr int kProcSlots = 8;
inline constexpr int kProcStates = 16;

struct ProcState {
  uint32_t frames = 0;
  std::array<Proc, kProcSlots> procs;
};

/// Who owns the display at the next vertical blank.
enum class DisplayState : int { None = 0, FlipWanted = 1, Flipped = 2, Movie = 3 };

/// Frees every slot, empties the ring and installs the vertical-blank handler.
void ProcInit();
void ProcShutdown();

/// Queues a new state after the last one with `fn` in its first slot; null, with a message, when the ring is full.
Proc* ProcNewState(ProcFn fn, std::any data = {});
/// Adds a proc to `state` (null: the last queued state); one added to the running state gets enter at once.
/// Null when the state is full.
Proc* ProcAdd(ProcFn fn, std::any data = {}, ProcState* state = nullptr);
/// Runs the states until the last one has ended.
void ProcRun();
void ProcCallBack(ProcFn fn, int message);
/// The running state, or null between states.
ProcState* ProcCurrentState();
ProcState* ProcLastState();
void ProcDump();

/// Vertical blanks since ProcInit, in seconds.
float GetTimeSec();
void SetFlipPeriod(int fields);
/// The disc drive's last status: 1 while the tray is open, -1 before the first frame.
int GetTrayStatus();

DisplayState GetDisplayState();
void SetDisplayState(DisplayState state);

/// The handler itself, for the movie player's hand-over and for tests.
int MenuVBlankHandler(int cause);

}  // namespace kioska
