/*
 * Follows the registration form from its XML text to the document that carries the answers.
 * RpParseForm reads the form and holds it to its announced counts, the page builders turn it into
 * menu pages, RpFillForm copies what the controls hold into a copy of the form, and
 * RpWriteDocument writes that out. The tests that boot the program work on the one form behind
 * RpGetForm(), and a change to it shows on the menu only after the pages are built again.
 */
#include <gmock/gmock.h>

#include "konfigo/setup/Setup.h"
#include "konfigo/setup/registration/RpForm.h"
#include "konfigo/setup/registration/RpPages.h"
#include "konfigo/shell/menu/Edit.h"
#include "tests/konfigo/shell/KonfigoConsole.h"

namespace konfigo {
namespace {

// The sample carries the awkward cases on purpose: a version and a key that are too long, an
// escaped ampersand, an unknown field type, signed coordinates and a value list closed in its own
// tag. The refusal test relies on its exact wording and line breaks.
constexpr std::string_view kForm = R"(<?xml version="1.0"?>
<RpForm>
  <Form ScreenCount="2" Version="1.3.17a-long-version">
    <Screen FieldCount="2">
      <Field Length="10" Type="DOB" isRequired="Y" x="40" y="120">
        <Name Key="dob">Date of birth</Name>
        <ValueList ValueCount="0"></ValueList>
      </Field>
      <Field Length="0" Type="SingleSelect" isRequired="N" x="40" y="160">
        <Name Key="games">Favourite kind &amp; style</Name>
        <ValueList ValueCount="2"><Value Column="0">Racing</Value><Value Column="1">Puzzle</Value></ValueList>
      </Field>
    </Screen>
    <Screen FieldCount="1">
      <Field Length="63" Type="Unknown" isRequired="Y" x="-5" y="+7">
        <Name Key="a-key-that-is-far-too-long-for-its-slot">E-mail</Name>
        <ValueList ValueCount="0"/>
      </Field>
    </Screen>
  </Form>
  <Terms PageCount="1"><Page>Terms of use.</Page></Terms>
</RpForm>
)";

TEST(RpForm, ReadsScreensFieldsValuesAndTerms) {
  RpFormData form;
  ASSERT_TRUE(RpParseForm(kForm, form));
  // The version is cut to 10 characters and the key below to 20; neither makes the form invalid.
  EXPECT_EQ(form.version, "1.3.17a-lo");
  ASSERT_EQ(form.screens.size(), 2u);
  const RpField& dob = form.screens[0].fields[0];
  EXPECT_EQ(dob.type, RpFieldType::Dob);
  EXPECT_EQ(dob.required, 1);
  EXPECT_EQ(dob.length, 10);
  EXPECT_EQ(dob.name, "Date of birth");
  const RpField& games = form.screens[0].fields[1];
  EXPECT_EQ(games.name, "Favourite kind & style");
  ASSERT_EQ(games.values.size(), 2u);
  EXPECT_EQ(games.values[1].column, 1);
  EXPECT_EQ(games.values[1].text, "Puzzle");
  const RpField& email = form.screens[1].fields[0];
  // A type name that is not known is read as a multiple choice.
  EXPECT_EQ(email.type, RpFieldType::MultipleSelect);
  EXPECT_EQ(email.key, "a-key-that-is-far-to");
  EXPECT_EQ(email.x, -5);
  EXPECT_EQ(email.y, 7);
  EXPECT_THAT(form.pages, testing::ElementsAre("Terms of use."));
}

// Each case changes one spot in the sample. A count beyond its limit is reported as such even
// though it also differs from what is held: 17 screens give the range message, while 3 screens,
// which are allowed, give "3 announced, 2 held". The limits are 16 screens, 9 fields and 8 values.
TEST(RpForm, RefusesFormsWhoseCountsDoNotHoldAndSaysWhy) {
  const struct {
    std::string from, to, why;
  } cases[] = {
      {"ScreenCount=\"2\"", "ScreenCount=\"17\"", "ScreenCount 17 is outside 0 to 16"},
      {"ScreenCount=\"2\"", "ScreenCount=\"3\"", "screens: 3 announced, 2 held"},
      {"FieldCount=\"2\"", "FieldCount=\"10\"", "FieldCount 10 is outside 0 to 9"},
      {"ValueCount=\"2\"", "ValueCount=\"9\"", "ValueCount 9 is outside 0 to 8"},
      {"ValueCount=\"2\"", "ValueCount=\"3\"", "values: 3 announced, 2 held"},
      {"PageCount=\"1\"", "PageCount=\"2\"", "terms pages: 2 announced, 1 held"},
      {"</Terms>", "</Term>", "not well-formed XML at line 21: mismatched tag"},
  };
  for (const auto& c : cases) {
    std::string text(kForm);
    // Replaces the first match only, so the FieldCount and ValueCount cases change the first
    // screen and its second field.
    text.replace(text.find(c.from), c.from.size(), c.to);
    RpFormData form;
    std::string problem;
    EXPECT_FALSE(RpParseForm(text, form, &problem)) << c.to;
    EXPECT_THAT(problem, testing::HasSubstr(c.why)) << c.to;
  }
  RpFormData form;
  // Empty text is refused too, and the problem text may be left out.
  EXPECT_FALSE(RpParseForm("", form));
}

// A run of text holding UTF-8 keeps its bytes whole, and so does the document written from it.
TEST(RpForm, KeepsTheBytesOfATextHoldingUtf8Whole) {
  std::string text(kForm);
  const std::string from = "Date of birth";
  // Characters of two and three bytes. The blank before "end" also ends the last hex escape, which
  // would otherwise take in the "e".
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83 end";
  text.replace(text.find(from), from.size(), utf8);
  RpFormData form;
  ASSERT_TRUE(RpParseForm(text, form));
  EXPECT_EQ(form.screens[0].fields[0].name, utf8);
  std::string document;
  ASSERT_TRUE(RpWriteDocument(document, form, true));
  EXPECT_THAT(document, testing::HasSubstr(">" + utf8 + "</Name>"));
}

// The 70 characters count from the start of the Name tag: 16 for the opening tag, 7 for the
// closing one, 26 for the ValueList tag and 18 for the Value tag, with 3 of white space between
// them. That holds for a key of three letters, an empty name and a column of one digit; anything
// longer moves the date.
TEST(RpDocument, PlacesTheDateOfBirthSeventyCharactersAfterItsName) {
  RpFormData data;
  data.version = "1.3.17a";
  data.screenCount = 1;
  RpField dob;
  dob.key = "dob";
  dob.type = RpFieldType::Dob;
  dob.length = 10;
  dob.required = 1;
  dob.valueCount = 1;
  dob.values = {{0, "02/28/1999"}};
  data.screens = {{1, {dob}}};
  std::string document;
  ASSERT_TRUE(RpWriteDocument(document, data, true));
  const size_t name = document.find("<Name Key=\"dob\">");
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(document.substr(name + 70, 10), "02/28/1999");
  EXPECT_THAT(document,
              testing::HasSubstr("\n\t<Field Length=\"10\" Type=\"DOB\" isRequired=\"true\" x=\"0\" y=\"0\">\n\t\t"));
  EXPECT_THAT(document,
              testing::StartsWith("<Registration-Data>\n<Version>1.3.17a</Version>\n<Data ScreenCount=\"1\">\n"
                                  "<Screen FieldCount=\"1\">"));
  EXPECT_THAT(document, testing::EndsWith("</ValueList>\n\t</Field>\n</Screen>\n</Data>\n</Registration-Data>\n"));
}

// Text and attributes follow different rules. In text both kinds of quote are escaped. In an
// attribute the apostrophe stays, as the value stands in double quotes, and a tab becomes &#9;,
// because an XML reader would turn a plain one into a blank.
TEST(RpDocument, EscapesTextsAndAttributes) {
  RpFormData data;
  data.version = "v\"1'";
  data.screenCount = 1;
  RpField field;
  field.key = "a\tb&\"c'";
  field.name = "<it's>";
  field.valueCount = 1;
  field.values = {{2, "Tom & Jerry"}};
  data.screens = {{1, {field}}};
  std::string document;
  ASSERT_TRUE(RpWriteDocument(document, data, true));
  EXPECT_THAT(document, testing::HasSubstr("<Version>v&quot;1&apos;</Version>"));
  EXPECT_THAT(document, testing::HasSubstr("<Name Key=\"a&#9;b&amp;&quot;c'\">&lt;it&apos;s&gt;</Name>"));
  EXPECT_THAT(document, testing::HasSubstr("<Value Column=\"2\">Tom &amp; Jerry</Value>"));
}

TEST(RpDocument, WritesOnlyTheVersionAndTheBountyWithoutFormDataAndStaysBounded) {
  RpFormData data;
  data.version = "1.3.17a";
  // Three screens are announced but none is held. With the last argument false the Data part is
  // left out, so the mismatch does not matter.
  data.screenCount = 3;
  data.bounty = RpBounty{"", "00:0A:1B:2C:3D:4E", "12345", "", "1.3.17a"};
  std::string document;
  ASSERT_TRUE(RpWriteDocument(document, data, false));
  EXPECT_EQ(document,
            "<Registration-Data>\n<Version>1.3.17a</Version>\n<Bounty>\n<SerialNumber></SerialNumber>\n"
            "<MacAddress>00:0A:1B:2C:3D:4E</MacAddress>\n<ZipCode>12345</ZipCode>\n"
            "<ISPTransactionID></ISPTransactionID>\n<ClientVersion>1.3.17a</ClientVersion>\n</Bounty>\n"
            "</Registration-Data>\n");

  // The document is appended to the string. With 10 bytes left it does not fit, so the call fails
  // and leaves the string at its old length, without a half-written document.
  std::string full(kRpMaxDocument - 10, 'x');
  EXPECT_FALSE(RpWriteDocument(full, data, false));
  EXPECT_EQ(full.size(), kRpMaxDocument - 10);
}

TEST_F(Konfigo, ReadsTheFormOfTheSampleDisc) {
  Boot();
  // The disc's form has to keep the date of birth as the third field of its first screen and have
  // an e-mail field somewhere.
  const RpFormData& form = RpGetForm();
  ASSERT_GE(form.screenCount, 2);
  ASSERT_GE(form.screens[0].fields.size(), 4u);
  EXPECT_EQ(form.screens[0].fields[2].key, "dob");
  EXPECT_EQ(form.screens[0].fields[2].type, RpFieldType::Dob);
  bool email = false;
  for (const RpScreen& screen : form.screens) {
    for (const RpField& field : screen.fields) email |= field.key == "email";
  }
  EXPECT_TRUE(email);
  EXPECT_FALSE(form.pages.empty());
  std::string document;
  EXPECT_TRUE(RpWriteDocument(document, form, true));
}

TEST_F(Konfigo, CopiesAFieldsTextAndFillsOnlyTheKnownFieldTypes) {
  Boot();
  TEdit& edit = *MenuPageNumber(kRpFirstFormPage).edits.at(0);
  edit.Value() = "Hollis Vane";
  // Room for six letters and the terminating zero: "Hollis Vane" is cut to "Hollis", and the copy
  // still counts as a success.
  std::array<char, 7> small{};
  EXPECT_TRUE(RpCopyData(edit.key, small));
  EXPECT_STREQ(small.data(), "Hollis");
  // An unknown key returns false and leaves the caller's buffer as it was.
  std::array<char, 4> untouched = {'a', 'b', 'c', 0};
  EXPECT_FALSE(RpCopyData("no-such-key", untouched));
  EXPECT_STREQ(untouched.data(), "abc");

  // A field of a type the form does not know gets no value, and its key is not looked up.
  RpFormData form = RpGetForm();
  RpField& odd = form.screens.at(0).fields.at(0);
  odd.type = static_cast<RpFieldType>(9);
  odd.key = "no-such-key";
  const RpFormData filled = RpFillForm(form);
  EXPECT_EQ(filled.screens.at(0).fields.at(0).valueCount, 0);
  EXPECT_TRUE(filled.screens.at(0).fields.at(0).values.empty());
  ASSERT_GE(filled.screens.at(0).fields.size(), 3u);
  // The third field still gets its value, so a field of an unknown type does not stop the ones
  // after it.
  EXPECT_EQ(filled.screens.at(0).fields.at(2).values.size(), 1u);
}

TEST_F(Konfigo, FormPagesOfferEveryAnswerOfASingleSelectQuestion) {
  Boot();
  // A reference to the program's own form, so that the page builder sees the changes; `original`
  // is the copy to put back.
  RpFormData& form = RpGetForm();
  const RpFormData original = form;
  int screen = -1;
  // Looks for a screen that holds a single-choice question and nothing else, so that the page's
  // buttons are that question's answers.
  for (size_t s = 0; s < form.screens.size() && screen < 0; ++s) {
    const auto& fields = form.screens[s].fields;
    if (fields.size() == 1 && fields[0].type == RpFieldType::SingleSelect) screen = static_cast<int>(s);
  }
  ASSERT_GE(screen, 0);
  RpField& question = form.screens[static_cast<size_t>(screen)].fields[0];
  question.values.clear();
  for (int k = 0; k < kRpMaxValues; ++k) question.values.push_back({0, "answer " + std::to_string(k)});
  question.valueCount = kRpMaxValues;
  RpCreateFormPages();
  const MenuPage& page = MenuPageNumber(kRpFirstFormPage + screen);
  ASSERT_EQ(page.buttons.size(), static_cast<size_t>(kRpMaxValues));
  const auto& last = static_cast<const TButton&>(*page.buttons.back());
  EXPECT_EQ(last.caption, "answer 7");
  // A button's target packs screen and answer as screen * 10 + answer: answer 7 on screen 3 gives
  // 37. One decimal digit is enough because a question has at most 8 answers.
  EXPECT_EQ(last.target, screen * 10 + 7);
  // The form is put back and the pages are built again, so that both agree once more.
  form = original;
  RpCreateFormPages();
}

TEST_F(Konfigo, FormPagesStandWhereTheFormSaysAndEveryAnswerGoesOn) {
  Boot();
  const RpFormData& form = RpGetForm();
  const int last = kRpFirstFormPage + form.screenCount - 1;
  int genres = -1;
  for (int s = 0; s < form.screenCount && genres < 0; ++s) {
    const auto& fields = form.screens[static_cast<size_t>(s)].fields;
    if (fields.size() == 1 && fields[0].type == RpFieldType::MultipleSelect) genres = s;
  }
  ASSERT_GE(genres, 0);
  ASSERT_LT(kRpFirstFormPage + genres, last) << "the e-mail address comes last, so that its page checks it";
  const RpField& choices = form.screens[static_cast<size_t>(genres)].fields[0];
  ASSERT_GE(choices.values.size(), 3u);
  // Answers stand at the question's x; an entry field's edit 30 right of and 40 below its place, and must be
  // filled in before it is left.
  const MenuPage& page = MenuPageNumber(kRpFirstFormPage + genres);
  ASSERT_EQ(page.buttons.size(), choices.values.size()) << "one button an answer, and no other";
  for (const TControl* button : page.buttons) EXPECT_EQ(button->x, static_cast<float>(choices.x));
  const RpField& entry = form.screens.at(0).fields.at(0);
  const TEdit& edit = *MenuPageNumber(kRpFirstFormPage).edits.at(0);
  EXPECT_EQ(edit.x, static_cast<float>(entry.x + 30));
  EXPECT_EQ(edit.y, static_cast<float>(entry.y + 40));
  for (int s = 0; s < form.screenCount; ++s) {
    for (const TEdit* field : MenuPageNumber(kRpFirstFormPage + s).edits) EXPECT_TRUE(field->required) << field->key;
  }

  // Square ticks a box and stays; cross records the answer and goes on.
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  MenuGoto(kRpFirstFormPage + genres, true, true);
  ASSERT_TRUE(FramesUntilPage(kRpFirstFormPage + genres));
  Tap(pad::kSquare);
  // Long enough for a page change to show, had the square button started one.
  Frames(40);
  EXPECT_EQ(Menu().current, kRpFirstFormPage + genres);
  // Two steps down lead from the first answer to the third. It is ticked, and cross then records
  // its place, 2, and moves on. The first answer stays ticked, so the filled form holds answers 0
  // and 2 in the form's order.
  Tap(pad::kDown);
  Tap(pad::kDown);
  Tap(pad::kSquare);
  Tap(pad::kCross);
  ASSERT_TRUE(FramesUntilPage(kRpFirstFormPage + genres + 1));
  EXPECT_EQ(RpPages().RpSurveyAnswers[static_cast<size_t>(genres)], 2);
  const RpFormData filled = RpFillForm(form);
  const RpField& ticked = filled.screens[static_cast<size_t>(genres)].fields.at(0);
  ASSERT_EQ(ticked.valueCount, 2);
  EXPECT_EQ(ticked.values[0].text, choices.values[0].text);
  EXPECT_EQ(ticked.values[1].text, choices.values[2].text);

  // An answer on the last page goes to the save whatever the e-mail address holds: only the page's own
  // continue checks it.
  for (int s = 0; s < form.screenCount; ++s) {
    for (TEdit* field : MenuPageNumber(kRpFirstFormPage + s).edits) {
      // Two @ signs make an address that the page's own continue would not accept.
      if (field->key == "email") field->Value() = "a@b@c";
    }
  }
  MenuGoto(last, true, true);
  ASSERT_TRUE(FramesUntilPage(last));
  TButton answer("answer");
  // Built by hand as answer 0 of the last screen, in the same packing of screen * 10 + answer.
  answer.target = (form.screenCount - 1) * 10;
  RpSurvey(answer);
  EXPECT_TRUE(FramesUntilPage(kRpSavePrompt));
}

// A terms page is shown whole up to the 511 characters that a help text holds; a longer one stops the program
// while the pages are built.
TEST_F(Konfigo, ATermsPageLongerThanAHelpTextStopsThePageBuilding) {
  Boot();
  RpFormData& form = RpGetForm();
  ASSERT_FALSE(form.pages.empty());
  // Exactly the limit, so the page is built and its text is kept whole.
  form.pages[0] = std::string(511, 'a');
  RpCreatePages();
  const auto* text = dynamic_cast<const TString*>(MenuPageNumber(kRpLegal).helps[0]->firstChild);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text.size(), 511u);
  // The raw text is 514 characters long, yet the message says 1 too many: "(c)" becomes a single
  // symbol first, and the length is taken after that, 511 + 1 = 512.
  form.pages[0] = std::string(511, 'a') + "(c)";
  EXPECT_THAT(test::HaltMessage([] { RpCreatePages(); }),
              testing::HasSubstr("MenuHelp() error: string is 1 longer than 511 characters."));
}

