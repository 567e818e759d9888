// The scripts' way to bind and switch controls, to show a text in the play view and to run a self-test.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/script/SelfTest.h"
#include "vorn/script/ZuModule.h"

namespace {

struct SelfTest {
  const char* name;
  bool (*run)();
};

/// In registration order.
std::vector<SelfTest>& SelfTests() {
  static std::vector<SelfTest> tests;
  return tests;
}

/// The four characters of an action code, blanks included.
InputAction ActionCode(const ZuStr& text) {
  if (text.Length() < 4) RaiseTypeError("bad Event Type");
  return static_cast<InputAction>(FourCC(text.c_str()));
}

/// The first word of the text, after any blanks before it; a word ends at a blank, a tab or a line end.
InputDevice DeviceType(const ZuStr& text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  std::string_view word = text.c_str();
  word.remove_prefix(std::min(word.find_first_not_of(kBlanks), word.size()));
  word = word.substr(0, word.find_first_of(kBlanks));
  if (word == "none") return InputDevice::None;
  if (word == "mouse") return InputDevice::Mouse;
  if (word == "joy") return InputDevice::Joy;
  if (word == "key") return InputDevice::Key;
  RaiseTypeError("cannot parse Device Type from:");
}

/// input(action, controller, event, ...): "add" binds a raw control to the event, "disable" and "enable" switch the
/// event of that controller. Without a game only the first three arguments are checked.
void Input(const ZuArgs& args) {
  if (args.Count() < 3) RaiseTypeError("wrong # args for input");
  const ZuStr action = args.String(0);
  const int controller = args.Int(1);
  const InputAction event = ActionCode(args.String(2));
  InputMap* map = InputMap::Get();
  if (!map) return;
  if (action == "add") {
    const int parameter = event == InputAction::Riff ? args.Int(3) : 0;
    const InputDevice device = DeviceType(args.String(4));
    const int port = args.Int(5), button = args.Int(6);
    map->AddBinding(device, port, button, controller, event, parameter);
  } else if (action == "disable" || action == "enable") {
    map->SetActionFlag(controller, event, action == "enable");
  } else {
    RaiseTypeError("bad first arg to input");
  }
}

void DisplayText(const ZuStr& text) {
  if (GrooveWorld* world = TheApp().GetWorld()) world->DisplayText(text);
}

ZuStr Test(const ZuArgs& args) {
  if (args.Count() < 1) RaiseTypeError("requires 1 arg (name of test)");
  const ZuStr name = args.String(0);
  for (const SelfTest& test : SelfTests()) {
    if (name == test.name) return test.run() ? "ok" : "not ok";
  }
  std::string text = std::string("wrong arg: test \"") + name.c_str() + "\" does not exist\nvalid tests are:";
  for (const SelfTest& test : SelfTests()) text += std::string("\n  ") + test.name;
  RaiseNameError(text);
}

const ZuCommand kInput("input", Input);
const ZuCommand kDisplayText("display_text", "wrong # args for display_text", DisplayText);
const ZuCommand kTest("test", Test);

}  // namespace

void RegisterTest(const char* name, bool (*test)()) { SelfTests().push_back({name, test}); }
