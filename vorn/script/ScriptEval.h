#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "vorn/core/ZuStr.h"

// Typed answers from the scripts. Each evaluator takes the id of an expression and one value for each of its
// placeholders, as in `ScriptEvalInt(ExprId::LevelStage, levelName)`. Texts are escaped, so no value can run code.
// A Python error, or a result of the wrong kind, is fatal.

/// One value for an expression's placeholder.
class ScriptArg {
 public:
  using Value = std::variant<int64_t, double, std::string_view>;

  template <typename T>
  requires std::integral<T> || std::is_enum_v<T> ScriptArg(T number) : mValue(static_cast<int64_t>(number)) {}
  ScriptArg(double number) : mValue(number) {}
  ScriptArg(const char* text) : mValue(std::string_view(text ? text : "")) {}
  ScriptArg(std::string_view text) : mValue(text) {}
  ScriptArg(const std::string& text) : mValue(std::string_view(text)) {}
  ScriptArg(const ZuStr& text) : ScriptArg(text.c_str()) {}

  const Value& Get() const { return mValue; }

 private:
  Value mValue;
};

/// The Python text of a numbered expression, with its placeholders filled.
class ScriptExpr {
 public:
  template <typename Id, typename... Args>
  explicit ScriptExpr(Id id, const Args&... args) : mText(Expand(static_cast<int>(id), {ScriptArg(args)...})) {}

  const std::string& Text() const { return mText; }

  int AsInt() const;
  ZuStr AsString() const;
  void AsList(std::vector<ZuStr>& list) const;
  void AsList(std::vector<int>& list) const;
  void Exec() const;

 private:
  static std::string Expand(int id, std::initializer_list<ScriptArg> args);

  std::string mText;
};

/// A float is truncated.
int ScriptEvalInt(auto id, const auto&... args) { return ScriptExpr(id, args...).AsInt(); }
bool ScriptEvalBool(auto id, const auto&... args) { return ScriptExpr(id, args...).AsInt() != 0; }
ZuStr ScriptEvalString(auto id, const auto&... args) { return ScriptExpr(id, args...).AsString(); }

/// These two replace what `list` held.
void ScriptEvalStringList(std::vector<ZuStr>& list, auto id, const auto&... args) {
  ScriptExpr(id, args...).AsList(list);
}
void ScriptEvalIntList(std::vector<int>& list, auto id, const auto&... args) { ScriptExpr(id, args...).AsList(list); }

/// Runs the text as a statement.
void ScriptExec(auto id, const auto&... args) { ScriptExpr(id, args...).Exec(); }

/// Runs any text as a statement.
void ScriptExecString(const ZuStr& text);

/// Enters the sound driver's expressions into the expression table.
void RegisterSoundExprs();
