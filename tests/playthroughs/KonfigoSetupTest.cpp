// konfigo's network set-up, played headless by pad and keyboard from the main menu to a saved setting.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/playthroughs/KonfigoSteps.h"
#include "tests/servers/AccessNumberServer.h"
#include "tests/servers/UploadServer.h"
#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::LitShare;
using test::konfigo::Steps;
using test::konfigo::UseServer;

using test::Has;

// The first entry is a bare "--", so emulator options must go in front of this list, as the AOL
// test does. Ten values follow, and the last one, 2, comes back as CurApp = 2 in the MenuInit line
// that the broadband test looks for.
const std::vector<std::string> kArguments = {"--", "0", "1", "0", "60", "900", "1", "100", "0", "100", "2"};
// Left, top, width and height in screen pixels: x 100 to 540, y 110 to 260. That is 66,000 pixels,
// so a share of 0.02 stands for about 1,320 of them.
constexpr Area kBody{100, 110, 440, 150};

/// konfigo with the usual arguments, its registration upload aimed at a stand-in server.
struct ServedRun {
  // Both members exist by the time this body runs, so the server's port is known when UseServer
  // writes it to the card. It has to be written before Run, since konfigo reads it while playing.
  ServedRun() {
    UseServer(run, server);
    run.Options(kArguments);
  }
  // Declared before the run and so destroyed after it: the server outlives the playthrough that
  // uploads to it. The tests also unpack the struct by position, so the order of the two members
  // fixes which name gets which.
  test::UploadServer server;
  test::Playthrough run{"konfigo"};
};

TEST(playthrough, konfigo_broadband) {
  ServedRun served;
  auto& [server, run] = served;
  ASSERT_TRUE(server.Ready());
  // Steps only queues input against a clock that starts at 2000; nothing is played until Run. The
  // first Then adds its gap of 1500 and so taps at 3500.
  Steps steps(run, 2000);
  // The walk returns the time of its last tap, the one that leaves konfigo. The 4000 after it give
  // the disc menu time to come back and print its MenuInit line.
  const int end = test::konfigo::WalkBroadband(steps) + 4000;
  ASSERT_EQ(run.Run(end), 0) << run.Errors();
  const std::string text = run.Text();
  EXPECT_TRUE(Has(text, "Writing config files was successful")) << text;
  EXPECT_TRUE(Has(text, "SpExitSetup")) << text;
  EXPECT_TRUE(Has(text, "MenuInit: FirstTime = 0, CurApp = 2, ExitWhy = 5.")) << text;
  EXPECT_TRUE(std::filesystem::exists(run.CardPath("RIRERUZI/RIRERUZI")));
  EXPECT_FALSE(Has(text, "<Registration-Data>")) << "the document is never printed";
  // Exactly one: a missing upload and a repeated one both fail. The walk answers the registration
  // invitation with square, and the upload is still expected.
  EXPECT_EQ(server.Uploads().size(), 1u);
  // The answer under the cursor stands out in its own colour; the other has none of it.
  constexpr uint32_t kChosen = 0x30D8FF;
  // Two boxes of the same size, one 40 pixels below the other. They don't overlap (y 228 to 252
  // and 268 to 292), so the cursor's colour in one can't count for the other.
  constexpr Area kYes{295, 228, 50, 24}, kNo{295, 268, 50, 24};
  EXPECT_GT(test::ColourShare(run.Shot("p085-have-isp"), kChosen, kYes), 0.03);
  EXPECT_EQ(test::ColourShare(run.Shot("p085-have-isp"), kChosen, kNo), 0.0);
  // These names must match pictures that WalkBroadband takes, in the order it takes them, because
  // the loop compares each page with the one before it. A tap that was lost would leave two
  // neighbours alike and fail there.
  const auto& shots = test::konfigo::kBroadbandPages;
  for (size_t i = 0; i < std::size(shots); ++i) {
    EXPECT_GT(LitShare(run.Shot(shots[i]), kBody), 0.02) << shots[i] << ": its text";
    if (i > 0) {
      EXPECT_GT(test::ChangedShare(run.Shot(shots[i - 1]), run.Shot(shots[i]), kBody), 0.01) << shots[i];
    }
  }
}

