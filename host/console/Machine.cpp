#include "host/console/Machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <utility>

#include "host/base/Format.h"
#include "host/base/Sanitizer.h"
#include "host/console/DataLock.h"
#include "host/console/Executables.h"
#include "host/disc/IsoImage.h"
#include "host/gfx/Graphics.h"
#include "host/gfx/device/PathsThread.h"
#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "host/kernel/Priority.h"
#include "host/kernel/Settings.h"
#include "host/sound/Sound.h"

#ifdef HOST_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace host {
namespace {

/// However slow the machine, the picture still moves.
constexpr int kMaxDroppedPictures = 5;
/// How often the window is looked at for what the desktop has sent, so that a key waits for no more than about this,
/// and how often it is read all the same: a read also finds controllers plugged in, and events that the picture's
/// thread took off the connection.
constexpr auto kLookEvery = std::chrono::microseconds(100);
constexpr auto kReadEvery = std::chrono::microseconds(500);

/// While the console waits for the sound device, a key from the desktop wakes it at once, and so does a read that falls
/// due.
class WindowClock : public Pacer::WallClock {
 public:
  WindowClock(const Window& window, const Pacer::Steady::time_point& nextRead) : mWindow(window), mNextRead(nextRead) {}
  void SleepUntil(Pacer::Steady::time_point when) override { mWindow.WaitForEvents(std::min(when, mNextRead)); }

 private:
  const Window& mWindow;
  const Pacer::Steady::time_point& mNextRead;
};

void CheckDiscAndData(const Options& options) {
  disc::IsoImage{options.disc};
  std::error_code error;
  std::filesystem::create_directories(options.data, error);
  if (error) throw std::runtime_error(options.data + ": cannot make the data folder: " + error.message());
}

/// The host's standard offset from Greenwich, and whether its clocks are on summer time now.
void UseLocalTimeZone(Settings& settings) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  settings.summerTime = local.tm_isdst > 0;
  settings.timeZoneMinutes = static_cast<int>(local.tm_gmtoff / 60) - (settings.summerTime ? 60 : 0);
}

Settings SettingsFor(const Options& options) {
  Settings settings{.disc = options.disc,
                    .dataDirectory = options.data,
                    .headless = options.headless,
                    .reproducible = options.headless};
  if (!options.address.empty()) settings.address = options.address;
  settings.datagramLossPercent = options.datagramLoss;
  settings.datagramDelayMs = options.datagramDelay;
  for (const std::string& map : options.portMaps) {
    if (const auto ports = Options::ParsePortMap(map)) settings.connectPorts[ports->first] = ports->second;
  }
  if (!settings.reproducible) UseLocalTimeZone(settings);
  return settings;
}

