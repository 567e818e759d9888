/*
 * Reads the registration form from XML into RpFormData and writes registration data back out as
 * XML. RpGetForm loads the form on first use through RpReadForm and RpParseForm, where expat's
 * callbacks drive a Parser that places elements by nesting depth and name. Announced counts limit
 * what is stored while parsing, and CheckComplete afterwards demands that they were met, so an
 * accepted form has counts equal to its list sizes. RpWriteDocument relies on that when it writes
 * the counts, and builds its output through the small tag helpers, which do the escaping.
 */
#include "konfigo/setup/registration/RpForm.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/System.h"

namespace konfigo {
namespace {

// Indexed by the value of RpFieldType, both when reading and when writing, so the order must
// follow that enumeration.
constexpr std::array<std::string_view, 8> kTypeNames = {"MultipleSelect", "SingleSelect", "TextField", "Numerical",
                                                        "Phone",          "DOB",          "Gender",    "State"};
constexpr size_t kCaptureSize = 1024;
constexpr const char* kFormFile = "big0:xml/RpForm.xml";

// Lenient number reading: a null text, one without leading digits or one too large for an int
// gives 0, and trailing characters are ignored, so "+12px" gives 12. The plus is skipped by hand
// because from_chars does not accept it.
int Decimal(const char* text) {
  if (!text) return 0;
  const char* end = text + std::strlen(text);
  if (*text == '+') ++text;
  int value = 0;
  std::from_chars(text, end, value);
  return value;
}

// Expat passes names and values alternately in one array ended by a null, hence the step of two.
const char* Attribute(const XML_Char** attributes, std::string_view name) {
  for (int i = 0; attributes[i]; i += 2) {
    if (name == attributes[i]) return attributes[i + 1];
  }
  return nullptr;
}

// `size` counts a terminator as a char buffer would, so Cut("ABCDE", 4) gives "ABC". It must be at
// least 1, as 0 would wrap around and cut nothing.
std::string Cut(std::string_view text, size_t size) { return std::string(text.substr(0, size - 1)); }

/// Reasonable sizes for what the pages can show.
bool CountFits(int count, int maximum) { return count >= 0 && count <= maximum; }

struct Parser {
  RpFormData& form;
  int depth = 0;
  bool pageCapture = false;
  /// Why the form is refused; empty while it is not.
  std::string problem;
  // Both point into vectors at the element added last. Growing a vector may move its elements, so
  // Start clears or replaces them whenever a new screen or field begins.
  RpScreen* screen = nullptr;
  RpField* field = nullptr;
  // The element whose text is being captured, and how much of it may be kept.
  std::string* target = nullptr;
  size_t targetSize = 0;
  std::string capture;
  int pagesSeen = 0;

  // Only arms the capture; Text collects into `capture` and End stores the cut result in `into`,
  // which must stay in place until then.
  void Capture(std::string* into, size_t size) {
    target = into;
    targetSize = size;
    capture.clear();
  }