TEST(playthrough, konfigo_dialup) {
  test::Playthrough run("konfigo");
  run.Options(kArguments);
  // A busy line on both numbers, then a connection.
  run.At(1000, "modem ABORT BUSY").At(1000, "modem ABORT BUSY");
  // The modem's two busy answers are queued for time 1000, before the first tap, so they are
  // waiting when konfigo dials.
  Steps steps(run, 2000);
  steps.Then("cross").Then("cross").Then("square", 2500).Then("cross", 2000).Then("cross", 2500).Then("cross");
  // Type moves the clock on to its Enter key: "Modem" goes in 2000 after the last step, and Enter
  // follows 300 + 40 * 5 = 500 later. The next gap counts from that Enter. Down then leaves the
  // first row of the connection kinds, the one the broadband walk takes.
  steps.Type("Modem", 2000).Then("cross").Then("down").Then("cross", 300).Shoot("p091-modem", 1800);
  // Shoot doesn't move the clock. The picture at 1300 after a step therefore falls 200 before the
  // next tap at 1500, when the page has settled and is still up.
  steps.Then("cross", 2000).Shoot("p053-toll").Then("cross").Shoot("p064-own-isp");
  steps.Then("down").Then("right", 300).Then("right", 300).Then("cross", 300).Shoot("p065-numbers");
  steps.Type("5550100").Type("5550199").Shoot("p055-advanced").Then("cross").Shoot("p070-access");
  steps.Type("user").Type("secret").Type("secret").Shoot("p034-dialing", 800);
  // The long waits cover the dialling. The failure is pictured 40000 after the password's last
  // Enter, once both numbers have been busy; the cross at 41000 tries again, and this time the
  // line connects.
  steps.Shoot("p036-failed", 40000).Then("cross", 41000).Shoot("p012-save", 22000).Then("cross", 23000);
  steps.Shoot("p072-welcome", 3000);
  // The last picture is due 3000 after the last step, so the run must go on beyond that.
  ASSERT_EQ(run.Run(steps.Time() + 3500), 0) << run.Errors();
  const std::string text = run.Text();
  EXPECT_TRUE(Has(text, "NetGetChapStr():\nABORT BUSY\nLine busy.")) << text;
  EXPECT_TRUE(Has(text, "Writing config files was successful")) << text;
  EXPECT_FALSE(Has(text, "secret")) << "no password in the console output";
  // A strip 30 pixels high at the foot of the body area, so that text higher up on the page can't
  // pass for the reason.
  EXPECT_GT(LitShare(run.Shot("p036-failed"), {100, 230, 300, 30}), 0.02) << "the reason";
  const char* shots[] = {"p091-modem",  "p053-toll",   "p064-own-isp", "p065-numbers", "p055-advanced",
                         "p070-access", "p036-failed", "p012-save",    "p072-welcome"};
  for (size_t i = 0; i < std::size(shots); ++i) {
    EXPECT_GT(LitShare(run.Shot(shots[i]), kBody), 0.02) << shots[i] << ": its text";
    if (i > 0) {
      EXPECT_GT(test::ChangedShare(run.Shot(shots[i - 1]), run.Shot(shots[i]), kBody), 0.01) << shots[i];
    }
  }
}