/// The leak check that a normal end of the process would run, and which neither `_Exit` nor load-and-execute runs.
/// What the program still holds in its globals is reachable, and so no leak.
bool Leaked() {
#ifdef HOST_ADDRESS_SANITIZER
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

/// Without static destructors: we may be on any thread's stack, in the middle of the program.
[[noreturn]] void Exit(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

/// The one machine of the process, for the terminate handler.
Machine* gMachine = nullptr;
std::terminate_handler gDefaultTerminate = nullptr;

}  // namespace

void ReportError(std::string_view message) {
  while (message.ends_with('\n')) message.remove_suffix(1);
  std::fflush(stdout);
  std::fprintf(stderr, "console: %s\n", std::string(message).c_str());
}

void Machine::Check(const Options& options) {
  CheckDiscAndData(options);
  InputScript{options.input};
}

Machine::Machine(Options options) : mOptions(std::move(options)), mInput(mOptions.input, mOptions.followInput) {
  CheckDiscAndData(mOptions);
  // Held for the run and handed on to the next program.
  mOptions.dataLock = LockDataFolder(mOptions.data, mOptions.dataLock);
  // In a window the console keeps time with the world, and goes first on a busy machine where the system allows it;
  // before the console starts its helper threads, so that they go first too. Headless runs take their time.
  if (!mOptions.headless) RunBeforeOrdinaryWork();
  ResumeConsole(Time(mOptions.resumeNanoseconds));
  GetSettings() = SettingsFor(mOptions);
  ConnectOutputs();
  SetStopHandler([this](const Stop& stop) { OnStop(stop); });
  gMachine = this;
  gDefaultTerminate = std::set_terminate(OnTerminate);
  mInput.Start(mOptions.resumeInput);
  if (mOptions.seconds) {
    // Just after the input of that moment; and as a repeating event, which does not hide a deadlock.
    const Time limit = std::chrono::round<Time>(std::chrono::duration<double>(*mOptions.seconds)) + Time(1);
    mTimeLimit.EveryFrom(limit, limit, PowerOff);
  }
}

Machine::~Machine() {
  std::set_terminate(gDefaultTerminate);
  gMachine = nullptr;
  SetStopHandler({});
}

// A stop that meets a frame which cannot pass it on, such as a destructor that waits, ends the program where it stands,
// as a halt would: only the leak check is left out.
void Machine::OnTerminate() {
  if (gMachine && gMachine->mPhase == Phase::Unwinding) gMachine->End(*gMachine->mPending, LeakCheck::Skip);
  gDefaultTerminate();
}

void Machine::ConnectOutputs() {
  if (!mOptions.wav.empty()) {
    mRecording.emplace(mOptions.wav, mOptions.Resumed() ? WavWriter::Mode::Continue : WavWriter::Mode::Create);
  }
  if (!mOptions.headless) {
    mWindow.emplace();
    std::unique_ptr<Speaker> speaker = Speaker::Open();
    // Said once a session, not again at each hand-over from program to program.
    if (!speaker && !mOptions.Resumed()) ReportError("no sound device: the console plays silent, at real time");
    mPacer.emplace(std::move(speaker), PacerWatch(), std::make_unique<WindowClock>(*mWindow, mNextRead));
    mFieldHandler = InterruptHandler(Interrupt::VBlankEnd, [this] { OnField(); });
    SetChores([this] { LookAtWindow(); }, kLookEvery);
    // A program that computes is charged, at its next poll, up to where a console that keeps up stands now.
    SetComputingTime([this] { return mPacer->KeyTimeAt(std::chrono::steady_clock::now()); });
    gfx::UsePathsThread(true);
  } else if (!mOptions.address.empty()) {
    mPacer.emplace(nullptr);
  }
  if (mOptions.headless && mOptions.everyPicture) {
    mFieldHandler = InterruptHandler(Interrupt::VBlankEnd, [] { gfx::FinishDrawing(); });
  }
  if (!mOptions.timingLog.empty()) OpenTimingLog();
  if (mRecording || mWindow) SetSoundOutput([this](auto frames) { OnSound(frames); });
}

void Machine::OnSound(std::span<const StereoSample> frames) {
  if (mPacer) mPacer->Play(frames);
  try {
    if (mRecording) mRecording->Write(frames);
  } catch (const std::runtime_error& error) {
    mRecording.reset();
    Halt(error.what());
  }
}

Pacer::Watch Machine::PacerWatch() {
  return {.waiting = [this] { DoChores(); },
          .grewLead =
              [this](Time lead) {
                if (std::exchange(mSaidLeadGrew, true)) return;
                ReportError(Format("the sound device ran dry; the console now keeps up to %d ms of sound ahead",
                                   static_cast<int>(std::chrono::round<std::chrono::milliseconds>(lead).count())));
              },
          .underrun =
              [this](int total, Time away, Time lead) {
                LogTiming("underrun", Now(),
                          Format("%d %lld %lld", total, static_cast<long long>(away.count()),
                                 static_cast<long long>(lead.count())));
              },
          .lostDevice = [] { ReportError("the sound device has stopped: the console plays silent, at real time"); }};
}

// Appended to, since each program of a session writes on where the one before left off.
void Machine::OpenTimingLog() {
  mTimingLog.open(mOptions.timingLog, std::ios::app);
  if (!mTimingLog) throw std::runtime_error(mOptions.timingLog + ": cannot write the timing log");
  if (mWindow) mWindow->SetPressWatch([this](Time when) { LogTiming("key", Now(), std::to_string(when.count())); });
  pad::SetReadWatch([this](int player, uint16_t, Time pressedAt, Time heardAt) {
    LogTiming("press", Now(),
              Format("%d %lld %lld", player + 1, static_cast<long long>(pressedAt.count()),
                     static_cast<long long>(heardAt.count())));
  });
}

/// A line: what, the steady clock's nanoseconds, console nanoseconds, and more.
void Machine::LogTiming(const char* what, Time consoleTime, std::string_view more) {
  if (!mTimingLog.is_open()) return;
  const auto wall = std::chrono::steady_clock::now().time_since_epoch();
  mTimingLog << what << ' ' << std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count() << ' '
             << consoleTime.count();
  if (!more.empty()) mTimingLog << ' ' << more;
  mTimingLog << '\n' << std::flush;
}

void Machine::ReadWindow() {
  mNextRead = std::chrono::steady_clock::now() + kReadEvery;
  mWindow->ReadEvents([this](std::chrono::steady_clock::time_point when) { return mPacer->KeyTimeAt(when); },
                      [this](std::chrono::steady_clock::time_point when) { return mPacer->HeardTimeAt(when); });
}

void Machine::LookAtWindow() {
  if (std::chrono::steady_clock::now() < mNextRead && !mWindow->EventsArrived()) return;
  ReadWindow();
}

void Machine::OnField() {
  ReadWindow();
  mWindow->UpdateRumble();
  if (mPacer->Behind() && mDroppedPictures < kMaxDroppedPictures) {
    ++mDroppedPictures;
  } else {
    mDroppedPictures = 0;
    mWindow->Present();
  }
}

void Machine::OnStop(const Stop& stop) {
  if (mPhase == Phase::SwitchingOff) Fail(stop.text);
  if (stop.reason == Stop::Reason::Halt) End(stop, LeakCheck::Skip);
  // A stop while the program unwinds, such as the power button pressed meanwhile, ends it where it stands.
  if (mPhase == Phase::Unwinding) End(*mPending, LeakCheck::Skip);
  mPhase = Phase::Unwinding;
  mPending = stop;
  mTimeLimit.Cancel();
  // The stop is now thrown, and the kernel carries it to the main thread, whose frames release what they hold.
}

void Machine::Finish(const Stop& stop) { End(stop, LeakCheck::Run); }

void Machine::End(const Stop& stop, LeakCheck check) {
  mPhase = Phase::SwitchingOff;
  try {
    SwitchOff();
    if (check == LeakCheck::Run && Leaked()) Fail("the program has leaked memory (see above)");
    if (stop.reason == Stop::Reason::Execute) HandOver(stop);
  } catch (const std::runtime_error& error) {
    if (stop.reason == Stop::Reason::Halt) ReportError(stop.text);
    Fail(error.what());
  }
  if (stop.reason == Stop::Reason::Halt) Fail(stop.text);
  mWindow.reset();
  Exit(EXIT_SUCCESS);
}

void Machine::SwitchOff() {
  SetChores({});
  SetComputingTime({});
  pad::SetReadWatch({});
  if (mWindow) mWindow->SetPressWatch({});
  if (mRecording) SetSoundOutput({});
  ShutDownConsole();
  mPacer.reset();
  if (mRecording) mRecording->Finish();
  mRecording.reset();
}

void Machine::HandOver(const Stop& stop) {
  const Executable* next = ExecutableAt(stop.text);
  if (!next) {
    ReportError(stop.text + " is not a program that this console runs; back to the menu.");
    next = &kMenu;
  } else if (!std::filesystem::exists(ExecutableDirectory() / next->name)) {
    ReportError(std::string(next->name) + " has not been built; back to the menu.");
    next = &kMenu;
  }
  mOptions.boot = next->name;
  mOptions.arguments = stop.arguments;
  // The menu expects the whole argument list of the program that has ended.
  if (next != ExecutableAt(stop.text)) mOptions.arguments.insert(mOptions.arguments.begin(), stop.text);
  mOptions.resumeNanoseconds = std::max(Now(), Time(1)).count();
  mOptions.resumeInput = mInput.Position();
  mWindow.reset();
  Execute(mOptions);
}

void Machine::Fail(const std::string& message) {
  ReportError(message);
  if (mWindow) mWindow->ShowError(message);
  mWindow.reset();
  Exit(EXIT_FAILURE);
}

}  // namespace host
