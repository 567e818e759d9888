#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"

namespace test {

/// The menus on the sample disc, with the steps that the tests of the card and profile screens share: waiting for a
/// dialogue box, answering it, and profiles written straight to a card and read back with the game's own tasks.
class CardScreenTest : public ScreenTest {
 protected:
  using ScreenTest::ScreenTest;

  /// Frames until the dialogue box shows `key` and takes input; false when another box must be answered first or
  /// time runs out.
  bool BoxShows(const char* key) {
    return FramesUntil([&] {
      MetMsgScreen* box = MetMsgScreen::Get();
      return box && box->IsShown() && box->GetKey() == key && renderer->GetFocusScreen() == box &&
             renderer->GetInputEnabled() && !box->IsEntering();
    });
  }
  /// Chooses the button at `index` of a two-button box, or the only one.
  void Answer(int index) {
    if (index == 1) Send(MetMenuEventType::Right);
    Send(MetMenuEventType::Select);
  }
  /// Frames until the screen has the focus and takes input.
  bool FocusedOn(MetScreen* screen, int frames = 3000) {
    return FramesUntil(
        [&] {
          return screen && renderer->GetFocusScreen() == screen && screen->IsActive() && renderer->GetInputEnabled() &&
                 !screen->IsEntering() && !screen->IsLeaving();
        },
        frames);
  }

  /// Writes profiles with these names (kept as their card names too) to the card in that port, as a save would.
  void PutOnCard(std::initializer_list<std::string> names, int port = 0) {
    PersonaList list;
    for (const auto& name : names) {
      list.push_back(std::make_unique<MetPersonaData>());
      list.back()->SetUsername(name.c_str());
      list.back()->nameCopy = name.c_str();
    }
    MemcardFrontEnd::Get().SetUser(&sink);
    MemcardFrontEnd::Get().SavePersonas(port, list);
    ASSERT_TRUE(FramesUntil([&] { return sink.saved != kNoAnswer; }));
    ASSERT_EQ(sink.saved, 0);
    sink.saved = kNoAnswer;
  }
  /// The names in the profile file of the card in that port.
  std::vector<std::string> OnCard(int port = 0) {
    PersonaList list;
    MemcardFrontEnd::Get().SetUser(&sink);
    MemcardFrontEnd::Get().LoadPersonas(port, list);
    EXPECT_TRUE(FramesUntil([&] { return sink.loaded != kNoAnswer; }));
    sink.loaded = kNoAnswer;
    std::vector<std::string> names;
    for (const auto& persona : list) names.emplace_back(persona->GetUsername().View());
    return names;
  }

  static constexpr int kNoAnswer = -99;
  struct Sink : MemcardUser {
    void OnSavePersonas(int, int result) override { saved = result; }
    void OnLoadPersonas(int, int result) override { loaded = result; }
    int saved = kNoAnswer;
    int loaded = kNoAnswer;
  };
  Sink sink;
};

}  // namespace test
