#pragma once

#include <memory>
#include <string_view>

#include "vorn/script/PyInterpreter.h"

namespace Py {
class Dict;
class Object;
}  // namespace Py

/// The one embedded Python interpreter. All code runs in the namespace of "__main__", and any Python error that
/// reaches the shell stops the program with a report. Main thread only.
class PyShell {
 public:
  enum class Mode { Statements = 257, Expression = 258 };

  /// Starts the interpreter and runs the start-up script, unless the shell exists.
  static void Create();
  /// Finalises the interpreter. No Python object may outlive this call.
  static void Destroy();
  static bool Exists();
  /// The shell; it is fatal to ask before the start-up script has ended.
  static PyShell& Get();

  static Py::Object Evaluate(std::string_view text);
  /// The value of an expression, or None for statements.
  Py::Object Run(std::string_view text, Mode mode);

  ~PyShell();

 private:
  PyShell();
  void RunStartupScript();
  [[noreturn]] void ReportError(std::string_view context, bool withTraceback);

  PyInterpreter mInterpreter;
  std::unique_ptr<Py::Dict> mNamespace;
};