TEST(playthrough, konfigo_aol) {
  test::AccessNumberServer lookup;
  ASSERT_TRUE(lookup.Ready());
  test::Playthrough run("konfigo");
  std::vector<std::string> options = {"--map-port", "80=" + std::to_string(lookup.Port())};
  options.insert(options.end(), kArguments.begin(), kArguments.end());
  run.Options(options);
  Steps steps(run, 2000);
  steps.Then("cross").Then("cross").Then("square", 2500).Then("cross", 2000).Then("cross", 2500).Then("cross");
  steps.Type("Online", 2000).Then("cross").Then("down").Then("cross", 300).Then("cross", 3800).Then("cross");
  steps.Shoot("p064-own-isp").Then("cross").Shoot("p200-aol").Then("cross").Shoot("p201-numbers").Then("cross");
  steps.Shoot("p202-account").Type("AnnLee").Type("Secret-99").Type("Secret-99").Shoot("p203-area");
  steps.Type("555").Shoot("p204-options").Then("cross").Shoot("p205-country").Then("cross");
  // These three pictures and the one of the primary number are all timed from the same last tap,
  // at 3500, 10500, 12500 and 17000; the square at 17500 ends the wait. Changing one delay doesn't
  // shift the others.
  steps.Shoot("p206-dialing", 3500).Shoot("p206-connected", 10500).Shoot("p207-lookup", 12500);
  steps.Shoot("p208-primary", 17000).Then("square", 17500).Shoot("p210-details").Then("square");
  steps.Shoot("p211-charges").Then("cross").Then("cross").Then("cross").Shoot("p209-secondary").Then("cross");
  steps.Shoot("p212-numbers").Then("down").Then("cross").Shoot("p213-options", 1200);
  // Ticks the first row; the loop then steps down and ticks three more, which makes four.
  steps.Then("square", 1500);
  // The first four; the last two are ticked already, since the secondary needs its area code.
  for (int i = 1; i < 4; ++i) steps.Then("down", 300).Then("square", 300);
  // Each prefix typed anew over its default.
  steps.Then("cross").Shoot("p214-outside").Erase(2).Type("8,");
  // The number of backspaces has to cover the default prefix. One too few would leave a piece of
  // it between "8," and "*71,", and the check for "8,*71," in the saved setting would fail.
  steps.Shoot("p215-call-waiting").Erase(5).Type("*71,");
  // The primary's rows too, on both pages.
  steps.Shoot("p216-area-code").Then("square").Then("cross", 300).Shoot("p217-dial-one").Then("square");
  steps.Then("cross", 300).Shoot("p212-changed");
  steps.Then("cross").Shoot("p034-test", 600).Shoot("p012-save", 25000).Then("cross", 25500);
  steps.Shoot("p072-welcome", 3000);
  ASSERT_EQ(run.Run(steps.Time() + 3500), 0) << run.Errors();
  const std::string text = run.Text();
  EXPECT_TRUE(Has(text, "aol_gan_status = 3")) << text;
  EXPECT_TRUE(Has(text, "Writing config files was successful")) << text;
  // The second spelling is the password in lower case without its hyphen, cut to seven characters,
  // so it also finds the full "secret99".
  EXPECT_FALSE(Has(text, "Secret-99") || Has(text, "secret9")) << "no password in the console output";
  EXPECT_FALSE(Has(text, "kimbrag")) << "nor the sign-up password";
  // Asserted rather than expected, because the next check reads the first request and must not
  // index an empty list.
  ASSERT_EQ(lookup.Requests().size(), 2u);
  // With the HTTP version directly after 555, the area code is the last parameter and has no
  // further digits.
  EXPECT_TRUE(Has(lookup.Requests()[0], "country_code=US&area_code=555 HTTP/1.1\r\n"));
  // The saved setting holds both numbers as they are dialled: area code and "1" for each.
  std::ifstream saved(run.CardPath("RIRERUZI/RIRERUZI.IFC1"), std::ios::binary);
  // Reads the whole file; the empty braces are the end-of-stream iterator. If the file is missing
  // the string is empty, and the checks for text that must be there fail.
  const std::string database{std::istreambuf_iterator<char>(saved), {}};
  EXPECT_TRUE(Has(database, "auth_name=aolnet/aol.dlp.AnnLee.")) << database;
  EXPECT_FALSE(Has(database, "secret9")) << "the key is sealed";
  EXPECT_TRUE(Has(database, "8,*71,")) << "the prefix";
  EXPECT_TRUE(Has(database, "1-555-555-0142")) << "the primary";
  EXPECT_TRUE(Has(database, "1-555-555-0177")) << "the secondary";
  const char* shots[] = {"p064-own-isp", "p200-aol",     "p201-numbers",      "p202-account",   "p203-area",
                         "p204-options", "p205-country", "p206-dialing",      "p206-connected", "p207-lookup",
                         "p208-primary", "p210-details", "p211-charges",      "p209-secondary", "p212-numbers",
                         "p213-options", "p214-outside", "p215-call-waiting", "p216-area-code", "p217-dial-one",
                         "p212-changed", "p034-test",    "p012-save",         "p072-welcome"};
  for (size_t i = 0; i < std::size(shots); ++i) {
    EXPECT_GT(LitShare(run.Shot(shots[i]), {100, 110, 440, 300}), 0.01) << shots[i] << ": its text";
    if (i > 0) {
      // Compared over the whole screen, since some of these pages differ little in the body area.
      // 0.005 of 640 by 448 is about 1,430 pixels.
      EXPECT_GT(test::ChangedShare(run.Shot(shots[i - 1]), run.Shot(shots[i]), {0, 0, 640, 448}), 0.005) << shots[i];
    }
  }
}

