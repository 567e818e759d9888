/*
 * Checks how the module search path, the prefixes and the program's full path are worked out from
 * an environment, a program name and a set of files that are said to exist. It also covers the
 * splitting of a path and the fallback when the heap is full.
 */
#include <set>

#include "tests/support/TestConsole.h"
#include "vorn/script/PyHeap.h"
#include "vorn/script/PyModulePath.h"

namespace {

using PyModulePathTest = test::ConsoleTest;

TEST_F(PyModulePathTest, ComesFromTheEnvironmentTheProgramsFolderAndTheLandmark) {
  alignas(8) uint8_t memory[4096];
  PyHeap* heap = PyHeapInit(memory, sizeof memory, PyHeap::kFirstFit);
  // A bare program name is looked up along searchPath, a name with a slash is taken as it is. The
  // prefix is the nearest folder, going up from the program, that holds the landmark; optimise
  // looks for os.pyo, so os.pyc no longer counts.
  const struct {
    PyPathEnvironment environment;
    std::string_view program;
    std::set<std::string> files;
    std::string path, prefix, fullPath;
  } cases[] = {
      {{}, "", {}, ":", "", ""},
      {{.modulePath = ""}, "", {}, ":", "", ""},
      {{.modulePath = "a:b"}, "", {}, "a:b::", "", ""},
      {{.home = "/home/py"}, "", {}, ":", "/home/py", ""},
      {{.searchPath = "/x:/y"}, "python", {"/y/python"}, ":/y", "", "/y/python"},
      {{.searchPath = "/x"}, "python", {}, ":", "", ""},
      {{}, "/opt/bin/py", {"/opt/lib\\os.pyc"}, ":/opt/bin", "/opt", "/opt/bin/py"},
      {{.optimise = true}, "/opt/bin/py", {"/opt/lib\\os.pyc"}, ":/opt/bin", "", "/opt/bin/py"},
      {{.optimise = true}, "/opt/bin/py", {"/opt/bin/lib\\os.pyo"}, ":/opt/bin", "/opt/bin", "/opt/bin/py"},
  };
  // Copied because the table is const and the file check has to be filled in for each case.
  for (auto c : cases) {
    c.environment.exists = [&](const std::string& file) { return c.files.contains(file); };
    const PyPathValues values = PyComputePath(c.environment, c.program, heap);
    EXPECT_EQ(values.modulePath, c.path) << c.path;
    EXPECT_EQ(values.prefix, c.prefix) << c.path;
    EXPECT_EQ(values.execPrefix, c.prefix) << c.path;
    EXPECT_EQ(values.fullPath, c.fullPath) << c.path;
  }
  EXPECT_EQ(PySplitPath(":"), (std::vector<std::string>{"", ""}));
  // Three colons always give four entries; empty ones are kept.
  EXPECT_EQ(PySplitPath("a:b::"), (std::vector<std::string>{"a", "b", "", ""}));
}

TEST_F(PyModulePathTest, WithoutRoomForItsTextFallsBackAndSaysSo) {
  alignas(8) uint8_t memory[64];
  PyHeap* heap = PyHeapInit(memory, sizeof memory, PyHeap::kFirstFit);
  // Uses up the heap, so that no room is left for the joined path.
  while (PyHeapAlloc(heap, 1)) {
  }
  TakeText();
  EXPECT_EQ(PyComputePath({.modulePath = "a:b"}, "", heap).modulePath, "a:b");
  EXPECT_EQ(TakeText(), "Can't malloc dynamic PYTHONPATH.\nUsing environment $PYTHONPATH.\n");
  EXPECT_EQ(PyComputePath({}, "", heap).modulePath, "");
  EXPECT_EQ(TakeText(), "Can't malloc dynamic PYTHONPATH.\nUsing default static path.\n");
}

}  // namespace
