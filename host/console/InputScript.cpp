/*
 * Turns a text file of timed events into steps and plays them on the console's clock. Each line
 * passes through `Words` and the `kEvents` table to a reader, which checks the words at once and
 * returns an action that runs later. Steps wait in order of time, and `mPosition` divides those
 * played from those to come. In a later program, `Start` first restores the lasting effects of the
 * earlier steps, then schedules the next one. A followed file is read on from the first byte not
 * yet used.
 */
#include "host/console/InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "host/base/Format.h"
#include "host/card/Card.h"
#include "host/disc/Drive.h"
#include "host/gfx/Display.h"
#include "host/input/Keyboard.h"
#include "host/input/Pad.h"
#include "host/kernel/System.h"
#include "host/net/Network.h"

namespace host {
namespace {

using Action = InputScript::Action;
template <class T>
using Name = std::pair<std::string_view, T>;

constexpr int kCardPorts = 2;

constexpr Name<uint16_t> kButtons[] = {
    {"up", pad::kUp},       {"down", pad::kDown},     {"left", pad::kLeft},     {"right", pad::kRight},
    {"cross", pad::kCross}, {"circle", pad::kCircle}, {"square", pad::kSquare}, {"triangle", pad::kTriangle},
    {"l1", pad::kL1},       {"l2", pad::kL2},         {"l3", pad::kL3},         {"r1", pad::kR1},
    {"r2", pad::kR2},       {"r3", pad::kR3},         {"start", pad::kStart},   {"select", pad::kSelect},
};

constexpr Name<std::pair<pad::Axis, pad::Axis>> kSticks[] = {
    {"left", {pad::Axis::LeftX, pad::Axis::LeftY}},
    {"right", {pad::Axis::RightX, pad::Axis::RightY}},
};

/// USB usages.
constexpr Name<uint8_t> kKeys[] = {
    {"enter", 0x28}, {"escape", 0x29}, {"backspace", 0x2A}, {"tab", 0x2B},     {"space", 0x2C},
    {"home", 0x4A},  {"delete", 0x4C}, {"end", 0x4D},       {"right", 0x4F},   {"left", 0x50},
    {"down", 0x51},  {"up", 0x52},     {"shift", 0xE1},     {"control", 0xE0},
};

constexpr Name<bool> kUpOrDown[] = {{"down", true}, {"up", false}};
constexpr Name<bool> kOpenOrClose[] = {{"open", true}, {"close", false}};

/// A piece of a line as an error quotes it: bytes outside printable ASCII, and the quote and the backslash, escaped,
/// so that a damaged file cannot send raw bytes to the terminal.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  // Unsigned, since a negative char would widen in the call and print as ffffffe9 instead of e9.
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c >= ' ' && c <= '~') {
      quoted += static_cast<char>(c);
    } else {
      quoted += Format("\\x%02x", c);
    }
  }
  return quoted + '"';
}

/// The words of one line. Each reader throws std::runtime_error when the next word is not what it expects.
class Words {
 public:
  explicit Words(const std::string& line) : mLine(line) {}

  bool AtEnd() { return (mLine >> std::ws).eof(); }
  char Peek() { return AtEnd() ? '\0' : static_cast<char>(mLine.peek()); }

  std::string Next(const std::string& what) {
    std::string word;
    if (!(mLine >> word)) throw std::runtime_error("expected " + what);
    return word;
  }

  // Takes everything up to the end of the line, inner blanks included, so file names and texts
  // need no quotes. Trailing blanks go, and with them the carriage return of a CRLF file.
  std::string Rest(const std::string& what) {
    std::string rest;
    if (AtEnd() || !std::getline(mLine, rest)) throw std::runtime_error("expected " + what);
    return rest.erase(rest.find_last_not_of(" \t\r") + 1);
  }

  // The whole word must be a decimal number: `12x`, `+5` and `0x28` are refused, and so is a value
  // too large for an int, which from_chars reports as an error.
  int Number(const std::string& what, int low, int high) {
    const std::string word = Next(what);
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
      throw std::runtime_error(
          Format("expected %s from %d to %d, not %s", what.c_str(), low, high, Quoted(word).c_str()));
    }
    return value;
  }

  template <class T, size_t N>
  T OneOf(const std::string& what, const Name<T> (&names)[N]) {
    const std::string word = Next(what);
    const auto found = std::ranges::find(names, word, &Name<T>::first);
    if (found == std::end(names)) throw std::runtime_error("expected " + what + ", not " + Quoted(word));
    return found->second;
  }

  int Player() { return Number("a pad", 1, pad::kPlayers) - 1; }
  uint8_t Byte(const std::string& what) { return static_cast<uint8_t>(Number(what, 0, UINT8_MAX)); }
  card::Slot CardSlot() { return {Number("a card slot", 1, kCardPorts) - 1}; }

 private:
  std::istringstream mLine;
};

