/*
 * Converts between Python objects and the program's own types. New references from the interpreter
 * go through `PyOwned`, which turns a null into a C++ exception and otherwise releases the object
 * with its wrapper.
 */
#include "vorn/script/ScriptObject.h"

#include "vorn/script/PyShell.h"

Py::Object PyOwned(PyObject* result) {
  if (!result) throw Py::Exception();
  return Py::Object(result, true);
}

Py::Object ScriptEvalObject(const ScriptExpr& expression) { return PyShell::Evaluate(expression.Text()); }

int PyToInt(const Py::Object& value) {
  // The mask call wraps instead of raising an overflow error: 4294967295 becomes -1.
  return static_cast<int>(PyLong_AsUnsignedLongMask(PyOwned(PyNumber_Long(value.ptr())).ptr()));
}

float PyToFloat(const Py::Object& value) {
  return static_cast<float>(PyFloat_AsDouble(PyOwned(PyNumber_Float(value.ptr())).ptr()));
}

ZuStr PyToZuStr(const Py::Object& value) {
  if (!PyUnicode_Check(value.ptr())) throw Py::TypeError("CXX: type error.");
  // Characters above 255 become '?'. The bytes object lives until the returned `ZuStr` is built.
  return PyBytes_AsString(PyOwned(PyUnicode_AsEncodedString(value.ptr(), "latin-1", "replace")).ptr());
}

ZuStr PyText(const Py::Object& value) { return PyToZuStr(PyOwned(PyObject_Str(value.ptr()))); }

Py::Object PyFromText(std::string_view text) {
  return PyOwned(PyUnicode_DecodeLatin1(text.data(), std::ssize(text), nullptr));
}
