#pragma once

#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/card/Card.h"
#include "host/input/Pad.h"
#include "konfigo/shell/app/Main.h"
#include "konfigo/shell/menu/Menu.h"
#include "tests/support/TestConsole.h"

namespace konfigo {

namespace pad = host::pad;

constexpr host::card::Slot kSlot1{0, 0};
constexpr int kTestPage = 130;

/// A stream handle: neither none nor asked for.
inline bool MusicPlays() { return Shell().musicHandle != 0 && Shell().musicHandle != -1; }

/// konfigo booted on the sample disc as the disc menu starts it, run frame by frame.
class Konfigo : public test::ConsoleTest {
 protected:
  enum class Card { Formatted, Unformatted, None };

  /// `savedFiles` are card paths of one folder and one file each, made before konfigo starts; the rest of the card
  /// is filled until `freeKb` are left.
  void Boot(Card card = Card::Formatted, int freeKb = host::card::kCapacityKb,
            const std::vector<std::string>& savedFiles = {}) {
    UseSampleDisc();
    if (card != Card::None) {
      host::card::Insert(
          kSlot1, card == Card::Formatted ? host::card::Inserted::NewFormatted : host::card::Inserted::NewUnformatted);
    }
    int usedKb = 0;
    for (const std::string& path : savedFiles) {
      const auto file = host::card::Folder(kSlot1) / path.substr(1);
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary).put(1);
      usedKb += 2;
    }
    if (freeKb < host::card::kCapacityKb) {
      std::ofstream filler(host::card::Folder(kSlot1) / "filler", std::ios::binary);
      filler.seekp(static_cast<std::streamoff>(host::card::kCapacityKb - freeKb - usedKb) * 1024 - 1);
      filler.put(0);
    }
    std::vector<std::string> arguments = mArguments;
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    MainStartUp(static_cast<int>(pointers.size()), pointers.data());
  }

  /// False once konfigo wants to end.
  bool Frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (!MainFrame(mFrame++)) return false;
    }
    return true;
  }

  bool FramesUntilPage(int page, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (Menu().current == page && !MenuInTransition()) return true;
      Frames(1);
    }
    return false;
  }

  void Tap(uint16_t button) {
    pad::SetButtons(0, button, true);
    Frames(1);
    pad::SetButtons(0, button, false);
    Frames(1);
  }

  /// Runs until konfigo hands over, and returns the arguments it gave the disc menu.
  std::vector<std::string> HandOver() {
    const auto stop = test::CatchStop([this] {
      if (!Frames(10)) MainExit();
    });
    EXPECT_TRUE(stop && stop->reason == host::Stop::Reason::Execute);
    EXPECT_EQ(stop ? stop->text : "", "cdrom0:\\KIOSKA\\KIOSKA.ELF;1");
    return stop ? stop->arguments : std::vector<std::string>{};
  }

  int mFrame = 0;
  /// As the disc menu passes them: its own path first, then ten values.
  std::vector<std::string> mArguments = {
      "cdrom0:\\KONFIGO\\KONFIGO.ELF;1", "0", "1", "0", "0", "0", "1", "100", "0", "100", "2"};
};

}  // namespace konfigo