Action Lasting(std::function<void()> effect) { return {effect, effect}; }

void ConnectKeyboard() { keyboard::SetConnected(true); }

template <bool held>
Action ReadButton(Words& words) {
  const int player = words.Player();
  // The capture reads the button while the line is parsed, not when the step plays, so a wrong
  // word is reported with its line. It must come after the pad, which stands first.
  return Lasting([player, button = words.OneOf("a button", kButtons)] { pad::SetButtons(player, button, held); });
}

Action ReadStick(Words& words) {
  const int player = words.Player();
  const auto axes = words.OneOf("left or right", kSticks);
  const uint8_t x = words.Byte("a position");
  const uint8_t y = words.Byte("a position");
  return Lasting([=] {
    pad::SetStick(player, axes.first, x);
    pad::SetStick(player, axes.second, y);
  });
}

Action ReadPlug(Words& words) {
  return Lasting([player = words.Player()] { pad::Plug(player); });
}

Action ReadUnplug(Words& words) {
  return Lasting([player = words.Player()] { pad::Unplug(player); });
}

Action ReadKey(Words& words) {
  const bool held = words.OneOf("down or up", kUpOrDown);
  // `Peek` gives a null character at the end of the line, so a missing key goes to `OneOf`, whose
  // error says what was expected. `key down 40` and `key down enter` both give usage 0x28.
  const bool numeric = words.Peek() >= '0' && words.Peek() <= '9';
  const uint8_t usage = numeric ? words.Byte("a USB usage") : words.OneOf("a key", kKeys);
  return {[=] { keyboard::SetKey(usage, held); },
          [=] {
            ConnectKeyboard();
            keyboard::HoldKey(usage, held);
          }};
}

Action ReadText(Words& words) {
  const std::string text = words.Rest("a text");
  if (std::ranges::any_of(text, [](char c) { return c < ' ' || c > '~'; })) {
    throw std::runtime_error("only printable ASCII can be typed");
  }
  // Only the keyboard's presence is restored; the text went to the earlier program and is not
  // typed again.
  return {[text] { keyboard::Type(text); }, ConnectKeyboard};
}

Action ReadInsert(Words& words) {
  const card::Slot slot = words.CardSlot();
  constexpr Name<card::Inserted> kNewCards[] = {{"new", card::Inserted::NewFormatted},
                                                {"unformatted", card::Inserted::NewUnformatted}};
  const card::Inserted card =
      words.AtEnd() ? card::Inserted::TheSameCard : words.OneOf("new or unformatted", kNewCards);
  return {[=] { card::Insert(slot, card); }, [=] { card::Insert(slot); }};
}

Action ReadPull(Words& words) {
  return Lasting([slot = words.CardSlot()] { card::Remove(slot); });
}

Action ReadTray(Words& words) {
  const auto move = words.OneOf("open or close", kOpenOrClose) ? disc::OpenTray : disc::CloseTray;
  return {move, [move] {
            move();
            disc::TakeTrayOpened();
          }};
}

Action ReadDisc(Words& words) {
  const std::string image = words.AtEnd() ? "" : words.Rest("an image");
  // Opened only to be checked, so that a bad image fails while the file is read, with its line
  // number, and not in the middle of a run.
  if (!image.empty()) disc::IsoImage{image};
  return Lasting([image] {
    // The tray's state is known only when the step runs. Restoring meets the same test, so the
    // tray steps before this one must be restored first.
    if (!disc::TrayIsOpen()) Halt("The input file changes the disc while the tray is closed.");
    disc::Swap(image);
  });
}

Action ReadShot(Words& words) {
  return {[file = words.Rest("a file name")] {
    if (!gfx::SavePng(gfx::CaptureScreen(), file)) Halt("Cannot write the screenshot " + file + ".");
  }};
}

// Has no restore, which would press the button again in a later program.
Action ReadPower(Words&) { return {PressPowerButton}; }

Action ReadModem(Words& words) {
  return {[outcome = words.Rest("connect or a modem message")] { net::ScriptModem(outcome); }};
}

// How the help shows an event and how its line is read. `read` gets the words after the event's
// name and must take all that belong to it, since `ReadLines` refuses what is left.
struct EventKind {
  const char* parameters;
  const char* meaning;
  Action (*read)(Words&);
};

constexpr Name<EventKind> kEvents[] = {
    {"press", {"PAD BUTTON", "PAD is 1 to 4", ReadButton<true>}},
    {"release", {"PAD BUTTON", "", ReadButton<false>}},
    {"stick", {"PAD left|right X Y", "0 to 255; the centre is 128", ReadStick}},
    {"plug", {"PAD", "pad 1 is there from the start", ReadPlug}},
    {"unplug", {"PAD", "", ReadUnplug}},
    {"key", {"down|up KEY", "a name or a USB usage", ReadKey}},
    {"type", {"TEXT", "on the USB keyboard", ReadText}},
    {"insert",
     {"SLOT [new|unformatted]", "the slot's card, or a new empty one in its place; SLOT is 1 or 2", ReadInsert}},
    {"pull", {"SLOT", "", ReadPull}},
    {"tray", {"open|close", "", ReadTray}},
    {"disc", {"[FILE.iso]", "what lies in the open tray", ReadDisc}},
    {"shot", {"FILE.png", "saves the screen", ReadShot}},
    {"power", {"", "presses the power button", ReadPower}},
    {"modem", {"connect|MESSAGE", "how the next dial-up ends, such as ABORT BUSY or AUTH Failed", ReadModem}},
};

