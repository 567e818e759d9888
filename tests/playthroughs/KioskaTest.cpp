// The disc menu, played headless on the sample disc.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::LitShare;

/// The arguments with which a program comes back: its path, the six values, "100", "0", its result and the index of
/// the application that ended.
std::vector<std::string> ReturnFrom(const std::string& path, int result, int application) {
  return {"--", path, "0", "0", "0", "60", "900", "1", "100", "0", std::to_string(result), std::to_string(application)};
}

using test::Has;

/// Where the main menu's choices and the demos page's balls lie.
constexpr Area kNetworkPanel{220, 200, 130, 60};
/// The tray screen's eject picture and the stretches of its gap beside it; the no-controller text; the loading bar.
constexpr Area kTrayPicture{192, 203, 24, 24}, kBeforeTrayPicture{187, 203, 4, 24}, kAfterTrayPicture{218, 203, 6, 24};
constexpr Area kNoPadText{90, 175, 460, 25};
constexpr Area kLoadingBar{120, 370, 400, 40};
constexpr Area kFirstBall{146, 93, 12, 12};
constexpr Area kSecondBall{110, 143, 12, 12};
/// The legends at the foot of the controls pages, the demos page and the main menu.
constexpr Area kControlsLegend{150, 400, 340, 26};
constexpr Area kTermsLegend{120, 375, 400, 30};
constexpr Area kDemosLegend{190, 378, 260, 24};
constexpr Area kMainLegend{200, 362, 240, 24};
/// From the demos heading's letters down into the first entry's plate, with the ground left of it.
constexpr Area kUnderHeading{100, 50, 500, 50};

/// The cross's blue and the triangle's green, by hue: the legends' thin strokes seldom reach the full colour.
bool Blue(int red, int green, int blue) { return blue > red + 80 && blue > green + 80; }
bool Green(int red, int green, int blue) { return green > red + 60 && green > blue + 60; }

/// The share of the pixels in `area` whose colour `hue` accepts.
double ButtonShare(const host::gfx::Picture& picture, Area area, bool (*hue)(int, int, int)) {
  int found = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const uint32_t pixel = picture.At(x, y);
      found += hue(pixel & 0xFF, pixel >> 8 & 0xFF, pixel >> 16 & 0xFF);
    }
  }
  return static_cast<double>(found) / (area.width * area.height);
}

/// The rows of `area` that hold nothing but one colour.
int PlainRows(const host::gfx::Picture& picture, Area area) {
  constexpr int kVisible = 8;
  const auto channel = [](uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
  int plain = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint32_t first = picture.At(area.x, y);
    bool same = true;
    for (int x = area.x; x < area.x + area.width && same; ++x)
      for (int shift : {0, 8, 16})
        same = same && std::abs(channel(picture.At(x, y), shift) - channel(first, shift)) <= kVisible;
    plain += same;
  }
  return plain;
}

