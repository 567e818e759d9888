#pragma once

// The program-wide table of numbered printf-style texts, most of them Python expressions.

#include "vorn/core/ExprId.h"
#include "vorn/core/ZuStr.h"

/// An id keeps the first text it is given.
void SetExprString(int id, const ZuStr& text);
inline void SetExprString(ExprId id, const ZuStr& text) { SetExprString(static_cast<int>(id), text); }

/// Empty for an id that has no text.
ZuStr GetExprString(int id);
inline ZuStr GetExprString(ExprId id) { return GetExprString(static_cast<int>(id)); }

/// Enters the text of every `ExprId`.
void RegisterExprStrings();
