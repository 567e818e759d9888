#pragma once

#include <map>
#include <string>

#include "sampledisc/DiscBuilder.h"
#include "tests/support/TestConsole.h"

namespace test {

/// A console on which vorn's file layer, and on request its Python shell, can run. Zones are off.
class VornTest : public ConsoleTest {
 protected:
  ~VornTest() override;

  /// Opens the sample disc's root, level and arena archives.
  void MountSampleDisc();
  /// Opens a small disc whose archives hold these files, and nothing else; ".gz" files are packed.
  void Mount(const std::map<std::string, std::string>& files);
  /// Puts any disc into the drive, and opens nothing.
  void Insert(const sampledisc::DiscBuilder& disc);

  /// Fills the expression table and runs the mounted start-up script.
  void StartPython();
  /// Mounts a disc whose start-up script is "import zu" and then `script`, and starts Python.
  void StartPython(const std::string& script, std::map<std::string, std::string> otherFiles = {});

  /// Has the running scripts skip the menus, for games that a test starts without them.
  static void SkipMenus();

  /// The string form of an expression's value, or "TypeError: its text" and the like when it raises.
  static std::string Eval(const std::string& expression);
};

}  // namespace test
