#include "vorn/script/ZuModule.h"

#include <deque>
#include <exception>

#include "vorn/script/ScriptObject.h"

namespace {

struct Command {
  PyMethodDef definition;
  ZuModule::Body body;
};

/// Built on first use, since commands register during static initialisation. Its entries never move.
std::deque<Command>& Commands() {
  static std::deque<Command> commands;
  return commands;
}

[[noreturn]] void Raise(PyObject* type, std::string_view text) {
  PyErr_SetObject(type, PyFromText(text).ptr());
  throw Py::Exception();
}

Py::Object ToPython(const ZuResult& result) {
  if (const int* number = std::get_if<int>(&result)) return Py::Long(*number);
  if (const ZuStr* text = std::get_if<ZuStr>(&result)) return PyFromText(*text);
  if (const ZuObjectMaker* make = std::get_if<ZuObjectMaker>(&result)) return (*make)();
  return Py::None();
}

/// Every command's entry point; `self` is its place in the table.
PyObject* Call(PyObject* self, PyObject* arguments) {
  try {
    const Py::Tuple tuple(arguments);
    return Py::new_reference_to(ToPython(Commands()[PyLong_AsSize_t(self)].body(ZuArgs(tuple))));
  } catch (const Py::BaseException&) {
    return nullptr;
  } catch (const std::exception& error) {
    PyErr_SetObject(PyExc_RuntimeError, PyFromText(error.what()).ptr());
    return nullptr;
  }
}

}  // namespace

void RaiseTypeError(std::string_view text) { Raise(PyExc_TypeError, text); }

void RaiseNameError(std::string_view text) { Raise(PyExc_NameError, text); }

void RaiseIndexError(std::string_view text) { Raise(PyExc_IndexError, text); }

void RaiseRuntimeError(std::string_view text) { Raise(PyExc_RuntimeError, text); }

int ZuArgs::Count() const { return static_cast<int>(mTuple.length()); }

void ZuArgs::Require(int count, std::string_view usage) const {
  if (Count() != count) RaiseTypeError(usage);
}

int ZuArgs::Int(int index) const { return PyToInt(Object(index)); }

bool ZuArgs::Switch(int index) const {
  const Py::Object value = PyOwned(PyNumber_Long(Object(index).ptr()));
  return PyObject_IsTrue(value.ptr()) == 1;
}

float ZuArgs::Float(int index) const { return PyToFloat(Object(index)); }

ZuStr ZuArgs::String(int index) const { return PyToZuStr(Object(index)); }

ZuStr ZuArgs::Text(int index) const { return PyText(Object(index)); }

Py::Object ZuArgs::Object(int index) const { return PyOwned(Py_XNewRef(PyTuple_GetItem(mTuple.ptr(), index))); }

void ZuModule::AddCommand(const char* name, Body body) {
  Commands().push_back({{name, Call, METH_VARARGS, ""}, std::move(body)});
}

// The interpreter has no call that makes a module from a bare method list; so the module is entered in its
// registry and each command set on it as a function, in table order.
void ZuModule::InitModule() {
  Py::Object module = PyOwned(Py_XNewRef(PyImport_AddModule("zu")));
  for (int index = 0; Command & command : Commands())
    module.setAttr(command.definition.ml_name, PyOwned(PyCFunction_New(&command.definition, Py::Long(index++).ptr())));
}
