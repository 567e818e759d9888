#pragma once

// The pad and keyboard steps through konfigo's pages that its playthroughs share, and the walk to a saved broadband
// setting.

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/servers/UploadServer.h"
#include "tests/support/Playthrough.h"

namespace test::konfigo {

/// One tap a step, each `gap` after the last.
class Steps {
 public:
  Steps(Playthrough& run, int start) : mRun(run), mTime(start) {}
  Steps& Then(const std::string& button, int gap = 1500) {
    mTime += gap;
    mRun.Tap(mTime, button);
    return *this;
  }
  Steps& Type(const std::string& text, int gap = 1500) {
    mTime += gap;
    if (!text.empty()) mRun.At(mTime, "type " + text);
    // Enter once the text has gone in, a few characters a frame.
    const int typed = mTime + 300 + 40 * static_cast<int>(text.size());
    mRun.At(typed, "key down enter");
    mRun.At(typed + 100, "key up enter");
    mTime = typed;
    return *this;
  }
  /// Backspace `count` times, a fifth of a second apart.
  Steps& Erase(int count) {
    for (int i = 0; i < count; ++i) {
      mTime += i == 0 ? 1500 : 200;
      mRun.At(mTime, "key down backspace");
      mRun.At(mTime + 100, "key up backspace");
    }
    return *this;
  }
  /// A picture just before the next step.
  Steps& Shoot(const std::string& name, int after = 1300) {
    mRun.Shoot(mTime + after, name);
    return *this;
  }
  int Time() const { return mTime; }

 private:
  Playthrough& mRun;
  int mTime;
};

/// Aims the registration upload at `server` with the server file of memory card 2; card 1 is a blank formatted card.
inline void UseServer(const Playthrough& run, const UploadServer& server) {
  const std::filesystem::path data = run.CardPath("KONFIGO").parent_path().parent_path();
  std::filesystem::create_directories(data / "card1");
  const std::filesystem::path folder = data / "card2" / "KONFIGO";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "IP.TXT") << "127.0.0.1:" << server.Port();
}

/// The pages whose pictures the broadband walk takes, in order.
inline constexpr const char* kBroadbandPages[] = {"p001-splash",    "p007-card", "p060-legal",     "p041-name",
                                                  "p085-have-isp",  "p004-kind", "p006-broadband", "p030-userid",
                                                  "p014-dhcp-host", "p012-save", "p072-welcome"};

/// From the splash page, once konfigo takes input: past the registration invitation, the adaptor and the card, to a
/// broadband setting by DHCP named "Home", tested and saved; the last step leaves konfigo. Answers the time of that
/// step.
inline int WalkBroadband(Steps& steps) {
  steps.Then("cross").Shoot("p112-card").Then("cross").Shoot("p102-invite", 2300).Then("square", 2500);
  steps.Shoot("p001-splash").Then("cross", 2000).Shoot("p002-detect", 300);
  steps.Shoot("p007-card", 2200).Then("cross", 2500).Shoot("p060-legal").Then("cross");
  steps.Shoot("p041-name", 1800).Type("Home", 2000).Shoot("p085-have-isp").Then("cross");
  steps.Shoot("p004-kind").Then("cross").Shoot("p006-broadband", 1800).Then("cross", 2000);
  steps.Shoot("p030-userid").Then("cross").Shoot("p014-dhcp-host").Then("cross");
  steps.Shoot("p034-test", 600).Shoot("p012-save", 5500).Then("cross", 6000);
  steps.Shoot("p072-welcome", 3000).Then("cross", 3500);
  return steps.Time();
}

}  // namespace test::konfigo