template <class T, size_t N>
std::string ListOf(const Name<T> (&names)[N]) {
  std::string list;
  for (const auto& name : names) list += " " + std::string(name.first);
  return list;
}

}  // namespace

InputScript::InputScript(const std::filesystem::path& file, bool follows) : mFile(file), mFollows(follows) {
  if (file.empty()) return;
  // Not a pipe, since each program reads it anew.
  if (std::error_code error; !std::filesystem::is_regular_file(file, error)) {
    throw std::runtime_error(file.string() + ": cannot read the input file");
  }
  ReadLines(follows);
}

void InputScript::ReadLines(bool wholeLinesOnly) {
  std::ifstream stream(mFile, std::ios::binary);
  if (!stream.is_open()) throw std::runtime_error(mFile.string() + ": cannot read the input file");
  stream.seekg(mRead);
  std::string line;
  while (std::getline(stream, line)) {
    // getline meets the end of the file here only when the last line has no newline. Such a line
    // may still be growing: a followed script leaves it, with `mRead` at its start, and reads it
    // in full later.
    const bool whole = !stream.eof();
    if (wholeLinesOnly && !whole) break;
    // `10 plug 2` with its newline moves `mRead` on by 9 + 1 = 10 bytes.
    mRead += static_cast<std::streamoff>(line.size()) + (whole ? 1 : 0);
    // Counted before blank lines and comments are skipped, so that errors give the line number an
    // editor shows.
    ++mLines;
    Words words(line);
    if (words.AtEnd() || words.Peek() == '#') continue;
    try {
      const std::chrono::milliseconds when(words.Number("a time in milliseconds", 0, INT32_MAX));
      mSteps.push_back({when, words.OneOf("an event", kEvents).read(words)});
      if (!words.AtEnd()) throw std::runtime_error("unexpected " + Quoted(words.Rest("")));
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(Format("%s:%d: %s", mFile.c_str(), mLines, error.what()));
    }
  }
  // Steps before `mPosition` have played and must keep their places, or the position would point
  // at a different step. The stable sort keeps events of one moment in file order.
  std::stable_sort(mSteps.begin() + static_cast<std::ptrdiff_t>(mPosition), mSteps.end(),
                   [](const Step& a, const Step& b) { return a.when < b.when; });
}

void InputScript::Start(size_t position) {
  // The file may hold fewer steps than `position`, hence the bound. Restoring goes in order so
  // that the last state wins: a button pressed and then released ends up released.
  for (; mPosition < std::min(position, mSteps.size()); ++mPosition) {
    if (const auto& restore = mSteps[mPosition].action.restore) restore();
  }
  AwaitNext();
  if (!mFollows) return;
  // Often enough for a reader that answers what it sees a few pictures late; as housekeeping, since more lines may
  // never come.
  constexpr Time kWatchPeriod = std::chrono::milliseconds(20);
  mWatch.Every(kWatchPeriod, [this] {
    const size_t known = mSteps.size();
    try {
      ReadLines(true);
    } catch (const std::runtime_error& error) {
      Halt(error.what());
    }
    // An added step may come before the one that `mNext` waits for, so the wait is set again.
    if (mSteps.size() != known) AwaitNext();
  });
}

void InputScript::AwaitNext() {
  if (mPosition == mSteps.size()) return;
  // Plays all steps that are due, then waits for the next: with steps at 100, 100 and 250 ms, two
  // play at 100. `mPosition` moves on before `play` is called, so a step that ends the program
  // already counts as played and the next program does not repeat it.
  mNext.At(mSteps[mPosition].when, [this] {
    while (mPosition < mSteps.size() && mSteps[mPosition].when <= Now()) mSteps[mPosition++].action.play();
    AwaitNext();
  });
}

std::string InputScript::Help() {
  std::string help = "Each line of an input file is MILLISECONDS EVENT, or a comment that begins with #. The events:\n";
  for (const auto& [name, kind] : kEvents) {
    const std::string usage = std::string(name) + " " + kind.parameters;
    help += *kind.meaning ? Format("  %-31s%s\n", usage.c_str(), kind.meaning) : "  " + usage + "\n";
  }
  return help + "Buttons:" + ListOf(kButtons) + "\nKeys:" + ListOf(kKeys);
}

}  // namespace host
