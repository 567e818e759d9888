#pragma once

/// CPython, running from construction to destruction, cut off from the machine's environment.
///
/// Its objects live in a private heap, which fills the zone "python" and is kept for the rest of the process.
/// The folders of the standard library lead `sys.path`; every relative entry is searched through the file layer,
/// which scripts also reach as the module "dz2". What they print goes to the console.
class PyInterpreter {
 public:
  PyInterpreter();
  ~PyInterpreter();
  PyInterpreter(const PyInterpreter&) = delete;
  PyInterpreter& operator=(const PyInterpreter&) = delete;
};
