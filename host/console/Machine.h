#pragma once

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
/// When the program stops, in whichever way and on whichever thread, it ends or replaces the process.
class Machine {
 public:
  /// Both throw std::runtime_error, with one line for the user, about an option that cannot be followed.
  static void Check(const Options& options);
  explicit Machine(Options options);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

 private:
  void ConnectOutputs();
  void OnSound(std::span<const StereoSample> frames);
  void OnField();

  [[noreturn]] void OnStop(const Stop& stop);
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
  int mDroppedPictures = 0;
  bool mStopping = false;
};

}  // namespace host
