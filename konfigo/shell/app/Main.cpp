/*
 * Runs the application from launch to its return to the menu program. KonfigoMain starts the
 * subsystems, repeats MainFrame until an exit flag is set, then shuts down and hands a result
 * back. Each frame checks controller and tray, reads input, updates the music, runs the menu and
 * network, and draws. Music, exit flags and launch arguments live in the shared ShellState. The
 * loading animation runs from the vertical blank interrupt while start-up goes on, and an opened
 * tray holds the main loop in MainCDIsOut until the right disc is back.
 */
#include "konfigo/shell/app/Main.h"

#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/gfx/Display.h"
#include "host/gfx/Graphics.h"
#include "host/input/Pad.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "konfigo/setup/Setup.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/data/BigArchive.h"
#include "konfigo/shell/gfx/Draw.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/menu/CardCheck.h"
#include "konfigo/shell/menu/Menu.h"
#include "konfigo/shell/osk/Osk.h"
#include "konfigo/shell/sound/SoundClient.h"

namespace konfigo {
namespace {

namespace pad = host::pad;
using namespace host::gfx;
using namespace snd717;

// The result goes into the entry after the program name and the eight launch values, which fill
// entries 0 to 8.
constexpr size_t kResultArgument = 9;
constexpr int kValueCount = 8;
// Frames 0 to 5 skip the controller check.
constexpr int kPadCheckFrom = 6;
constexpr int kMusicGroup = 1, kMusicGroupVolume = 460, kMusicVolume = 1024;
constexpr int kStreamChannels = 2, kStreamBuffer = 32768, kDiscSpeed = 1;
constexpr int kKeyboardSound = 4;
/// Horizontal blanks of the 640 x 448 display.
constexpr int64_t kLinesPerSecond = 15734;
constexpr std::string_view kMusicPath = "\\KONFIGO\\NA.VPK;1";
constexpr std::string_view kArchivePath = "\\KONFIGO\\DAT.BIG;1";
constexpr std::string_view kMenuPath = "cdrom0:\\KIOSKA\\KIOSKA.ELF;1";

constexpr int kLabelX = 259, kLabelY = 192, kLabelWidth = 128, kLabelHeight = 32;
constexpr int kIconSize = 16, kIconBytes = kIconSize * kIconSize * 3;
constexpr int kIconY = 228;
// The cells are 18 apart, which leaves 2 pixels between icons 16 wide.
constexpr int kIconX[4] = {287, 305, 323, 341};
constexpr int kIconStep = 15;
// One 640 x 448 picture at 3 bytes a pixel: 860160 bytes.
constexpr size_t kBlankScreenBytes = 0xD2000;

// The literal is split after \xAE because a hex escape takes in every hex digit that follows, so a
// 2 in the same literal would become part of the character code.
const std::string kTrayText =
    "The disc tray has been opened.\n\nPress the [E] button on the\nDoriZovevud\xAE"
    "2 to close the disc\ntray and continue.";
const std::string kWrongDiscText =
    "The application has detected\nthat the CD containing the\nSetup Application has been\nremoved. Please re-insert\n"
    "the Setup disc to continue.";
const std::string kPadText =
    "The application has detected that\nthe analog controller (TOLMAGRIP\xAE"
    "2)\nin controller port 1 has been removed.\nPlease replace the analog controller\n(TOLMAGRIP\xAE"
    "2) into controller port 1\nto continue.";

// Shared by the main thread and the interrupt handler. Icon 0 is the blank that erases a cell,
// icons 1 to 4 are the pictures; `frame` is the picture shown last, 0 before the first, and
// `counter` counts vertical blanks.
struct Loading {
  std::array<host::EeBuffer, 5> icons;
  int counter = 0;
  int frame = 0;
  host::InterruptHandler handler;
};

Loading& TheLoading() { return host::Device<Loading>(); }

// The transfer size is given in units of 16 bytes: a 16 x 16 icon at 3 bytes a pixel makes 768
// bytes, or 48 units.
void LoadImageToVram(host::EeAddress pixels, int x, int y, int width, int height) {
  GfxUploadNow(pixels, static_cast<size_t>(width * height * 3 / 16), {.dbw = kScreenWidth / 64, .dpsm = Psm::Ct24},
               {.dsax = x, .dsay = y}, {width, height});
}

// Darkens the whole screen with a translucent black, then draws a bar 15 high above the body, so
// the box is bodyHeight + 15 high in all. Substitution is switched off again afterwards so that
// later text is not affected.
void DrawBox(int x, int y, int width, int bodyHeight, std::string_view text, int textX, int textY, bool subs) {
  GfxRect(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, 96);
  GfxRect(x, y, width, 15, 74, 14, 14, 255);
  GfxRect(x, y + 15, width, bodyHeight, 16, 16, 64, 255);
  GfxFrameRect(x, y, width, bodyHeight + 15, 64, 128, 128, 255);
  FontResetClip();
  FontSetRGBA(0, 64, 128, 128, 255);
  FontSetSize(0, 24);
  FontSetSubs(subs);
  FontDrawStr(text, textX, textY, 0);
  FontSetSubs(false);
  FontFlush();
}

// The disc is recognised by the presence of the archive alone.
bool DiscHoldsSetup() { return host::disc::Search(kArchivePath).has_value(); }

void WaitForTrayOpened() {
  while (!host::disc::TakeTrayOpened()) SleepMs(100);
}

// Takes an answer only while the handle is still the one it was asked for. If a query about handle
// 7 is answered after the music was stopped, the handle is 0 by then and the late answer is
// dropped. A handle of 0 means no music, and -1 a start whose answer is still due.
void StoreMusicHandle(int32_t asked, int32_t answer) {
  ShellState& shell = Shell();
  if (shell.musicHandle == asked) shell.musicHandle = answer;
}

}  // namespace

ShellState& Shell() { return host::Device<ShellState>(); }

// Expects decimal digits only. The value is cut to 16 bits after each digit, so "65537" gives 1;
// an empty text gives 0.
uint16_t ParseU16Decimal(std::string_view text) {
  uint16_t value = 0;
  for (const char digit : text) value = static_cast<uint16_t>(value * 10 + (digit - '0'));
  return value;
}

void ParseLaunchArgs(int argc, char** argv) {
  ShellState& shell = Shell();
  shell.arguments.assign(argv, argv + argc);
  // The values sit in arguments 1 to 8, so nine entries are needed; with fewer, launchValues stays
  // untouched.
  if (argc <= kValueCount) return;
  for (int i = 0; i < kValueCount; ++i) shell.launchValues[static_cast<size_t>(i)] = ParseU16Decimal(argv[i + 1]);
}

void ReturnToMenu(int exitResult) {
  PutDisplay({});
  // The result goes into a copy, which also gets the entries up to it when konfigo was started with fewer.
  std::vector<std::string> arguments = Shell().arguments;
  // With three arguments the copy grows to ten, entries 3 to 8 are empty and the result lands in
  // entry 9.
  if (arguments.size() <= kResultArgument) arguments.resize(kResultArgument + 1);
  arguments[kResultArgument] = std::to_string(exitResult);
  host::LoadAndExecute(kMenuPath, std::move(arguments));
}

void OnHelpVideo() { Shell().exitHelpVideo = true; }
void OnChat() { Shell().exitChat = true; }
void OnTestNetwork() { Shell().exitTestNetwork = true; }

void MainShowNetworkButtons(bool visible) {
  for (const int page : {kPageMainHelp, kPageMainMenu}) {
    auto& buttons = MenuPageNumber(page).buttons;
    // The button is the third on both pages; a page with fewer buttons is left alone.
    if (buttons.size() > 2) buttons[2]->visible = visible ? 1 : 0;
  }
}

void SleepMs(int ms) {
  if (ms == 0) return;
  // The kernel's alarm counts horizontal blanks, 16 to the millisecond, in a count of 16 bits.
  const int64_t lines = (ms * 16) & 0xFFFF;
  // A call for 100 ms counts 1600 lines and lasts about 101.7 ms. The mask above makes 4096 ms
  // wrap to 0 lines, so longer waits must be split.
  host::Delay(std::chrono::nanoseconds(lines * 1'000'000'000 / kLinesPerSecond));
}

// Only finds the music and prepares the streams. Playback begins when MainUpdateMusic sees the
// enabled flag with a handle of 0. Outside disc mode the flag is not set here.
void MainInitMusic() {
  ShellState& shell = Shell();
  if (!System().discMode) return;
  shell.musicEnabled = true;
  SndInitStreams(kStreamChannels, kStreamBuffer, kDiscSpeed, true);
  host::disc::WaitReady();
  const auto music = host::disc::Search(kMusicPath);
  if (!music) ShellHalt("MainInitMusic(): Can't find music file!\n");
  shell.musicLocation = music->sector;
  host::Printf("MainInitMusic(): music_location = %i\n", static_cast<int>(shell.musicLocation));
  snd_SendIOPCommandNoWait(SND_CMD_SET_MASTER_VOLUME, {kMusicGroup, kMusicGroupVolume});
}

void MainStartMusic() {
  if (!System().discMode) return;
  // Must be set before the request goes out: the callback stores the new handle only if it still
  // finds -1.
  Shell().musicHandle = -1;
  SndPlayStream({.sector = Shell().musicLocation, .volume = kMusicVolume, .group = kMusicGroup},
                [](int32_t handle) { StoreMusicHandle(-1, handle); });
  host::Print("MainStartMusic()\n");
}

// A stream can be stopped only by its handle, so a start that is still unanswered is waited for
// first, with the queued sound commands flushed on each turn. The call blocks until that answer
// comes.
void MainStopMusic() {
  ShellState& shell = Shell();
  if (!System().discMode || shell.musicHandle == 0) return;
  while (shell.musicHandle == -1) {
    snd_FlushSoundCommands();
    host::Idle();
  }
  snd_SendIOPCommandNoWait(SND_CMD_STOP_SOUND, {shell.musicHandle});
  shell.musicHandle = 0;
  host::Print("MainStopMusic()\n");
}

// Keeps the stream in step with the flag. While a connection is being made no new stream is
// started, but one already playing goes on.
void MainUpdateMusic() {
  ShellState& shell = Shell();
  if (!System().discMode) return;
  if (!shell.musicEnabled) {
    MainStopMusic();
  } else if (shell.musicHandle == 0 && NetManager().connect_state != ConnectState::kConnecting) {
    MainStartMusic();
  }
  const int32_t handle = shell.musicHandle;
  if (handle != 0 && handle != -1) {
    // The answer replaces the handle, so an answer of 0 makes a later call start the music again;
    // this is how it repeats.
    snd_SendIOPCommandNoWait(SND_CMD_SOUND_ACTIVE, {handle},
                             [handle](int32_t answer) { StoreMusicHandle(handle, answer); });
  }
}

void MainShutdownSound() {
  host::Print("1\n");
  SndStopAllStreams();
  host::Print("2\n3\n");
}

void MainCheckTray() {
  // Outside disc mode the tray event is not even taken, because the test stops at the first
  // condition.
  if (System().discMode && host::disc::TakeTrayOpened()) MainCDIsOut();
}

// Blocks the caller, and with it the frame loop, until a disc with the archive is in the drive. It
// is reached from MainCheckTray and also serves as the system's tray callback.
void MainCDIsOut() {
  host::Print("MainCDIsOut called\nStopping music\n");
  MainStopMusic();
  DrawBox(125, 150, 390, 155, kTrayText, 160, 200, true);
  SleepMs(100);
  for (;;) {
    while (!host::disc::Ready()) SleepMs(100);
    if (DiscHoldsSetup()) break;
    host::Print("no cd or wrong cd\n");
    // Draws the menu afresh before the second message, so the new box does not go over the first
    // one.
    GfxBeginFrame();
    MenuDraw();
    FontFlush();
    GfxEndFrame();
    MainCheckPad();
    DrawBox(125, 150, 390, 155, kWrongDiscText, 160, 200, false);
    // A wrong disc is not searched again until the tray has been opened once more.
    WaitForTrayOpened();
  }
  host::Print("setup cd back in\nResuming music\n");
  // Starts the music whatever the flag says; if it is off, the next MainUpdateMusic stops the
  // stream again.
  MainStartMusic();
}

void MainDrawPadRemovedBox() { DrawBox(85, 120, 470, 175, kPadText, 120, 170, false); }

// Any state other than Disconnected counts as present. The box is drawn anew on each call for as
// long as the controller is out.
bool MainCheckPad() {
  const pad::State state = pad::GetState({0, 0});
  if (state != pad::State::Disconnected) return true;
  MainDrawPadRemovedBox();
  return false;
}

void LoadingBegin() {
  Loading& loading = TheLoading();
  host::EeBuffer black(kBlankScreenBytes);
  LoadImageToVram(black.Start(), 0, 0, kScreenWidth, kScreenHeight);
  host::EeBuffer label(host::RoundUp<size_t>(kLabelWidth * kLabelHeight * 3, kBigSector));
  constexpr const char* kLabel = "big0:art/loading/loading.raw";
  if (!FileLoad(kLabel, label.Span())) ShellHalt(std::string("LoadingBegin(): Can't load ") + kLabel + "\n");
  LoadImageToVram(label.Start(), kLabelX, kLabelY, kLabelWidth, kLabelHeight);
  constexpr const char* kIcons[] = {"big0:art/loading/icon04.raw", "big0:art/loading/icon03.raw",
                                    "big0:art/loading/icon01.raw", "big0:art/loading/icon02.raw"};
  // Cell blank, with no file loaded into it. The files that follow fill icons 1 to 4 in the order
  // of the list, which is the order of the animation.
  loading.icons[0] = host::EeBuffer(kBigSector);
  for (int i = 0; i < 4; ++i) {
    loading.icons[static_cast<size_t>(i + 1)] = host::EeBuffer(kBigSector);
    if (!FileLoad(kIcons[i], loading.icons[static_cast<size_t>(i + 1)].Span())) {
      ShellHalt(std::string("LoadingBegin(): Can't load ") + kIcons[i] + "\n");
    }
  }
  loading.counter = loading.frame = 0;
  // Installed last, because the handler may run at once and uses the icons and both counters.
  loading.handler = host::InterruptHandler(host::Interrupt::VBlankStart, LoadingVBlankHandler);
}

// Acts on the first vertical blank and then on every fifteenth. It blanks all four cells and draws
// the next picture in its own cell: frame goes 0, 1, 2, 3, 4 and back to 1, and picture 1 belongs
// to the first cell.
void LoadingVBlankHandler() {
  Loading& state = TheLoading();
  if (state.counter++ % kIconStep != 0) return;
  for (const int x : kIconX) LoadImageToVram(state.icons[0].Start(), x, kIconY, kIconSize, kIconSize);
  state.frame = state.frame % 4 + 1;
  LoadImageToVram(state.icons[static_cast<size_t>(state.frame)].Start(), kIconX[state.frame - 1], kIconY, kIconSize,
                  kIconSize);
}

// Blanks the icon cells and ends the animation; the label is left on the screen.
void LoadingEnd() {
  Loading& loading = TheLoading();
  for (const int x : kIconX) LoadImageToVram(loading.icons[0].Start(), x, kIconY, kIconSize, kIconSize);
  loading.handler.Remove();
}

void SaveScreenshot(std::string_view name) {
  const std::string path = "host0:~/screenshots/" + std::string(name) + ".tga";
  const int file = host::file::Open(path, host::file::kWrite | host::file::kCreate);
  if (file < 0) return;
  host::Printf("filename opened = %s    fp = %d\n", path.c_str(), file);
  // The frame buffer at the start of video memory, in two halves of 224 rows, whichever buffer is on the screen.
  constexpr int kHalfRows = kScreenHeight / 2;
  constexpr size_t kHalfBytes = size_t{kScreenWidth} * kHalfRows * 4;
  // In blocks of 256 bytes: 640 x 224 pixels at 4 bytes are 573440 bytes, which is 2240 blocks or
  // 0x8C0.
  constexpr int kSecondHalfBlock = 0x8C0;
  host::Bytes pixels(2 * kHalfBytes);
  for (const int half : {0, 1}) {
    ReadImage({.block = half * kSecondHalfBlock,
               .bufferWidth = kScreenWidth / 64,
               .width = kScreenWidth,
               .height = kHalfRows},
              host::ByteSpan(pixels).subspan(static_cast<size_t>(half) * kHalfBytes, kHalfBytes));
  }
  // Video memory holds red first, the TGA format blue first, so the two bytes change places and
  // green and alpha stay.
  for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  host::ByteWriter header;
  // An uncompressed true-colour TGA header of 18 bytes. The leading 3 is the length of the "tga"
  // text after it, and 0x28 means 8 alpha bits with the top row first.
  header.U8(3).U8(0).U8(2).Fill(5).U16(0).U16(0).U16(kScreenWidth).U16(kScreenHeight).U8(32).U8(0x28).Text("tga");
  host::file::Write(file, header.View());
  host::file::Write(file, pixels);
  host::file::Close(file);
  host::Print("file closed\n");
}

void MainLoadFont() { Shell().font = FontLoad("font/dorwint.fnt", kDorwintMetrics); }

// The bank must be loaded before the keyboard is given its sound from it.
void MainLoadSounds() {
  ShellState& shell = Shell();
  shell.soundBank = SndLoad("snd/Network.bnk");
  KbSetSound(shell.soundBank, kKeyboardSound);
}

void MainPrintMemory() {
  // The block stays allocated: its address is the figure printed.
  host::Printf("Memory used: %iK\n", static_cast<int>(host::EeMemory().Allocate(1024).value / 1024));
}

// SystemInit comes before LoadingBegin, which already reads its pictures from the archive. The
// slow loading sits between LoadingBegin and LoadingEnd so that the animation covers it. The tray
// callback is set last, when the menu, font and music that MainCDIsOut uses are ready.
void MainStartUp(int argc, char** argv) {
  ParseLaunchArgs(argc, argv);
  ShellState& shell = Shell();
  shell.exitTestNetwork = shell.exitHelpVideo = shell.exitChat = false;
  SystemInit(true, kMediaMode, "dat.big", false, "KONFIGO", 0);
  LoadingBegin();
  MainLoadFont();
  MainInitMusic();
  MainLoadSounds();
  shell.version = std::string(kVersion);
  ViewInit(kScreenWidth, kScreenHeight);
  MCInit();
  MenuBuildAll(kScreenWidth, kScreenHeight);
  OskInit();
  LoadingEnd();
  NetModulesStart();
  SystemLateInit();
  MCStartupCheck();
  MainPrintMemory();
  System().debugOverlay = false;
  MenuSetLabels();
  NetLoadServerFile();
  NetPutInitServers();
  System().trayCallback = MainCDIsOut;
}

// Returns whether to go on. The exit flags are tested after drawing, so a frame that sets one is
// still completed. The tray is checked on both sides of the input step.
bool MainFrame(int frame) {
  ShellState& shell = Shell();
  if (frame >= kPadCheckFrom) shell.padConnected = MainCheckPad();
  MainCheckTray();
  SystemInput();
  if (!shell.padConnected) KbClearKey(0);
  MainCheckTray();
  MainUpdateMusic();
  MCPoll();
  MenuRun();
  NetPollEvents();
  OskFrame();
  SystemFrameBegin();
  MenuDraw();
  SystemFrameEnd();
  if (PadButtons(pad::kR2)) SaveScreenshot("screen" + std::to_string(Menu().current));
  return !(shell.exitChat || shell.exitTestNetwork || shell.exitConfirmed || shell.exitHelpVideo);
}

// The music is stopped by its handle while the sound system still runs. Only the help video has a
// result of its own; the other exits share one.
void MainExit() {
  MainStopMusic();
  MainShutdownSound();
  SystemShutdown();
  ReturnToMenu(Shell().exitHelpVideo ? kExitHelpVideoResult : kExitResult);
}

int KonfigoMain(int argc, char** argv) {
  MainStartUp(argc, argv);
  // The count is passed on because MainFrame holds back the controller check in the first frames.
  for (int frame = 0; MainFrame(frame); ++frame) {
  }
  MainExit();
}

}  // namespace konfigo
