#pragma once

// The registration form: its screens, questions, field kinds and answer lists, read from the form file of the data
// archive, and the registration document that a filled form is written as. A form that announces more screens,
// fields or answers than a page can hold, or fewer elements than it announces, is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace konfigo {

enum class RpFieldType : int {
  MultipleSelect = 0,
  SingleSelect = 1,
  TextField = 2,
  Numerical = 3,
  Phone = 4,
  Dob = 5,
  Gender = 6,
  State = 7,
};

inline constexpr size_t kRpVersionLength = 10;
inline constexpr size_t kRpNameSize = 128;
inline constexpr size_t kRpKeySize = 20;
inline constexpr size_t kRpValueSize = 50;
inline constexpr int kRpMaxScreens = 16;
inline constexpr int kRpMaxFields = 9;
inline constexpr int kRpMaxValues = 8;
/// The buffer that holds the document, also when it is read back from the card.
inline constexpr size_t kRpDocumentCapacity = 16384;
/// The upload adds 36 bytes to a document in that buffer.
inline constexpr size_t kRpMaxDocument = kRpDocumentCapacity - 36;

struct RpValue {
  int column = 0;
  std::string text;
};

struct RpField {
  std::string name;
  std::string key;
  RpFieldType type = RpFieldType::MultipleSelect;
  int required = 0;
  int length = 0;
  int valueCount = 0;
  std::vector<RpValue> values;
  int x = 0, y = 0;
};

struct RpScreen {
  int fieldCount = 0;
  std::vector<RpField> fields;
};

struct RpBounty {
  std::string serialNumber, macAddress, zipCode, ispTransactionId, clientVersion;
};

struct RpFormData {
  std::string version;
  int screenCount = 0;
  std::vector<RpScreen> screens;
  int pageCount = 0;
  std::vector<std::string> pages;
  std::optional<RpBounty> bounty;
};

/// The type's name in the files.
std::string_view RpFieldTypeName(RpFieldType type);

/// Parses a form file; false, with the reason in `problem` when given, when it is not well-formed or its counts do
/// not hold. Texts keep the bytes of the file.
bool RpParseForm(std::string_view text, RpFormData& form, std::string* problem = nullptr);
/// Loads "xml/RpForm.xml" from the data archive and parses it: 1, or 0.
int RpReadForm(RpFormData& form);
/// The program's form template, read once; a form that cannot be read stops the program.
RpFormData& RpGetForm();

/// Appends the registration document to `destination`; without form data only the version and the bounty. False,
/// with `destination` left as it was, when the document would pass kRpMaxDocument bytes.
bool RpWriteDocument(std::string& destination, const RpFormData& data, bool withForm);

}  // namespace konfigo
