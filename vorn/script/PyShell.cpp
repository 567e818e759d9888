#include "vorn/script/PyShell.h"

#include <utility>

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/script/ScriptObject.h"
#include "vorn/script/ZuModule.h"

namespace {

/// Never destroyed at exit: a program that stops may be in the middle of a script.
PyShell* gShell = nullptr;

const ZuCommand kGetVornRoot("get_vorn_root", [] { return ZuStr(RootPath()); });

/// The scripts' own account of a traceback; just the context when they cannot give one.
ZuStr DescribeTraceback(const Py::Object& traceback, std::string_view context) {
  try {
    const Py::Object helpers = PyOwned(PyImport_ImportModule("zuutl"));
    return PyText(
        PyOwned(PyObject_CallMethod(helpers.ptr(), "traceback_str", "OO", traceback.ptr(), PyFromText(context).ptr())));
  } catch (const Py::BaseException&) {
    PyErr_Clear();
    return ZuStr(context);
  }
}

/// The script that the error shows unloadable, as the importer tells; empty for none.
ZuStr ScriptBeingRead(PyObject* error) {
  if (!error) return {};
  try {
    const Py::Object files = PyOwned(PyImport_ImportModule("dz2"));
    const Py::Object script = PyOwned(PyObject_CallMethod(files.ptr(), "file_being_read", "O", error));
    return script.isNone() ? ZuStr() : PyText(script);
  } catch (const Py::BaseException&) {
    PyErr_Clear();
    return {};
  }
}

ZuStr DescribeValue(const Py::Object& value) {
  try {
    return PyText(value);
  } catch (const Py::BaseException&) {
    PyErr_Clear();
    return "<unprintable>";
  }
}

}  // namespace

void PyShell::Create() {
  if (gShell) return;
  std::unique_ptr<PyShell> shell(new PyShell);
  shell->RunStartupScript();
  gShell = shell.release();
}

void PyShell::Destroy() { delete std::exchange(gShell, nullptr); }

bool PyShell::Exists() { return gShell != nullptr; }

PyShell& PyShell::Get() {
  if (!gShell) Fatal("Python is asked before its start-up script has run");
  return *gShell;
}

Py::Object PyShell::Evaluate(std::string_view text) { return Get().Run(text, Mode::Expression); }

PyShell::PyShell() {
  try {
    mNamespace = std::make_unique<Py::Dict>(PyModule_GetDict(PyOwned(PyImport_ImportModule("__main__")).ptr()));
    Run("import sys", Mode::Statements);
    for (const char* folder : {"scripts", "scripts/zu"})
      Run("sys.path.append('" + MakeDataPath(folder) + "')", Mode::Statements);
    ZuModule::InitModule();
  } catch (const Py::BaseException&) {
    ReportError("while initializing PyShell", false);
  }
}

PyShell::~PyShell() = default;

Py::Object PyShell::Run(std::string_view text, Mode mode) {
  try {
    const Py::Object source = PyFromText(text);
    return PyOwned(
        PyRun_String(PyUnicode_AsUTF8(source.ptr()), static_cast<int>(mode), mNamespace->ptr(), mNamespace->ptr()));
  } catch (const Py::BaseException&) {
    ReportError(text, true);
  }
}

void PyShell::RunStartupScript() {
  const ZuStr path = MakeDataPath("Global/GrvScript.py");
  // The script lies on the disc, which only the game's own file layer reads; so it is read whole and compiled as
  // a file under its path rather than handed to the interpreter as an open file.
  const std::optional<std::vector<uint8_t>> file = SysLoadFile(path.c_str());
  if (!file) Fatal("Can't read the start-up script %s", path.c_str());
  try {
    const std::string source(file->begin(), file->end());
    const Py::Object code = PyOwned(Py_CompileString(source.c_str(), path.c_str(), Py_file_input));
    PyOwned(PyEval_EvalCode(code.ptr(), mNamespace->ptr(), mNamespace->ptr()));
  } catch (const Py::BaseException&) {
    ReportError(path, true);
  }
}

void PyShell::ReportError(std::string_view context, bool withTraceback) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);

  // The script that an import could not load is named, as any file that stops the program is.
  const ZuStr script = ScriptBeingRead(value);
  ZuStr report;
  for (PyObject* part : {type, value})
    if (part) report += DescribeValue(PyOwned(part)) + '\n';
  report += withTraceback && traceback ? DescribeTraceback(Py::Object(traceback), context) : ZuStr(context);
  Py_XDECREF(traceback);
  if (!script.Empty()) report += "\nwhile reading " + script + "\n";
  Fatal("%s", report.c_str());
}
