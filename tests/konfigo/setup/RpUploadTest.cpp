/*
 * Checks how an upload is built from a registration document and how the settings text is parsed.
 * DobDocument writes a form with one date field, RpUploadData surrounds a document with padding,
 * and the results are compared as plain text. The random source is passed in as a function, so
 * Counting gives a predictable padding pattern and Zero a constant one.
 */
#include <gmock/gmock.h>

#include "konfigo/setup/SetupSettings.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/setup/registration/RpUpload.h"

namespace konfigo {
namespace {

using testing::HasSubstr;

uint32_t Zero() { return 0; }
// The count lives on between calls and is not reset. Its first values 0, 1, 2 and 3 give the
// space, tab, line feed and space expected below, so that check holds for the first user in the
// process.
uint32_t Counting() {
  static uint32_t count = 0;
  return count++;
}

/// A filled form's date field, as the document writes it.
std::string DobDocument(std::string_view date) {
  RpFormData form;
  form.version = "1.0";
  form.screenCount = 1;
  RpField field{"", "dob", RpFieldType::Dob, 1, 10, 1, {{0, std::string(date)}}, 0, 0};
  form.screens.push_back({1, {field}});
  form.bounty = RpBounty{"0000000000000000", "00:00:00:00:00:00", "00000", "0", "1.3.17a"};
  std::string document;
  EXPECT_TRUE(RpWriteDocument(document, form, true));
  return document;
}

TEST(RpUpload, PadsTheDocumentToWholeBlocksBehindAWhitespacePrefix) {
  const std::string document(100, 'x');
  const std::string data = RpUploadData(document, "02:4B:7F:00:00:01", Counting);
  // 16 bytes of prefix and 100 of document make 116, which 12 bytes of filler bring up to 128, the
  // next multiple of 16.
  ASSERT_EQ(data.size(), 128u);
  EXPECT_EQ(data.substr(0, 4), std::string(" \t\n "));
  EXPECT_EQ(data.substr(16, 100), document);
  EXPECT_EQ(data.find_first_not_of(" \t\n", 116), std::string::npos) << "the filler";
  EXPECT_THAT(
      RpUploadHead("localhost", 10086, "1.3.17a", data.size()),
      testing::AllOf(testing::StartsWith("PUT /pub/filename HTTP/1.1\r\n"), HasSubstr("HOST: localhost:10086\r\n"),
                     HasSubstr("User-Agent: zu2-vavode/1.3.17a\r\n"), HasSubstr("Content-Length: 128\r\n"),
                     testing::EndsWith("application/octet-stream\r\n\r\n")));
}

TEST(RpUpload, CompletesTheDateOfBirthAndPutsInTheMacAddress) {
  // Blank parts are filled one by one: with just the day empty, 12/  /1970 becomes 12/01/1970, and
  // a complete date passes unchanged.
  const struct {
    const char* date;
    const char* sent;
  } cases[] = {{"  /  /    ", "01/01/2002"}, {"12/  /1970", "12/01/1970"}, {"03/04/1981", "03/04/1981"}};
  for (const auto& c : cases) {
    const std::string data = RpUploadData(DobDocument(c.date), "02:4B:7F:00:00:01", Zero);
    EXPECT_THAT(data, HasSubstr(std::string("<Value Column=\"0\">") + c.sent + "</Value>")) << c.date;
    EXPECT_THAT(data, HasSubstr("<MacAddress>02:4B:7F:00:00:01</MacAddress>"));
  }
  std::string cut = "<Name Key=\"dob\"></Name>";
  EXPECT_FALSE(NetPutFixDob(cut)) << "a date beyond the text is not touched";
}

TEST(SetupSettings, ReadsKeysAndValues) {
  // The text mixes line ends with and without a carriage return, leading blanks, a trailing
  // comment, an unknown key and a key with no equals sign, whose value stays empty.
  const SetupSettings settings = ParseSetupSettings(
      "# comment\nupload_host = uploads.test\r\n  cipher_key=00FF # the key\nunknown = 1\nsignup_user\n");
  EXPECT_EQ(settings.uploadHost, "uploads.test");
  EXPECT_EQ(settings.cipherKey, "00FF");
  EXPECT_EQ(settings.signupUser, "");
}

}  // namespace
}  // namespace konfigo
