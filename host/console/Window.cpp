#include "host/console/Window.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "host/console/Controls.h"
#include "host/gfx/Display.h"
#include "host/input/Pad.h"
#include "host/kernel/Priority.h"
#include "host/kernel/System.h"

namespace host {

/// The file descriptor of the window's connection to the desktop, which can be waited on; -1 where there is none.
int DesktopConnection(SDL_Window* window);

namespace {

constexpr char kTitle[] = "vorn";
constexpr char kTypingTitle[] = "vorn - typing on the USB keyboard (F12: back to the pad)";
constexpr int kFirstWidth = 960;
constexpr int kFirstHeight = 720;

struct Destroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

[[noreturn]] void FailToOpen(const std::string& reason) {
  throw std::runtime_error("cannot open a window (" + reason + "); use --headless to run without one");
}

class Video {
 public:
  Video() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) FailToOpen(SDL_GetError());
    // Without a display SDL settles for a driver that shows nothing.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      FailToOpen("there is no display");
    }
  }
  ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

/// 960 by 720, or the largest 4:3 size that the desktop has room for.
SDL_Point FirstSize() {
  SDL_Rect room;
  if (SDL_GetDisplayUsableBounds(0, &room) != 0 || room.w <= 0 || room.h <= 0) return {kFirstWidth, kFirstHeight};
  const int height = std::min({kFirstHeight, room.h, room.w * 3 / 4});
  return {height * 4 / 3, height};
}

/// The steady clock's time of the window library's millisecond time stamps. The two clocks may run apart by a few parts
/// in a million, so their offset is the least seen over the last second or two.
class StampClock {
 public:
  using Steady = std::chrono::steady_clock;

  /// Called before each stamp is read.
  void Sample() {
    const Steady::time_point now = Steady::now();
    const Time offset = now.time_since_epoch() - Ticks(SDL_GetTicks64());
    if (now - mBucketStart > kBucketTime) {
      mPrevious = mCurrent;
      mCurrent = offset;
      mBucketStart = now;
    }
    mCurrent = std::min(mCurrent, offset);
  }

  /// At most `now`: the stamp is the millisecond in which the event came, and it has come.
  Steady::time_point At(uint32_t stamp, Steady::time_point now) const {
    // The stamp holds the low 32 bits of the milliseconds.
    const uint64_t ticks = SDL_GetTicks64();
    const uint64_t full = (ticks & ~uint64_t{UINT32_MAX}) | stamp;
    const uint64_t ms = full > ticks ? full - (uint64_t{1} << 32) : full;
    const Time middle = Ticks(ms) + std::chrono::microseconds(500);
    return std::min(
        now, Steady::time_point(std::chrono::duration_cast<Steady::duration>(std::min(mCurrent, mPrevious) + middle)));
  }

 private:
  static constexpr auto kBucketTime = std::chrono::seconds(1);
  static Time Ticks(uint64_t ms) { return std::chrono::milliseconds(ms); }

  Time mCurrent = Time::max();
  Time mPrevious = Time::max();
  Steady::time_point mBucketStart{};
};

/// Shows pictures on a thread of its own, which owns the renderer, so that the console does not wait while the desktop
/// scales and shows one, nor while the picture is read out of the copy of video memory. A picture that comes while the
/// one before is still being shown replaces any that waits.
class Presenter {
 public:
  /// Throws std::runtime_error when the window cannot be drawn in.
  explicit Presenter(SDL_Window* window) : mWindow(window) {
    mThread = std::jthread([this](std::stop_token stop) { Run(stop); });
    std::unique_lock lock(mLock);
    mWake.wait(lock, [this] { return mStarted; });
    if (!mError.empty()) FailToOpen(mError);
  }
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  ~Presenter() {
    mThread.request_stop();
    mWake.notify_all();
  }

  void Show(gfx::ScreenSnapshot snapshot) {
    const std::scoped_lock hold(mLock);
    mNext = std::move(snapshot);
    mWake.notify_all();
  }

  /// Waiting for the monitor, or not.
  void SetVSync(bool on) {
    const std::scoped_lock hold(mLock);
    mVSync = on;
    mWake.notify_all();
  }

 private:
  void Run(std::stop_token stop) {
    // A picture may wait; the sound may not.
    RunBehindConsole();
    std::unique_ptr<SDL_Renderer, Destroy> renderer(SDL_CreateRenderer(mWindow, -1, 0));
    {
      const std::scoped_lock hold(mLock);
      if (!renderer) mError = SDL_GetError();
      mStarted = true;
      mWake.notify_all();
    }
    if (!renderer) return;
    SDL_RenderSetLogicalSize(renderer.get(), kFirstWidth, kFirstHeight);
    std::unique_ptr<SDL_Texture, Destroy> texture;
    SDL_Point size{};
    std::unique_lock lock(mLock);
    while (mWake.wait(lock, stop, [this] { return mNext || mVSync; })) {
      const std::optional<bool> vsync = std::exchange(mVSync, std::nullopt);
      std::optional<gfx::ScreenSnapshot> snapshot = std::exchange(mNext, std::nullopt);
      lock.unlock();
      if (vsync) SDL_RenderSetVSync(renderer.get(), *vsync);
      if (snapshot) {
        const gfx::Picture picture = snapshot->ToPicture();
        if (picture.width != size.x || picture.height != size.y) {
          size = {picture.width, picture.height};
          texture.reset(
              SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, size.x, size.y));
        }
        SDL_UpdateTexture(texture.get(), nullptr, picture.pixels.data(), size.x * sizeof(uint32_t));
        SDL_RenderClear(renderer.get());
        SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer.get());
      }
      lock.lock();
    }
    lock.unlock();
    texture.reset();
    renderer.reset();
  }

  SDL_Window* mWindow;
  std::mutex mLock;
  std::condition_variable_any mWake;
  bool mStarted = false;
  std::string mError;
  std::optional<gfx::ScreenSnapshot> mNext;
  std::optional<bool> mVSync;
  std::jthread mThread;  ///< last, so that it ends first
};

}  // namespace