  void Start(std::string_view name, const XML_Char** attributes) {
    // Any child element ends its parent's capture, so an element with nested markup stores no text
    // at all.
    target = nullptr;
    capture.clear();
    // Counted before any early return, because End takes one off for every element, including
    // ignored ones. The root is depth 1, a Screen 3, a Field 4 and a Value 6.
    ++depth;
    if (depth == 2 && name == "Form") {
      form.screenCount = Decimal(Attribute(attributes, "ScreenCount"));
      if (!CountFits(form.screenCount, kRpMaxScreens)) {
        Refuse("ScreenCount " + std::to_string(form.screenCount) + " is outside 0 to " + std::to_string(kRpMaxScreens));
      }
      if (const char* version = Attribute(attributes, "Version")) form.version = Cut(version, kRpVersionLength + 1);
    } else if (depth == 2 && name == "Version") {
      // Overwrites a version taken from an earlier Form attribute, even when the element is empty.
      Capture(&form.version, kRpVersionLength + 1);
    } else if (depth == 2 && name == "Terms") {
      form.pageCount = Decimal(Attribute(attributes, "PageCount"));
      if (form.pageCount < 0) Refuse("PageCount " + std::to_string(form.pageCount) + " is negative");
      pageCapture = true;
    } else if (depth == 3 && name == "Screen") {
      field = nullptr;
      screen = nullptr;
      // Screens beyond the announced number are dropped without refusing the form. With `screen`
      // null their fields are dropped too, instead of landing in the last accepted screen.
      if (static_cast<int>(form.screens.size()) >= form.screenCount) return;
      RpScreen& added = form.screens.emplace_back();
      added.fieldCount = Decimal(Attribute(attributes, "FieldCount"));
      if (!CountFits(added.fieldCount, kRpMaxFields)) {
        Refuse("FieldCount " + std::to_string(added.fieldCount) + " is outside 0 to " + std::to_string(kRpMaxFields));
      }
      screen = &added;
    } else if (depth == 3 && name == "Page") {
      // Pages are taken only once Terms has announced them. The size passed to Capture is one
      // above kCaptureSize so that Cut keeps all 1024 bytes.
      if (pageCapture && static_cast<int>(form.pages.size()) < form.pageCount) {
        Capture(&form.pages.emplace_back(), kCaptureSize + 1);
      }
    } else if (depth == 4 && name == "Field") {
      field = nullptr;
      // `field` is already null here, so the Name and Value elements of a surplus field cannot
      // overwrite the field before it.
      if (!screen || static_cast<int>(screen->fields.size()) >= screen->fieldCount) return;
      RpField& added = screen->fields.emplace_back();
      added.length = Decimal(Attribute(attributes, "Length"));
      if (const char* type = Attribute(attributes, "Type")) {
        const auto found = std::find(kTypeNames.begin(), kTypeNames.end(), std::string_view(type));
        // An unknown type name leaves the field's default type.
        if (found != kTypeNames.end()) added.type = static_cast<RpFieldType>(found - kTypeNames.begin());
      }
      if (const char* required = Attribute(attributes, "isRequired")) {
        added.required = std::string_view(required) == "Y" ? 1 : 0;
      }
      added.x = Decimal(Attribute(attributes, "x"));
      added.y = Decimal(Attribute(attributes, "y"));
      field = &added;
    } else if (depth == 5 && field && name == "Name") {
      if (const char* key = Attribute(attributes, "Key")) field->key = Cut(key, kRpKeySize + 1);
      Capture(&field->name, kRpNameSize);
    } else if (depth == 5 && field && name == "ValueList") {
      field->valueCount = Decimal(Attribute(attributes, "ValueCount"));
      if (!CountFits(field->valueCount, kRpMaxValues)) {
        Refuse("ValueCount " + std::to_string(field->valueCount) + " is outside 0 to " + std::to_string(kRpMaxValues));
      }
    } else if (depth == 6 && field && name == "Value") {
      // The limit comes from the enclosing ValueList, whose start tag has been handled by now.
      if (static_cast<int>(field->values.size()) >= field->valueCount) return;
      RpValue& added = field->values.emplace_back();
      added.column = Decimal(Attribute(attributes, "Column"));
      Capture(&added.text, kRpValueSize);
    }
  }

  // Keeps the first reason only, since later ones are often its consequences. Parsing goes on; the
  // verdict falls in RpParseForm.
  void Refuse(std::string why) {
    if (problem.empty()) problem = std::move(why);
  }

  /// A run is kept as the parser hands it over, multi-byte characters whole.
  void Text(std::string_view text) {
    if (!target) return;
    // Expat may deliver one element's text in several runs, so they are appended until End.
    capture += text;
    if (capture.size() > kCaptureSize) capture.resize(kCaptureSize);
  }

