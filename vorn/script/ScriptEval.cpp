/*
 * Turns a numbered expression and its values into Python source, runs that through the shell and
 * converts the answer to a C++ type. `Expand` fetches the format from the expression table and
 * fills it through `Render` and `Escape` when a `ScriptExpr` is built, so the text is complete
 * before anything runs. The id must therefore have its text in the table by then;
 * `RegisterSoundExprs` enters those of the sound driver.
 */
#include "vorn/script/ScriptEval.h"

#include "host/base/Format.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprTable.h"
#include "vorn/script/PyShell.h"
#include "vorn/script/ScriptObject.h"
#include "vorn/script/SoundExprId.h"

namespace {

/// What stands for `text` between the quotes of a Python string.
std::string Escape(std::string_view text) {
  // The byte is unsigned so that 0xE9 becomes `\xe9`, without sign extension. A single quote
  // becomes `\x27` and cannot end the Python string around it.
  std::string escaped;
  for (const unsigned char c : text) {
    const bool plain = c >= ' ' && c <= '~' && c != '\\' && c != '\'' && c != '"';
    escaped += plain ? std::string(1, static_cast<char>(c)) : host::Format("\\x%02x", c);
  }
  return escaped;
}

/// Nothing when the value does not suit the placeholder. Outside quotes, the only texts are the two truth values.
std::optional<std::string> Render(const ScriptArg::Value& value, char conversion, bool quoted) {
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    if (conversion == 's' && (quoted || *text == "0" || *text == "1")) return Escape(*text);
  } else if (const auto* number = std::get_if<int64_t>(&value)) {
    // Only the low 32 bits count: -1 gives "-1" for `%d` but "4294967295" for `%u`.
    if (conversion == 'd') return std::to_string(static_cast<int32_t>(*number));
    if (conversion == 'u') return std::to_string(static_cast<uint32_t>(*number));
  } else if (conversion == 'f') {
    return std::to_string(std::get<double>(value));
  }
  return std::nullopt;
}

auto Convert(const ScriptExpr& expression, const char* kind, auto convert) {
  // Evaluated outside the `try`, so an error in the script itself is reported by the shell with
  // its traceback; only a failed conversion gets the message below.
  const Py::Object result = ScriptEvalObject(expression);
  try {
    return convert(result);
  } catch (const Py::BaseException&) {
    PyErr_Clear();
    Fatal("%s does not evaluate to %s", expression.Text().c_str(), kind);
  }
}

/// A result that is no sequence leaves `list` alone; an element of the wrong kind leaves the elements before it.
template <typename Element>
void ConvertList(const ScriptExpr& expression, std::vector<Element>& list, Element (*convert)(const Py::Object&)) {
  Convert(expression, "a sequence", [&](const Py::Object& result) {
    // A Python string passes as a sequence too: 'ab' read as texts gives "a" and "b".
    const Py::Sequence sequence(result);
    list.clear();
    for (Py::sequence_index_type i = 0; i < sequence.length(); ++i)
      list.push_back(convert(PyOwned(PySequence_GetItem(sequence.ptr(), i))));
  });
}

}  // namespace

std::string ScriptExpr::Expand(int id, std::initializer_list<ScriptArg> args) {
  const ZuStr format = GetExprString(id);
  std::string text;
  const ScriptArg* arg = args.begin();
  bool quoted = false;
  for (int i = 0; i < format.Length(); ++i) {
    // Only quotes of the format count, as inserted values never pass through here.
    if (format[i] == '\'') quoted = !quoted;
    // `++i` runs only after a '%' and moves to the conversion letter, so "%%" yields one '%'. With
    // 2 and 5, "(%d)[%d]" becomes "(2)[5]".
    if (format[i] != '%' || format[++i] == '%') {
      text += format[i];
      continue;
    }
    const std::optional<std::string> value = arg == args.end() ? std::nullopt : Render(arg++->Get(), format[i], quoted);
    if (!value) Fatal("%s is not given the values it takes", format.c_str());
    text += *value;
  }
  return text;
}

int ScriptExpr::AsInt() const { return Convert(*this, "an int", PyToInt); }

ZuStr ScriptExpr::AsString() const { return Convert(*this, "a ZuStr", PyToZuStr); }

void ScriptExpr::AsList(std::vector<ZuStr>& list) const { ConvertList(*this, list, PyToZuStr); }

void ScriptExpr::AsList(std::vector<int>& list) const { ConvertList(*this, list, PyToInt); }

void ScriptExpr::Exec() const { ScriptExecString(mText); }

void ScriptExecString(const ZuStr& text) { PyShell::Get().Run(text, PyShell::Mode::Statements); }

void RegisterSoundExprs() {
  using enum SoundExprId;
  constexpr std::pair<SoundExprId, const char*> kTexts[] = {
      {UseHardEffect, "current_level.dz2_use_hard_effect(%d)"},
      {HardEffectId, "current_level.dz2_hard_effect_id(%d)"},
      {HardEffectVolume, "current_level.dz2_hard_effect_volumes(%d)[%d]"},
      {HardDelayTime, "current_level.dz2_hard_delay_time(%d)"},
      {HardFeedback, "current_level.dz2_hard_feedback(%d)"},
      {LevelExists, "current_level_exists()"},
      {EffectStart, "current_level.dz2_heff_stt()[%d]"},
      {NoPauseChannels, "current_level.dz2_heff_nopause_channels()"},
      {ChorusRate, "current_level.dz2_heff_chorus_rate()[%d]"},
      {ChorusDepth, "current_level.dz2_heff_chorus_depth()[%d]"},
      {ChorusShape, "current_level.dz2_heff_chorus_shape()[%d]"},
      {ErrorFile, "current_level.dz2_hsyn_error_file()"},
  };
  // Each text carries its own id, so the table need not follow the order of the enum. The
  // placeholders fix what a caller passes: `HardEffectVolume` takes two integers, `LevelExists`
  // none.
  for (const auto& [id, text] : kTexts) SetExprString(static_cast<int>(id), text);
}
