/*
 * Types into the HUD's chat, adds received lines and moves the overlay's clock to check the chat
 * box and the letterbox. The chat has four lines, of which the last, index 3, holds what is being
 * typed. Keys go straight to the chat, while the sliding pictures advance with the overlay's
 * Update, which takes ticks.
 */
#include "tests/vorn/playview/TunnelFixture.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/net/lobby/TextFilter.h"
#include "vorn/playview/hud/Overlay.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

class Chat : public Tunnel {
 protected:
  HudChat& TheChat() { return TheOverlay()->Common().mChat; }
  void Type(const std::string& keys) {
    // The cast keeps characters above 127 from arriving as negative keys.
    for (char c : keys) TheChat().OnKey(static_cast<unsigned char>(c));
  }
  std::string Line(int i) { return std::string(TheChat().Lines()[i]->PreWrapText().View()); }
};

TEST_F(Chat, ATypedLineGoesToTheFilterInTheAuthorsColourAndReceivedLinesGoAboveIt) {
  ASSERT_EQ(TheChat().Lines().size(), 4u);
  const int waiting = TextFilter::NumWaiting();
  Type("hi");
  EXPECT_TRUE(TheChat().Composing());
  EXPECT_EQ(Line(3), "initial name:hi");
  EXPECT_EQ(TheChat().Lines()[3]->Color(), (Vector4{0.25f, 0.25f, 0.25f, 1}));
  // A line from another player while typing takes the line above.
  TheChat().AddLine("red:yo", {1, 0, 0, 1});
  EXPECT_EQ(Line(2), "red:yo");
  EXPECT_EQ(Line(3), "initial name:hi");
  // Enter ends the typing, turns the line from grey to the player's green and hands it to the
  // filter, so one more line is waiting.
  TheChat().OnKey(HudChat::kEnter);
  EXPECT_FALSE(TheChat().Composing());
  EXPECT_EQ(TheChat().Lines()[3]->Color(), (Vector4{0, 1, 0, 1}));
  EXPECT_EQ(TextFilter::NumWaiting(), waiting + 1);

  // The next line scrolls the others up; backspacing over the only typed character gives it up.
  Type("x");
  EXPECT_EQ(Line(2), "initial name:hi");
  EXPECT_EQ(Line(1), "red:yo");
  TheChat().OnKey(HudChat::kBackspace);
  EXPECT_FALSE(TheChat().Composing());
  EXPECT_EQ(Line(3), "");
  // The abandoned line did not reach the filter.
  EXPECT_EQ(TextFilter::NumWaiting(), waiting + 1);

  // A line is typed only as wide as the chat; a received one is shown whole, however long.
  Type(std::string(300, 'w'));
  EXPECT_LT(Line(3).size(), 300u);
  // One backspace leaves most of the line, so the chat is still composing and the received line
  // goes to index 2.
  TheChat().OnKey(HudChat::kBackspace);
  const std::string received(5000, 'z');
  TheChat().AddLine(ZuStr(received.c_str()), {1, 1, 1, 1});
  EXPECT_EQ(Line(2).size(), received.size());
  // Compared as a truth value, so a mismatch does not print both 5000-character strings.
  EXPECT_TRUE(Line(2) == received);
}

TEST_F(Chat, TheChatSlidesInOnActivityAndOutFiveSecondsLater) {
  Rnd::View* box = Rnd::View::Find("HUD chat.view");
  ASSERT_NE(box, nullptr);
  const Vector3 away = box->LocalXfm().pos;
  TheChat().AddLine("red:yo", {1, 0, 0, 1});
  Overlay& overlay = *TheOverlay();
  // The steps are counted in milliseconds and divided by this to get the ticks that the overlay
  // expects.
  const float msPerTick = overlay.MsPerTick();
  for (float ms = 0; ms <= 300; ms += 50) overlay.Update(ms / msPerTick);
  EXPECT_EQ(TheChat().Target(), 1);
  EXPECT_NE(box->LocalXfm().pos, away);
  // Running to 5400 ms covers the five seconds of rest and the slide back out.
  for (float ms = 300; ms <= 5400; ms += 50) overlay.Update(ms / msPerTick);
  EXPECT_EQ(TheChat().Target(), 0);
  EXPECT_EQ(box->LocalXfm().pos, away);
}

TEST_F(Chat, TheLetterboxSlidesInForPlayback) {
  Rnd::View* letterbox = Rnd::View::Find("HUD letterbox.view");
  ASSERT_NE(letterbox, nullptr);
  Overlay& overlay = *TheOverlay();
  overlay.Update(0);
  EXPECT_FALSE(letterbox->Showing());
  PlaybackToggleMsg on(true);
  overlay.OnMsg(on);
  overlay.Update(1);
  // The slide starts at the first update after the message: 1 to 481 is one beat and brings the
  // view to frame 100.
  overlay.Update(481);
  EXPECT_TRUE(letterbox->Showing());
  EXPECT_EQ(letterbox->Frame(), 100);
  PlaybackToggleMsg off(false);
  overlay.OnMsg(off);
  overlay.Update(482);
  // 518 ticks after the slide out began, more than the beat it took to come in.
  overlay.Update(1000);
  EXPECT_FALSE(letterbox->Showing());
}

}  // namespace
}  // namespace test