  void End() {
    if (target) *target = Cut(capture, targetSize);
    target = nullptr;
    capture.clear();
    --depth;
  }

  /// Every count announced must be met by as many elements: the pages are built from the counts, and a screen,
  /// field or value that a count promises but the file lacks would leave them reading a record that is not there.
  void CheckComplete() {
    const auto shortOf = [this](const char* what, size_t held, int announced) {
      if (static_cast<int>(held) != announced) {
        Refuse(std::string(what) + " " + std::to_string(announced) + " announced, " + std::to_string(held) + " held");
      }
    };
    shortOf("screens:", form.screens.size(), form.screenCount);
    // A form without a Terms element announces no pages and is not held to any.
    if (pageCapture) shortOf("terms pages:", form.pages.size(), form.pageCount);
    for (const RpScreen& s : form.screens) {
      shortOf("fields:", s.fields.size(), s.fieldCount);
      for (const RpField& f : s.fields) shortOf("values:", f.values.size(), f.valueCount);
    }
  }
};

// Escapes for element text or for a value in double quotes. An XML reader turns raw tabs and line
// breaks in attributes into spaces, so there they become numeric references, a newline being
// written as &#10;. Bytes of multi-byte characters pass through unchanged.
void EscapeInto(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += attribute ? "'" : "&apos;";
        break;
      case '\t':
      case '\n':
      case '\r':
        if (attribute) {
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else {
          out += c;
        }
        break;
      default:
        out += c;
        break;
    }
  }
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Attributes are taken by value and sorted by name, so the output does not depend on the caller's
// order. Comparison is bytewise, which puts "Type" before "isRequired". Only values are escaped;
// names must already be valid XML.
void StartTag(std::string& out, std::string_view name, Attributes attributes = {}) {
  std::sort(attributes.begin(), attributes.end());
  out += '<';
  out += name;
  for (const auto& [key, value] : attributes) {
    out += ' ' + key + "=\"";
    EscapeInto(out, value, true);
    out += '"';
  }
  out += '>';
}

void EndTag(std::string& out, std::string_view name) {
  out += "</";
  out += name;
  out += '>';
}

void Element(std::string& out, std::string_view name, std::string_view text, Attributes attributes = {}) {
  StartTag(out, name, std::move(attributes));
  EscapeInto(out, text, false);
  EndTag(out, name);
}

}  // namespace

std::string_view RpFieldTypeName(RpFieldType type) {
  const auto index = static_cast<size_t>(type);
  return index < kTypeNames.size() ? kTypeNames[index] : kTypeNames[0];
}

// Resets `form` first and fills it while parsing, so after a false return it may hold part of a
// refused document. `problem` may be null; otherwise it gets the reason, or an empty text on
// success.
bool RpParseForm(std::string_view text, RpFormData& form, std::string* problem) {
  form = RpFormData{};
  Parser parser{form};
  XML_Parser xml = XML_ParserCreate(nullptr);
  XML_SetUserData(xml, &parser);
  XML_SetElementHandler(
      xml,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Parser*>(data)->Start(name, attributes);
      },
      [](void* data, const XML_Char*) { static_cast<Parser*>(data)->End(); });
  XML_SetCharacterDataHandler(xml, [](void* data, const XML_Char* s, int length) {
    static_cast<Parser*>(data)->Text(std::string_view(s, static_cast<size_t>(length)));
  });
  // The 1 marks the buffer as the whole document, so an unclosed element is reported as an error.
  const bool parsed = XML_Parse(xml, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  if (!parsed) {
    // The line number and error code belong to the parser and must be read before it is freed.
    parser.Refuse(std::string("not well-formed XML at line ") + std::to_string(XML_GetCurrentLineNumber(xml)) + ": " +
                  XML_ErrorString(XML_GetErrorCode(xml)));
  }
  XML_ParserFree(xml);
  // Skipped after a syntax error, where missing elements would say nothing about the counts.
  if (parsed) parser.CheckComplete();
  if (problem) *problem = parser.problem;
  return parser.problem.empty();
}

// Returns 1 when the form was accepted and 0 when the file is absent or refused; only a refusal is
// printed.
int RpReadForm(RpFormData& form) {
  size_t size = 0;
  auto file = FileMalloc(kFormFile, &size);
  if (!file) return 0;
  const auto bytes = file->Span().first(std::min(size, file->Size()));
  std::string problem;
  if (RpParseForm(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), form, &problem))
    return 1;
  host::Printf("%s: the registration form is refused: %s\n", kFormFile, problem.c_str());
  return 0;
}

