/*
 * Gives Python the file layer in two halves that share the dictionary of the module "dz2". The C++
 * functions turn descriptors, bytes and error codes into Python values; the Python source, run on
 * top of them, puts its own finder in the place of `PathFinder` and one console object in the
 * place of both output streams. An import from a relative folder thus goes through `open`, `read`
 * until no bytes come, and `close`, before the script is compiled.
 */
#include "vorn/script/Dz2Module.h"

#include <algorithm>
#include <vector>

#include "vorn/platform/file/Ark.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/script/ScriptObject.h"

namespace {

/// The part of the module that is written in Python.
constexpr char kSource[] = R"(
import sys
from _frozen_importlib import ModuleSpec
from _frozen_importlib_external import PathFinder


class _Importer:
    """Finds modules in the relative folders of a search path, and leaves the absolute ones to Python."""

    def __init__(self, descriptor):
        self.source = b''.join(iter(lambda: read(descriptor, 65536), b''))
        close(descriptor)

    @classmethod
    def find_spec(cls, name, path=None, target=None):
        for folder in sys.path if path is None else path:
            spec = PathFinder.find_spec(name, [folder]) if folder.startswith('/') else cls.find_in(folder, name)
            if spec:
                return spec

    @classmethod
    def find_in(cls, folder, name):
        base = (folder and folder + '/') + name.rpartition('.')[2]
        for origin, subfolders in (base + '/__init__.py', [base]), (base + '.py', None):
            try:
                descriptor = open(origin, 0)
            except OSError:
                continue
            spec = ModuleSpec(name, cls(descriptor), origin=origin)
            spec.submodule_search_locations = subfolders
            spec.has_location = True
            return spec

    def create_module(self, spec):
        return None

    def exec_module(self, module):
        try:
            exec(compile(self.source, module.__spec__.origin, 'exec'), module.__dict__)
        except BaseException as error:
            # A stop names the innermost script that could not be loaded, a damaged one as much as one that raises.
            if not hasattr(error, 'file_being_read'):
                try:
                    error.file_being_read = module.__spec__.origin
                except AttributeError:
                    pass
            raise


def file_being_read(error):
    """The script that an error shows unloadable: one that lacks a name that is asked of it, as a script cut short
    does, or else the one whose loading raised the error; None for any other error."""
    lacking = None
    if isinstance(error, AttributeError):
        lacking = getattr(error, 'obj', None)
    elif isinstance(error, ImportError) and error.name:
        lacking = sys.modules.get(error.name)
    spec = getattr(lacking, '__spec__', None)
    if spec is not None and isinstance(spec.loader, _Importer):
        return spec.origin
    return getattr(error, 'file_being_read', None)


class _Console:
    def write(self, text):
        return write(1, text.encode('latin-1', 'replace'))

    def flush(self):
        pass


sys.meta_path[sys.meta_path.index(PathFinder)] = _Importer
sys.stdout = sys.stderr = _Console()
)";

// A negative result becomes an `OSError`, any other a Python integer. The importer counts on this:
// when `pkg/__init__.py` does not open, it catches the `OSError` and goes on to `pkg.py`.
PyObject* Checked(int result) {
  return result < 0 ? PyErr_Format(PyExc_OSError, "file error %d", result) : PyLong_FromLong(result);
}

PyObject* Open(PyObject*, PyObject* args) {
  const char* name;
  // The optional `mode` is accepted but not passed on. It stays unset when the caller leaves it
  // out, so nothing may read it.
  int flags, mode;
  return PyArg_ParseTuple(args, "si|i", &name, &flags, &mode) ? Checked(SysOpen(name, flags)) : nullptr;
}

PyObject* Close(PyObject*, PyObject* args) {
  int fd;
  return PyArg_ParseTuple(args, "i", &fd) ? Checked(SysClose(fd)) : nullptr;
}

PyObject* Seek(PyObject*, PyObject* args) {
  int fd, offset, whence;
  if (!PyArg_ParseTuple(args, "iii", &fd, &offset, &whence)) return nullptr;
  return Checked(SysSeek(fd, offset, static_cast<SeekFrom>(whence)));
}

/// The end of every kind of file reads as no bytes.
PyObject* Read(PyObject*, PyObject* args) {
  int fd, length;
  if (!PyArg_ParseTuple(args, "ii", &fd, &length)) return nullptr;
  // An ark entry that has been read up to its length is answered here, without a call to
  // `SysRead`. The importer's reading loop ends only at such an empty result.
  if (const ArkOpenFile* entry = IsArkDescriptor(fd) ? ArkFindEntry(ArkHandleOf(fd)) : nullptr)
    if (entry->offset >= entry->length) return PyBytes_FromString("");
  std::vector<char> bytes(std::max(length, 0));
  const int count = SysRead(fd, bytes.data(), length);
  // A short read returns just the bytes that came, so a caller who wants the whole file must read
  // on until nothing comes.
  return count < 0 ? Checked(count) : PyBytes_FromStringAndSize(bytes.data(), count);
}

PyObject* Write(PyObject*, PyObject* args) {
  int fd;
  PyObject* bytes;
  // `S` admits only a bytes object, which is why `_Console` encodes its text first. The reference
  // is borrowed from `args` and must not be released here.
  if (!PyArg_ParseTuple(args, "iS", &fd, &bytes)) return nullptr;
  return Checked(SysWrite(fd, PyBytes_AsString(bytes), static_cast<int>(PyBytes_Size(bytes))));
}

PyObject* Isatty(PyObject*, PyObject* args) {
  int fd;
  return PyArg_ParseTuple(args, "i", &fd) ? PyBool_FromLong(SysIsatty(fd)) : nullptr;
}

// Python's function objects point into this table, so it must outlive the module. The empty entry
// marks its end.
PyMethodDef gFunctions[] = {{"open", Open, METH_VARARGS},
                            {"close", Close, METH_VARARGS},
                            {"lseek", Seek, METH_VARARGS},
                            {"read", Read, METH_VARARGS},
                            {"write", Write, METH_VARARGS},
                            {"isatty", Isatty, METH_VARARGS},
                            {}};

}  // namespace

void InstallDz2Module() {
  PyObject* module = PyImport_AddModule("dz2");
  if (!module || PyModule_AddFunctions(module, gFunctions) < 0) throw Py::Exception();
  PyObject* names = PyModule_GetDict(module);
  // The functions must be in `names` by now: the source finds them there as its globals, where
  // `open` hides Python's built-in one.
  PyOwned(PyRun_String(kSource, Py_file_input, names, names));
}