struct Window::Parts {
  struct Timed {
    Time when;
    Time heard;  ///< the console time that its player heard when it came
    SDL_Event event;
  };

  void Deliver();
  void Handle(const SDL_Event& event);

  /// True when the key is the window's own.
  bool HandleKey(const SDL_KeyboardEvent& key);
  void FollowMonitor();

  Video video;
  std::unique_ptr<SDL_Window, Destroy> window;
  std::optional<Presenter> presenter;
  Controls controls;
  StampClock stamps;
  std::deque<Timed> pending;
  std::function<void(Time)> pressWatch;
  /// The desktop's connection, where it can be watched; else -1.
  int connection = -1;
  Time last{};
  Event delivery;
};

Window::Window() : mParts(std::make_unique<Parts>()) {
  const SDL_Point size = FirstSize();
  mParts->window.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!mParts->window) FailToOpen(SDL_GetError());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  mParts->presenter.emplace(mParts->window.get());
  SDL_StopTextInput();
  mParts->FollowMonitor();
  mParts->connection = DesktopConnection(mParts->window.get());
}

Window::~Window() = default;

bool Window::Parts::HandleKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_F11 || (code == SDL_SCANCODE_RETURN && key.keysym.mod & KMOD_ALT)) {
    const bool wasFull = SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window.get(), wasFull ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(wasFull);
    FollowMonitor();
    return true;
  }
  if (code == SDL_SCANCODE_F12) {
    controls.SetTyping(!controls.Typing());
    SDL_SetWindowTitle(window.get(), controls.Typing() ? kTypingTitle : kTitle);
    return true;
  }
  return false;
}

// In a window the desktop keeps the picture from tearing, and waiting for the monitor would only hold the console up.
void Window::Parts::FollowMonitor() {
  presenter->SetVSync((SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN) != 0);
}

void Window::ReadEvents(const ConsoleClock& consoleTimeAt, const ConsoleClock& heardTimeAt) {
  Parts& parts = *mParts;
  const bool waiting = !parts.pending.empty();
  SDL_PumpEvents();
  parts.stamps.Sample();
  const auto now = std::chrono::steady_clock::now();
  for (SDL_Event event; SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;) {
    // Never before an event that came earlier.
    const auto stamp = parts.stamps.At(event.common.timestamp, now);
    parts.last = std::max(parts.last, consoleTimeAt(stamp));
    parts.pending.push_back({parts.last, std::min(parts.last, heardTimeAt(stamp)), event});
    const bool press = (event.type == SDL_KEYDOWN && !event.key.repeat) || event.type == SDL_CONTROLLERBUTTONDOWN;
    if (press && parts.pressWatch) parts.pressWatch(parts.last);
  }
  if (!waiting && !parts.pending.empty()) parts.delivery.At(parts.pending.front().when, [&parts] { parts.Deliver(); });
}

bool Window::EventsArrived() const {
  if (mParts->connection < 0) return false;
  pollfd watched{.fd = mParts->connection, .events = POLLIN, .revents = 0};
  return poll(&watched, 1, 0) > 0;
}

void Window::WaitForEvents(std::chrono::steady_clock::time_point until) const {
  const auto left = until - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return;
  if (mParts->connection < 0) {
    std::this_thread::sleep_for(left);
    return;
  }
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  const timespec timeout{.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000),
                         .tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000)};
  pollfd watched{.fd = mParts->connection, .events = POLLIN, .revents = 0};
  ppoll(&watched, 1, &timeout, nullptr);
}

void Window::SetPressWatch(std::function<void(Time)> watch) { mParts->pressWatch = std::move(watch); }

void Window::Parts::Deliver() {
  while (!pending.empty() && pending.front().when <= Now()) {
    const Timed timed = pending.front();
    pending.pop_front();
    pad::SetHeardAt(timed.heard);
    Handle(timed.event);
    pad::SetHeardAt(std::nullopt);
  }
  if (!pending.empty()) delivery.At(pending.front().when, [this] { Deliver(); });
}

void Window::Parts::Handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT) PowerOff();
  if (event.type == SDL_KEYDOWN && (event.key.repeat || HandleKey(event.key))) return;
  controls.Handle(event);
}

void Window::UpdateRumble() { mParts->controls.UpdateRumble(); }

void Window::Present() {
  if (SDL_GetWindowFlags(mParts->window.get()) & SDL_WINDOW_MINIMIZED) return;
  mParts->presenter->Show(gfx::SnapshotScreen());
}

void Window::ShowError(const std::string& message) {
  SDL_SetWindowFullscreen(mParts->window.get(), 0);
  SDL_ShowCursor(SDL_ENABLE);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, message.c_str(), mParts->window.get());
}

}  // namespace host