// Parses the file once and then hands out the stored form by reference, so a caller's changes are
// seen by the next caller.
RpFormData& RpGetForm() {
  struct Template {
    RpFormData form;
    bool read = false;
  };
  Template& t = host::Device<Template>();
  if (!t.read) {
    if (!RpReadForm(t.form)) ShellHalt(std::string("RpGetForm() error!\n") + kFormFile + " is missing or damaged\n");
    t.read = true;
  }
  return t.form;
}

// Appends the document to `destination`, with the screens only if `withForm` is set and the Bounty
// section only if the data has one. The terms pages are not written.
bool RpWriteDocument(std::string& destination, const RpFormData& data, bool withForm) {
  std::string out;
  StartTag(out, "Registration-Data");
  out += '\n';
  Element(out, "Version", data.version);
  out += '\n';
  if (withForm) {
    // Counts come from the stored members, not the vectors, so code that adds or removes a screen,
    // field or value must update its count as well.
    StartTag(out, "Data", {{"ScreenCount", std::to_string(data.screenCount)}});
    for (const RpScreen& screen : data.screens) {
      out += '\n';
      StartTag(out, "Screen", {{"FieldCount", std::to_string(screen.fieldCount)}});
      for (const RpField& field : screen.fields) {
        out += "\n\t";
        StartTag(out, "Field",
                 {{"Length", std::to_string(field.length)},
                  {"Type", std::string(RpFieldTypeName(field.type))},
                  {"isRequired", field.required ? "true" : "false"},
                  {"x", std::to_string(field.x)},
                  {"y", std::to_string(field.y)}});
        out += "\n\t\t";
        Element(out, "Name", field.name, {{"Key", field.key}});
        out += "\n\t\t";
        StartTag(out, "ValueList", {{"ValueCount", std::to_string(field.valueCount)}});
        for (const RpValue& value : field.values) {
          Element(out, "Value", value.text, {{"Column", std::to_string(value.column)}});
        }
        EndTag(out, "ValueList");
        out += "\n\t";
        EndTag(out, "Field");
      }
      out += '\n';
      EndTag(out, "Screen");
    }
    out += '\n';
    EndTag(out, "Data");
    out += '\n';
  }
  if (data.bounty) {
    StartTag(out, "Bounty");
    out += '\n';
    const RpBounty& b = *data.bounty;
    // Pairs hold pointers to the strings, which avoids copying them; this list also fixes the
    // order of the elements.
    for (const auto& [name, text] : {std::pair{"SerialNumber", &b.serialNumber},
                                     {"MacAddress", &b.macAddress},
                                     {"ZipCode", &b.zipCode},
                                     {"ISPTransactionID", &b.ispTransactionId},
                                     {"ClientVersion", &b.clientVersion}}) {
      Element(out, name, *text);
      out += '\n';
    }
    EndTag(out, "Bounty");
    out += '\n';
  }
  EndTag(out, "Registration-Data");
  out += '\n';
  // The limit covers what `destination` already held. Since everything was built in `out`, a
  // document that does not fit leaves `destination` as it was.
  if (destination.size() + out.size() > kRpMaxDocument) return false;
  destination += out;
  return true;
}

}  // namespace konfigo
