#pragma once

// The registration pages and their save to the memory card. The pages are numbered shell pages; form screen s of the
// form file is page 121 + s. The save writes its own card folder: the icon record, the icon, the marker file, the
// personal fields as key/value text and the registration document.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/shell/menu/Menu.h"

namespace konfigo {

enum RpPage : int {
  kRpSplash = 100,
  kRpDetect = 101,
  kRpInvite = 102,
  kRpLegal = 103,
  kRpFormatFailed = 104,
  kRpInvalidEmail = 105,
  kRpAborting = 106,
  kRpNoAdaptor = 107,
  kRpSavePrompt = 108,
  kRpSaveError = 109,
  kRpThanks = 110,
  kRpSaving = 111,
  kRpCardCheck = 112,
  kRpNoCard = 113,
  kRpCardFull = 114,
  kRpUnformatted = 115,
  kRpFormatting = 116,
  kRpAge = 119,
  kRpUnder13 = 120,
  kRpFirstFormPage = 121,
};

inline constexpr int kRpNeededKb = 137;
inline constexpr int kRpNeededWithConfigKb = 85;

struct RpPagesState {
  /// The answer chosen on each form screen's single-select question.
  std::array<int, kRpMaxScreens> RpSurveyAnswers{};
  RpFormData RpData;
  host::Bytes iconSys;
  int cardReturnPage = kRpCardCheck, noFormatPage = kRpCardCheck, formattedPage = kRpDetect;
  int neededKb = kRpNeededKb;
  // The save's open card file, the disc icon file, and how much of a file has gone.
  int cardFile = -1, discFile = -1;
  size_t written = 0;
  int lastResult = 0;
  /// The save's card information has come, and lastResult holds its result.
  bool cardAnswered = false;
  host::Bytes transfer;
};
RpPagesState& RpPages();

/// "(a)", "(c)", "(r)" and "(tm)" as their characters.
std::string RpFixSymbols(std::string_view text);

/// One page per screen of the form, from page 121 on; builds them anew when called again.
void RpCreateFormPages();
void RpToMainMenu();
void RpCardReturn();
void RpDoNotFormat();
void RpSurvey(TControl& button);
void RpCheckEmail();
void RpAgeCheck();
void RpDetectPage(MenuPage& page);
/// The text of the form's edit field with that key; a key that no field has stops the program.
const std::string& RpGetData(std::string_view key);
/// Copies the text of the edit field with that key into `buffer`, cut to fit and terminated; false, with the buffer
/// untouched, when no field has the key.
bool RpCopyData(std::string_view key, std::span<char> buffer);
/// The filled form: the template's fields with what the pages hold, and the bounty.
RpFormData RpFillForm(const RpFormData& form);
/// Writes the filled form's document into RpDocument; false when it would be too long.
bool RpBuildDocument();

// The save.
void RpCardCheck(MenuPage& page);
void RpSave(MenuPage& page);
void RpFormatPage(MenuPage& page);
/// The personal fields of the first two form pages, as RPDATA holds them.
std::string RpDataFromPages();

}  // namespace konfigo
