#pragma once

#include <fstream>
#include <optional>

#include "host/console/InputScript.h"
#include "host/console/Options.h"
#include "host/console/Pacer.h"
#include "host/console/Window.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/sound/WavWriter.h"

namespace host {

/// The launcher's one line on standard error.
void ReportError(std::string_view message);

/// Joins the console to the world outside for the life of one program: input file, window, sound, real time.
/// When the program stops, in whichever way and on whichever thread, it ends or replaces the process. A halt ends it
/// at once. A power-off or a load-and-execute is thrown on to the main thread, so that the program's frames unwind
/// and release what they own; the main thread's outermost frame catches it and calls Finish.
class Machine {
 public:
  /// Both throw std::runtime_error, with one line for the user, about an option that cannot be followed.
  static void Check(const Options& options);
  explicit Machine(Options options);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  /// Switches off, runs the leak check of a sanitized build, and ends or replaces the process as `stop` says.
  [[noreturn]] void Finish(const Stop& stop);

 private:
  enum class Phase { Running, Unwinding, SwitchingOff };
  enum class LeakCheck { Skip, Run };

  void ConnectOutputs();
  void OnSound(std::span<const StereoSample> frames);
  void OnField();
  /// Reads the window when the desktop has sent something, or when a read is due.
  void LookAtWindow();
  void ReadWindow();
  Pacer::Watch PacerWatch();
  void OpenTimingLog();
  void LogTiming(const char* what, Time consoleTime, std::string_view more = {});

  void OnStop(const Stop& stop);
  static void OnTerminate();
  [[noreturn]] void End(const Stop& stop, LeakCheck check);
  void SwitchOff();
  [[noreturn]] void HandOver(const Stop& stop);
  [[noreturn]] void Fail(const std::string& message);

  Options mOptions;
  InputScript mInput;
  std::optional<WavWriter> mRecording;
  std::optional<Window> mWindow;
  std::optional<Pacer> mPacer;
  InterruptHandler mFieldHandler;
  Event mTimeLimit;
  std::ofstream mTimingLog;
  bool mSaidLeadGrew = false;
  int mDroppedPictures = 0;
  std::chrono::steady_clock::time_point mNextRead{};
  Phase mPhase = Phase::Running;
  std::optional<Stop> mPending;
};

}  // namespace host
