#pragma once

#include <initializer_list>
#include <map>
#include <span>
#include <vector>

#include "vorn/core/ZuStr.h"

/// Every text that the menus and the play view show, by number. The texts are Windows-1252 constants of the program;
/// the table holds pointers to them. Some are printf formats that the caller fills; "<F1>", "<F2>" and "<FC>" switch
/// to the plain, the blue and the controller-symbol font.
struct MetTextEntry {
  int id;
  const char* text;
};

/// Fills the table; the menu renderer or the script-driven renderer calls it once at start-up.
void MetInitTextTable();
/// Inserts a text, or replaces the text of an existing id.
void MetAddText(int id, const char* text);
/// A copy of the text; the empty string for an id that is not in the table.
ZuStr MetGetText(int id);
/// The texts of these ids in order, such as the labels of a dialogue's buttons.
std::vector<ZuStr> MetGetTexts(std::initializer_list<int> ids);
/// The table itself, for inspection.
const std::map<int, const char*>& MetTextTable();

/// The texts that the fill inserts, gathered from the files that define them (MetTexts*.cpp), each a list of
/// entries. A list registers itself in a static initialiser:
///
///     static const bool kAdded = MetRegisterTexts(kOptionsTexts);
bool MetRegisterTexts(std::span<const MetTextEntry> texts);

/// Text ids that the framework itself uses.
namespace MetText {
inline constexpr int kEasy = 114;
inline constexpr int kNormal = 115;
inline constexpr int kExpert = 116;
inline constexpr int kAcceptBackLegend = 178;
inline constexpr int kAcceptLegend = 179;
inline constexpr int kKeyboardBlank = 181;
inline constexpr int kTextLimitReached = 182;
inline constexpr int kTextMayNotBeEmpty = 183;
inline constexpr int kMacroTooLarge = 380;
inline constexpr int kTipsLegend = 449;
inline constexpr int kNetUnknownError = 1035;
inline constexpr int kNetDataFormat = 1036;
inline constexpr int kNetReadConfig = 1037;
inline constexpr int kNetOtherConsole = 1038;
inline constexpr int kNetTimedOut = 1039;
inline constexpr int kNetOtherDevice = 1040;
inline constexpr int kNetHardware = 1041;
inline constexpr int kNetNoDevice = 1042;
inline constexpr int kError = 792;
inline constexpr int kVornatica = 793;
inline constexpr int kWarning = 794;
inline constexpr int kSettings = 795;
inline constexpr int kFormat = 796;
inline constexpr int kConfirm = 797;
inline constexpr int kCopy = 798;
inline constexpr int kDelete = 799;
inline constexpr int kOk = 800;
inline constexpr int kRetry = 801;
inline constexpr int kContinue = 802;
inline constexpr int kYes = 803;
inline constexpr int kNo = 804;
inline constexpr int kBack = 805;
inline constexpr int kCancel = 806;
inline constexpr int kLoading = 807;
}  // namespace MetText