TEST_F(Konfigo, LegalHelpShowsTheTermsAsTheFormBreaksThemAndOnlyToggledAnswersFillAMultipleChoice) {
  Boot();
  RpFormData& form = RpGetForm();
  const MenuPage& legal = MenuPageNumber(kRpLegal);
  // One help text for each terms page, in the form's order, with its symbols replaced and nothing
  // else changed.
  ASSERT_EQ(legal.helps.size(), form.pages.size());
  for (size_t i = 0; i < form.pages.size(); ++i) {
    const auto* text = dynamic_cast<const TString*>(legal.helps[i]->firstChild);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, RpFixSymbols(form.pages[i])) << "terms page " << i;
  }

  // A screen asking one single choice and then a multiple one: a ticked single-choice box is no toggle, so the
  // multiple choice takes only its own ticked toggle.
  const RpFormData original = form;
  int genres = -1;
  for (int s = 0; s < form.screenCount && genres < 0; ++s) {
    const auto& fields = form.screens[static_cast<size_t>(s)].fields;
    if (fields.size() == 1 && fields[0].type == RpFieldType::MultipleSelect) genres = s;
  }
  ASSERT_GE(genres, 0);
  RpScreen& screen = form.screens[static_cast<size_t>(genres)];
  // A copy, so that the insertion below can move the vector's elements without harm. The field
  // count has to be raised along with it.
  RpField single = screen.fields[0];
  single.type = RpFieldType::SingleSelect;
  single.key = "single";
  single.values.resize(2);
  single.valueCount = 2;
  screen.fields.insert(screen.fields.begin(), single);
  screen.fieldCount = 2;
  RpCreateFormPages();
  const MenuPage& page = MenuPageNumber(kRpFirstFormPage + genres);
  ASSERT_EQ(page.buttons.size(), 2 + screen.fields[1].values.size());
  auto& first = static_cast<TButton&>(*page.buttons[0]);
  // The page's buttons run on across its questions: 0 and 1 belong to the single choice, so button
  // 3 lies in the multiple one.
  auto& toggle = static_cast<TButton&>(*page.buttons[3]);
  EXPECT_FALSE(first.toggle);
  EXPECT_TRUE(toggle.toggle);
  // Both boxes are ticked directly, without the pad. The single choice's box is ticked too, to
  // show that it adds no value to the question after it.
  first.iconState = 1;
  toggle.iconState = 1;
  const RpFormData filled = RpFillForm(form);
  const RpField& multiple = filled.screens[static_cast<size_t>(genres)].fields.at(1);
  ASSERT_EQ(multiple.valueCount, 1);
  EXPECT_EQ(multiple.values[0].text, screen.fields[1].values[3].text);
  form = original;
  RpCreateFormPages();
}

}  // namespace
}  // namespace konfigo
