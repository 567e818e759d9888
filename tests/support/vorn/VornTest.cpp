/*
 * Prepares a console for vorn code in layers: a disc goes into the drive, its archives are opened,
 * and Python then starts from the script inside them. The shell, the sound driver and the boot
 * configuration are global to the process, so the destructor puts them back for the next test.
 */
#include "tests/support/vorn/VornTest.h"

#include "sampledisc/Sources.h"
#include "sampledisc/vorn/VornFiles.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/ExprTable.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/script/PyShell.h"
#include "vorn/script/ScriptObject.h"

namespace test {
namespace {

// Throws at the first archive that does not open, so a test stops in its set-up and not later at
// some missing file.
void OpenArchives() {
  for (const char* path : {"vorn/ark/root.ark", "vorn/ark/levels.ark", "vorn/ark/arenas.ark"})
    if (!ArkfileOpen(path)) throw std::runtime_error(std::string("cannot open ") + path);
}

}  // namespace

VornTest::~VornTest() {
  // The console synth leaves the sound driver running, as for the rest of a run; the next test's console needs one
  // bound to its own sound service.
  SoundDriverShutDown();
  PyShell::Destroy();
  ConfigSetDefaults();
}

void VornTest::MountSampleDisc() {
  UseSampleDisc();
  OpenArchives();
}

void VornTest::Mount(const std::map<std::string, std::string>& files) {
  sampledisc::VornFiles archives;
  for (const auto& [path, contents] : files) archives.Add(path, contents);
  sampledisc::DiscBuilder disc;
  archives.WriteTo(disc);
  Insert(disc);
  OpenArchives();
}

// The image has one fixed name in the test's directory, so a second call replaces the first disc.
void VornTest::Insert(const sampledisc::DiscBuilder& disc) {
  disc.WriteImage(Directory() / "test.iso");
  UseDisc(Directory() / "test.iso");
}

void VornTest::StartPython() {
  RegisterExprStrings();
  RegisterSoundExprs();
  PyShell::Create();
}

void VornTest::StartPython(const std::string& script, std::map<std::string, std::string> otherFiles) {
  // `emplace` keeps an entry that is already there: a caller's own file under either of these two
  // paths wins over the one made here.
  otherFiles.emplace("Global/GrvScript.py", "import zu\n" + script);
  otherFiles.emplace("scripts/zuutl.py", sampledisc::ReadSource("vorn/files/scripts/zuutl.py"));
  Mount(otherFiles);
  StartPython();
}

void VornTest::SkipMenus() { ScriptExecString("def skip_metagame(): return True"); }

// Python keeps the outcome in the global `_answer`, and an exception becomes its type and text
// there, so evaluating the name afterwards does not raise the expression's error again. The shell
// must be running.
std::string VornTest::Eval(const std::string& expression) {
  ScriptExecString("try:\n _answer = " + expression +
                   "\nexcept Exception as error:\n _answer = f'{type(error).__name__}: {error}'");
  return PyText(PyShell::Evaluate("_answer")).c_str();
}

}  // namespace test