// The age page takes digits from the number pad and from the USB keyboard, also after ENTER on the empty field
// was refused. The age decides the next page: the legal page has a DISAGREE caption, the under-13 page none.
TEST(playthrough, konfigo_age_from_pad_and_keyboard) {
  constexpr Area kDisagree{372, 368, 84, 18};
  // Each age is one digit from the pad and one from the keyboard. Usages 39 and 38 are the 0 and 9
  // keys of a USB keyboard, so 3 then 0 gives 30, and 0 then 9 gives 09, an age under 13.
  const struct {
    const char* name;
    std::vector<const char*> toPadDigit;
    int keyDigitUsage;
    bool legal;
  } cases[] = {{"30", {"up", "left"}, 39, true}, {"09", {"left", "left", "left"}, 38, false}};
  for (const auto& c : cases) {
    test::Playthrough run("konfigo", std::string("age") + c.name);
    run.Options(kArguments);
    Steps steps(run, 2000);
    // The third cross opens the age page. The picture of the empty field is taken 500 before the
    // fourth cross, which presses ENTER with nothing typed; the moves to the digit start from
    // there.
    steps.Then("cross").Then("cross").Then("cross", 2500).Shoot("empty", 2000).Then("cross", 2500);
    for (const char* move : c.toPadDigit) steps.Then(move, 300);
    steps.Then("cross", 300);
    const int key = steps.Time() + 500;
    run.At(key, "key down " + std::to_string(c.keyDigitUsage))
        .At(key + 100, "key up " + std::to_string(c.keyDigitUsage));
    // Taken after the key is up and 200 before Enter, so both digits show and the page hasn't
    // changed yet.
    run.Shoot(key + 600, "typed");
    run.At(key + 800, "key down enter").At(key + 900, "key up enter");
    run.Shoot(key + 2800, "next");
    ASSERT_EQ(run.Run(key + 3000), 0) << run.Errors();
    constexpr Area kField{340, 130, 70, 40};
    EXPECT_GT(test::ChangedShare(run.Shot("empty"), run.Shot("typed"), kField), 0.05) << c.name << ": the digits";
    EXPECT_GT(test::ChangedShare(run.Shot("typed"), run.Shot("next"), kBody), 0.02) << c.name << ": a new page";
    // The caption's box decides the case: above 0.1 it is there, below 0.03 it is not. A share in
    // between fails either way.
    const double disagree = LitShare(run.Shot("next"), kDisagree);
    if (c.legal) {
      EXPECT_GT(disagree, 0.1) << c.name << " " << disagree;
    } else {
      EXPECT_LT(disagree, 0.03) << c.name << " " << disagree;
    }
  }
}

TEST(playthrough, konfigo_register) {
  ServedRun served;
  auto& [server, run] = served;
  ASSERT_TRUE(server.Ready());
  Steps steps(run, 2000);
  steps.Shoot("p100-splash", 0).Then("cross").Shoot("p112-card").Then("cross").Shoot("p102-invite", 2300);
  steps.Then("cross", 2500).Shoot("p119-age").Type("30").Shoot("p103-legal").Then("select").Shoot("p103-terms");
  steps.Then("triangle").Then("cross").Shoot("p121-form");
  // For the empty string Type queues no text, only Enter, which leaves that field blank and goes
  // on to the next.
  for (const char* text : {"Ann", "Lee", "", "F"}) steps.Type(text);
  steps.Shoot("p122-form", 1000);
  // Every entry must be filled in; the date of birth may stay blank.
  for (const char* text : {"1 Main St", "Springfield", "IL", "12345", "Freedonia", "5550100123"}) steps.Type(text);
  // Square ticks an answer; cross takes the ticked ones and goes on, to the e-mail address.
  steps.Shoot("p123-form").Then("cross").Shoot("p124-form").Then("cross").Shoot("p125-form").Then("square");
  // The first answer was ticked by the square before this; two rows further down a second one is
  // ticked, so cross takes more than one answer along.
  steps.Then("down", 200).Then("down", 200).Then("square", 200).Then("cross", 300).Shoot("p126-form", 1500);
  steps.Type("ann@example.test", 2000).Shoot("p108-save").Then("cross").Shoot("p110-thanks", 3500).Then("cross", 4000);
  steps.Shoot("p001-splash");
  ASSERT_EQ(run.Run(steps.Time() + 2500), 0) << run.Errors();
  const std::string text = run.Text();
  const auto folder = run.CardPath("BAQZRT-52847SUD1");
  for (const char* file : {"icon.sys", "QIV.ICO", "BAQZRT-52847SUD1", "RPDATA", "XML"}) {
    EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
  }
  // 964 bytes is the fixed size of a PlayStation 2 save's icon.sys, so a file cut short or written
  // twice over fails.
  EXPECT_EQ(std::filesystem::file_size(folder / "icon.sys"), 964u);
  EXPECT_FALSE(Has(text, "Springfield")) << "no registration text in the console output";
  const char* shots[] = {"p100-splash", "p112-card", "p102-invite", "p119-age",    "p103-legal",
                         "p103-terms",  "p121-form", "p122-form",   "p123-form",   "p124-form",
                         "p125-form",   "p126-form", "p108-save",   "p110-thanks", "p001-splash"};
  for (size_t i = 0; i < std::size(shots); ++i) {
    EXPECT_GT(LitShare(run.Shot(shots[i]), kBody), 0.01) << shots[i] << ": its text";
    if (i > 0) {
      EXPECT_GT(test::ChangedShare(run.Shot(shots[i - 1]), run.Shot(shots[i]), kBody), 0.01) << shots[i];
    }
  }
}

}  // namespace
