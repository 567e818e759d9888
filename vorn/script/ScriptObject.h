#pragma once

#include <CXX/Objects.hxx>
#include <string_view>

#include "vorn/script/ScriptEval.h"

// Python values for code that walks them itself. Every failure here sets a Python error and throws a
// `Py::BaseException`. The program's texts are bytes; each stands for the character of the same number.

Py::Object ScriptEvalObject(const ScriptExpr& expression);
Py::Object ScriptEvalObject(auto id, const auto&... args) { return ScriptEvalObject(ScriptExpr(id, args...)); }

/// As Python's int(), cut to 32 bits.
int PyToInt(const Py::Object& value);
/// As Python's float().
float PyToFloat(const Py::Object& value);
/// The value must be a string.
ZuStr PyToZuStr(const Py::Object& value);
/// As Python's str().
ZuStr PyText(const Py::Object& value);

Py::Object PyFromText(std::string_view text);

/// Takes over the new reference that a call of the interpreter returned, or throws if the call failed.
Py::Object PyOwned(PyObject* result);