TEST(playthrough, kioska) {
  {
    // A cold boot: the legal screens, the intro movie, then the menu; CROSS starts application 0.
    test::Playthrough run("kioska", "boot");
    run.Shoot(1500, "legal").Shoot(4500, "legal-still").Shoot(7000, "legal2");
    // The intro, when the disc has one, lasts a few seconds.
    run.Tap(8000, "cross").Shoot(9300, "intro").Shoot(12500, "menu").Tap(13000, "cross");
    ASSERT_EQ(run.Run(15000), 0) << run.Errors();
    const std::string text = run.Text();
    EXPECT_TRUE(Has(text, "MenuInit: FirstTime = 1, CurApp = 0, ExitWhy = 0.")) << text;
    EXPECT_LT(text.find("LoadGlobalData complete."), text.find("l8r..."));
    EXPECT_TRUE(Has(text,
                    "    language = 0\n      aspect = 0\n    playmode = 0\n to_inactive = 60\n"
                    " to_gameplay = 900\n   mediatype = 1\nLaunch sector 0\n"))
        << text;
    EXPECT_GT(LitShare(run.Shot("legal")), 0.05);
    EXPECT_LT(test::ChangedShare(run.Shot("legal"), run.Shot("legal-still")), 0.01);
    EXPECT_GT(test::ChangedShare(run.Shot("legal"), run.Shot("legal2")), 0.2);
    EXPECT_GT(LitShare(run.Shot("intro")), 0.02);
    EXPECT_GT(test::ChangedShare(run.Shot("intro"), run.Shot("menu")), 0.1);
    EXPECT_GT(run.Loudness(8300, 9300), 0.01) << "the intro's sound plays";
    EXPECT_GT(LitShare(run.Shot("menu"), kNetworkPanel), 0.05);
    EXPECT_GT(run.Loudness(12000, 12900), 0.01) << "the menu music plays";
  }
  {
    // The help movie's result plays that movie first, long enough to read each of its lines, and then returns to the
    // game's logo.
    test::Playthrough run("kioska", "help");
    run.Options(ReturnFrom(R"(cdrom0:\VORN\VORN.ELF;1)", 102, 1));
    run.Shoot(2000, "help-first").Shoot(5000, "help-second").Shoot(8000, "help-third").Shoot(14000, "demos");
    ASSERT_EQ(run.Run(14500), 0) << run.Errors();
    const std::string text = run.Text();
    EXPECT_TRUE(Has(text, "MenuInit: FirstTime = 0, CurApp = 1, ExitWhy = 102.")) << text;
    // Each line is lit in turn, for seconds.
    constexpr Area kRows[] = {{110, 150, 420, 72}, {110, 228, 420, 72}, {110, 306, 420, 72}};
    const char* shots[] = {"help-first", "help-second", "help-third"};
    for (int row = 0; row < 3; ++row) {
      for (int other = 0; other < 3; ++other) {
        if (other == row) continue;
        EXPECT_GT(LitShare(run.Shot(shots[row]), kRows[row]), LitShare(run.Shot(shots[row]), kRows[other]) + 0.01)
            << shots[row] << " lights its own row, not row " << other;
      }
    }
    // The selected logo's ball is a filled disc, the others rings.
    const double selected = LitShare(run.Shot("demos"), kFirstBall);
    EXPECT_GT(selected, 0.9);
    EXPECT_GT(selected, LitShare(run.Shot("demos"), kSecondBall) + 0.2);
    EXPECT_GE(PlainRows(run.Shot("demos"), kUnderHeading), 9) << "the heading keeps clear of the first entry";
  }
  {
    // The test program's result starts it at once, without the menu; it is not ours, so the menu comes back on its
    // page.
    test::Playthrough run("kioska", "test-program");
    run.Options(ReturnFrom(R"(cdrom0:\VORN\VORN.ELF;1)", 101, 1)).Shoot(3000, "test");
    ASSERT_EQ(run.Run(3500), 0) << run.Errors();
    const std::string text = run.Text();
    const size_t launch = text.find("Launch sector 0");
    ASSERT_NE(launch, std::string::npos) << text;
    EXPECT_FALSE(Has(text.substr(0, launch), "mounted")) << "the archive is never opened";
    EXPECT_TRUE(Has(run.Errors(), R"(TSTSUITE.ELF;1 is not a program)")) << run.Errors();
    EXPECT_TRUE(Has(text, "MenuInit: FirstTime = 0, CurApp = 3, ExitWhy = 100.")) << text;
  }
  {
    // Brovik Cup asks for its page of terms first; accepted, its record goes to the launcher as every program's does
    // (it has no pages of controls). Its path is a movie, which is no program that this console runs, so the menu
    // comes back without having played it.
    test::Playthrough run("kioska", "brovik");
    run.Options(ReturnFrom(R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", 5, 0));
    run.Tap(4200, "right").Tap(4500, "cross").Tap(5900, "up").Tap(6200, "up").Shoot(6400, "demos");
    run.Tap(6500, "cross").Shoot(7800, "terms").Tap(8000, "cross").Shoot(14'000, "back");
    ASSERT_EQ(run.Run(14'500), 0) << run.Errors();
    const std::string text = run.Text();
    EXPECT_GT(test::ChangedShare(run.Shot("demos"), run.Shot("terms")), 0.05) << "its terms";
    EXPECT_TRUE(Has(text, "Launching with:")) << text;
    EXPECT_FALSE(Has(text, "found <\\KIOSKA\\MOVIES\\BROVIK.PSS;1>")) << text;
    EXPECT_TRUE(Has(run.Errors(), "movies/brovik.pss is not a program")) << run.Errors();
    EXPECT_TRUE(Has(text, "MenuInit: FirstTime = 0, CurApp = 2, ExitWhy = 100.")) << text;
    EXPECT_GT(LitShare(run.Shot("back"), kNetworkPanel), 0.05) << "the main menu again";
  }
  {
    // Every other demo is a movie of its own, which the menu plays and then comes back to the demos page with that
    // demo's logo still selected.
    test::Playthrough run("kioska", "demo-movies");
    run.Options(ReturnFrom(R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", 5, 0));
    run.Tap(4200, "right").Tap(4500, "cross").Shoot(5800, "demos");
    const char* demos[] = {"tidewalk", "gloamcat", "zephyr"};
    int t = 6000;
    for (const char* demo : demos) {
      run.Tap(t, "down").Tap(t + 400, "cross").Shoot(t + 2500, std::string(demo) + "-movie");
      run.Shoot(t + 9000, std::string(demo) + "-back");
      t += 9500;
    }
    run.Tap(t, "down").Tap(t + 300, "down").Tap(t + 700, "cross").Shoot(t + 2800, "mossmarch-movie");
    run.Shoot(t + 9300, "mossmarch-back");
    ASSERT_EQ(run.Run(t + 9500), 0) << run.Errors();
    const std::string text = run.Text();
    EXPECT_FALSE(Has(run.Errors(), "is not a program")) << run.Errors();
    std::vector<std::string> names(std::begin(demos), std::end(demos));
    names.push_back("mossmarch");
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string& demo = names[i];
      std::string file = demo;
      for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_TRUE(Has(text, "found <\\KIOSKA\\MOVIES\\" + file + ".PSS;1>")) << demo;
      EXPECT_GT(test::ChangedShare(run.Shot("demos"), run.Shot(demo + "-movie")), 0.3) << demo << ": its movie";
      EXPECT_GT(run.Loudness(5800 + 9500 * static_cast<int>(i) + 1500, 5800 + 9500 * static_cast<int>(i) + 3500), 0.01)
          << demo << ": its tune";
      if (i > 0) {
        EXPECT_GT(test::ChangedShare(run.Shot(names[i - 1] + "-movie"), run.Shot(demo + "-movie")), 0.05)
            << demo << " has a movie of its own";
      }
      EXPECT_LT(test::ChangedShare(run.Shot("demos"), run.Shot(demo + "-back")), 0.1) << demo << ": the demos again";
    }
  }
  {
    // The menu comes back while the tray is open, as it does when a program cannot start: it waits for the disc.
    test::Playthrough run("kioska", "tray-open");
    run.Options(ReturnFrom(R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", 5, 0));
    run.At(0, "tray open").At(2000, "tray close").Shoot(7000, "main");
    ASSERT_EQ(run.Run(7500), 0) << run.Errors();
    EXPECT_TRUE(Has(run.Text(), "MenuInit: FirstTime = 0, CurApp = 0, ExitWhy = 5.")) << run.Text();
    EXPECT_GT(LitShare(run.Shot("main"), kNetworkPanel), 0.05);
  }
  {
    // Without a controller the menu leaves the loading screen as soon as it has loaded, and says what is missing.
    test::Playthrough run("kioska", "no-pad");
    run.Options(ReturnFrom(R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", 5, 0));
    run.At(0, "unplug 1").Shoot(1500, "no-pad").At(2000, "plug 1").Shoot(4500, "main");
    ASSERT_EQ(run.Run(5000), 0) << run.Errors();
    EXPECT_GT(LitShare(run.Shot("no-pad"), kNoPadText), 0.05);
    EXPECT_LT(LitShare(run.Shot("no-pad"), kLoadingBar), 0.001) << "the loading screen waited for the controller";
    EXPECT_GT(LitShare(run.Shot("main"), kNetworkPanel), 0.05);
  }
  {
    // The pages: demos, the six pages of terms, two controls pages, and back to the demos after 30 idle seconds.
    // Then the tray and a replugged controller.
    test::Playthrough run("kioska", "pages");
    run.Options(ReturnFrom(R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", 5, 0));
    // Each step comes `after` milliseconds behind the one before.
    int t = 4000;
    const auto shoot = [&](int after, const char* name) { run.Shoot(t += after, name); };
    const auto tap = [&](int after, const char* button) { run.Tap(t += after, button); };
    const auto event = [&](int after, const char* what) { run.At(t += after, what); };
    shoot(0, "main");
    tap(200, "right"), tap(300, "cross"), shoot(1200, "demos-page");
    tap(200, "down"), shoot(400, "demos-down"), tap(200, "up"), tap(300, "cross"), shoot(1200, "terms0");
    for (int page = 1; page <= 5; ++page) tap(400, "cross");
    shoot(600, "terms5"), tap(200, "cross"), shoot(1500, "controls0");
    tap(200, "right"), shoot(1500, "controls1");
    shoot(31000, "demos-again"), tap(200, "triangle"), shoot(1200, "main-again");
    event(200, "tray open"), shoot(1000, "tray"), event(200, "tray close"), shoot(1500, "main-tray");
    event(200, "unplug 1"), shoot(1000, "no-pad"), event(200, "plug 1"), shoot(2500, "main-pad");
    ASSERT_EQ(run.Run(t + 200), 0) << run.Errors();

    const auto differ = [&](const char* a, const char* b) { return test::ChangedShare(run.Shot(a), run.Shot(b)); };
    EXPECT_GT(differ("main", "demos-page"), 0.1);
    EXPECT_GT(differ("demos-page", "demos-down"), 0.002);
    EXPECT_GT(differ("demos-page", "terms0"), 0.1);
    EXPECT_GT(differ("terms0", "terms5"), 0.02);
    EXPECT_GT(differ("terms5", "controls0"), 0.1);
    EXPECT_GT(differ("controls0", "controls1"), 0.01);
    // Cross is the same blue in the legends as on the terms pages, and triangle the same green.
    for (const char* page : {"controls0", "controls1"}) {
      EXPECT_GT(ButtonShare(run.Shot(page), kControlsLegend, Blue), 0.002) << page << ": cross in its blue";
    }
    EXPECT_GT(ButtonShare(run.Shot("terms5"), kTermsLegend, Blue), 0.002) << "the terms' cross";
    EXPECT_GT(ButtonShare(run.Shot("terms5"), kTermsLegend, Green), 0.002) << "the terms' triangle";
    EXPECT_GT(ButtonShare(run.Shot("demos-page"), kDemosLegend, Blue), 0.002) << "the demos' cross";
    EXPECT_GT(ButtonShare(run.Shot("demos-page"), kDemosLegend, Green), 0.002) << "the demos' triangle";
    EXPECT_GT(ButtonShare(run.Shot("main"), kMainLegend, Blue), 0.002) << "the main menu's cross";
    EXPECT_LT(differ("demos-page", "demos-again"), 0.01) << "30 idle seconds lead back";
    // Back on the main menu, with the demos' choice highlighted now.
    EXPECT_GT(differ("main", "main-again"), 0.005);
    EXPECT_LT(differ("main", "main-again"), 0.1);
    EXPECT_GT(differ("main-again", "tray"), 0.1);
    // The eject button stands in the gap of the second line, clear of the words on either side.
    EXPECT_GT(LitShare(run.Shot("tray"), kTrayPicture), 0.1);
    EXPECT_LT(LitShare(run.Shot("tray"), kBeforeTrayPicture), 0.01);
    EXPECT_LT(LitShare(run.Shot("tray"), kAfterTrayPicture), 0.01);
    EXPECT_LT(differ("main-again", "main-tray"), 0.01);
    EXPECT_GT(differ("main-again", "no-pad"), 0.1);
    EXPECT_LT(differ("main-again", "main-pad"), 0.01);
  }
}

}  // namespace
