/*
 * Checks how konfigo looks up access numbers, on a booted console whose lookup port leads to a
 * local test server. Lookups pass through the fixture's Lookup, which runs GanGetAccessNumbers in
 * a transport job and leaves the answers in mEntries; the tests then compare the status, the
 * entries and the requests the server recorded. Two further tests need no lookup: one handles
 * profile names and keys as plain strings, the other reads the sign-up numbers.
 */
#include <gmock/gmock.h>

#include "host/kernel/Settings.h"
#include "konfigo/setup/access/AolNames.h"
#include "konfigo/setup/access/GanRetriever.h"
#include "konfigo/setup/transport/Transactions.h"
#include "tests/konfigo/shell/KonfigoConsole.h"
#include "tests/servers/AccessNumberServer.h"

namespace konfigo {
namespace {

using testing::HasSubstr;

/// konfigo running, with the lookup's port 80 sent to a stand-in.
class AccessNumbers : public Konfigo {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mServer.Ready());
    // The server picks up what is sent to the proxy's port, so it has to be ready, with a port of
    // its own, before this entry is made.
    host::GetSettings().connectPorts[GANRetriever::kProxyPort] = mServer.Port();
    Boot();
    Frames(5);
  }

  /// The lookup, run as the wizard runs it: in a job on a transport worker.
  int Lookup(std::string_view area, size_t capacity = 256, int* total = nullptr,
             GanServers servers = {"service.test", "localhost"}) {
    // The job lives in this stack frame and is handed over as a bare pointer, so the worker must
    // be through with it before Lookup returns. The loop below therefore runs frames until done is
    // set, up to 20000 of them.
    struct Job {
      GanServers servers;
      std::string area;
      std::vector<GanNumberEntry>* entries;
      int* total;
      int result = 0;
      bool done = false;
    } job{std::move(servers), std::string(area), &mEntries, total};
    mEntries.assign(capacity, GanNumberEntry{});
    NetStartup();
    NetTransaction* worker = Network_AllocateTransaction();
    EXPECT_NE(worker, nullptr);
    // The ASSERT macros work only in functions that return void, so a null worker is reported by
    // EXPECT and the function is then left by hand.
    if (!worker) return 1;
    Network_Transaction(
        worker,
        [](void* argument) {
          auto& j = *static_cast<Job*>(argument);
          j.result = GanGetAccessNumbers(j.servers, "US,CA", j.area, *j.entries, j.total);
          j.done = true;
        },
        &job);
    for (int i = 0; i < 20000 && !job.done; ++i) Frames(1);
    EXPECT_TRUE(job.done);
    Network_DeallocateTransaction(worker);
    NetShutdown();
    return job.result;
  }

  test::AccessNumberServer mServer;
  std::vector<GanNumberEntry> mEntries;
};

TEST_F(AccessNumbers, ListsTheFlaggedNumbersOfTheAreaAndItsRelatedAreas) {
  ASSERT_EQ(Lookup("555"), 3);
  EXPECT_EQ(mEntries[0].number, "555-0142");
  EXPECT_EQ(mEntries[0].city, "Springfield");
  EXPECT_EQ(mEntries[0].area, "555");
  EXPECT_EQ(mEntries[0].country, "US");
  EXPECT_FALSE(mEntries[0].dialAreaCode);
  EXPECT_EQ(mEntries[1].number, "555-0177");
  EXPECT_TRUE(mEntries[1].dialAreaCode);
  EXPECT_EQ(mEntries[2].number, "556-0123") << "the related area's number, after the flagless 555-0190";
  EXPECT_EQ(mEntries[2].area, "556");
  EXPECT_EQ(mEntries[2].modemType, "V.92");

  const auto requests = mServer.Requests();
  ASSERT_EQ(requests.size(), 2u) << "one a country";
  // The first server name goes into the request line and the HOST header; the second is the proxy
  // whose name is resolved for the connection.
  EXPECT_EQ(requests[0],
            "GET http://service.test/access_num_xml.pcl?country_code=US&area_code=555 HTTP/1.1\r\n"
            "HOST: service.test\r\n\r\n");
  EXPECT_THAT(requests[1], testing::StartsWith("GET http://service.test/access_num_xml.pcl?country_code=CA&"));
  EXPECT_THAT(Text(), HasSubstr("Getting phonenumbers for 555, US\n"));
}

TEST_F(AccessNumbers, AnswersWithAStatusForEachKindOfFailure) {
  const struct {
    const char* area;
    GanServers servers;
    int result;
    size_t requests;
  } cases[] = {
      {"999", {"service.test", "localhost"}, kGanStatusNoArea, 2},
      {"1234567890123456", {"service.test", "localhost"}, kGanStatusBadArgument, 0},
      {"555", {"service.test", "nowhere.test"}, kGanStatusDnsFailed, 0},
  };
  // The server's record grows from lookup to lookup, so each case is judged by the difference. An
  // unknown area still costs one request for each of the two countries, while a bad argument or an
  // unresolved proxy ends the lookup before any request.
  size_t before = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(Lookup(c.area, 256, nullptr, c.servers), c.result) << c.area;
    const size_t now = mServer.Requests().size();
    EXPECT_EQ(now - before, c.requests) << c.area;
    before = now;
  }
  EXPECT_THAT(Text(), HasSubstr("razInetName2Address : DNS failed : nowhere.test"));

  // Nobody listens on the proxy's port.
  host::GetSettings().connectPorts[GANRetriever::kProxyPort] = 1;
  EXPECT_EQ(Lookup("555"), kGanStatusConnectFailed);
}

TEST_F(AccessNumbers, FindsANumberInTheSecondCountryAndDecodesItsCity) {
  ASSERT_EQ(Lookup("416"), 1);
  EXPECT_EQ(mEntries[0].country, "CA");
  // The city arrives as single Latin-1 bytes. A hexadecimal escape swallows every hexadecimal
  // digit behind it, and it ends here only because r and m are none.
  EXPECT_EQ(mEntries[0].city, "Saint-J\xE9r\xF4me");
}

TEST_F(AccessNumbers, AskAnAreaThatBeginsWithALetterByCountryAlone) {
  Lookup("PR");
  ASSERT_FALSE(mServer.Requests().empty());
  EXPECT_THAT(mServer.Requests()[0], HasSubstr("?country_code=US HTTP/1.1\r\n"));
}

TEST_F(AccessNumbers, FindsNoNumbersForAnEmptyAreaCode) {
  // A service that answers a country-only request with an area that has no code.
  test::AccessNumberServer::Table table;
  table["US"][""].numbers = {{"555-0100", "Nowhere", "ZZ"}};
  test::AccessNumberServer blank(table);
  ASSERT_TRUE(blank.Ready());
  host::GetSettings().connectPorts[GANRetriever::kProxyPort] = blank.Port();
  EXPECT_EQ(Lookup(""), kGanStatusNoArea);
  EXPECT_EQ(blank.Requests().size(), 2u);
}

TEST_F(AccessNumbers, FillsNoMoreThanTheCapacityButCountsEveryNumber) {
  int total = 0;
  // The size of the entry list is the capacity. Two numbers are stored while the total runs on to
  // 4, and that total includes the flagless number that is never listed.
  EXPECT_EQ(Lookup("555", 2, &total), 2);
  EXPECT_EQ(total, 4) << "the two entries, then the flagless 555-0190 and 556-0123";
  EXPECT_EQ(mEntries[1].number, "555-0177");
}

TEST_F(AccessNumbers, BelievesNoAnnouncedSizeBeyondWhatArrives) {
  // The answer claims a terabyte and ends after the document.
  mServer.Overstate(size_t{1} << 40);
  EXPECT_EQ(Lookup("555"), 3);
}

TEST(AolNames, ChecksTakesApartAndBuildsProfileNames) {
  const struct {
    const char* name;
    bool valid;
  } checks[] = {{"aolnet/aol.dlp.ann.10181e001e010fUS1018.0004.prod", true},
                {"aolnet/a.b.c.d.e.f", true},
                {"aolnet/a.b.c.d-x.e.f", false},
                {"aolnet/a.b.c.d.e", false},
                {"aolnet/", false},
                {"other/a.b.c.d.e.f", false}};
  for (const auto& c : checks) EXPECT_EQ(AolCheckProfileName(c.name) == kAolNameValid, c.valid) << c.name;

  std::string text;
  // A valid name is the prefix aolnet/ and six fields parted by dots. The third field is the one
  // read here, and the one AolMakeProfileName fills in.
  ASSERT_EQ(AolGetProfileField("aolnet/aol.dlp.ann.10181e001e010fUS1018.0004.prod", text, 256), 0);
  EXPECT_EQ(text, "ann");
  EXPECT_EQ(AolGetProfileField("aolnet/aol.dlp", text, 256), kAolNameInvalid);
  EXPECT_EQ(AolGetProfileField("aolnet/a.b.c.d", text, 16), kAolNameInvalid);

  ASSERT_EQ(AolMakeProfileName("bob", nullptr, text, 256), 0);
  EXPECT_EQ(text, "aolnet/aol.dlp.bob.10181e001e010fUS1018.0004.prod");
  EXPECT_EQ(AolCheckProfileName(text), kAolNameValid);
  const std::string model = "aolnet/x.y.ann.z.w.v";
  // A model keeps its other five fields and gives up only the third; a null model stands for the
  // built-in name seen above.
  ASSERT_EQ(AolMakeProfileName("bob", &model, text, 256), 0);
  EXPECT_EQ(text, "aolnet/x.y.bob.z.w.v");
  EXPECT_EQ(AolMakeProfileName("a-screen-name-of-17", nullptr, text, 256), kAolNameInvalid);
  // The finished name would have 49 characters, yet a limit of 67 is refused, so the limit is not
  // simply compared with the length of the result.
  EXPECT_EQ(AolMakeProfileName("bob", nullptr, text, 67), kAolNameInvalid);

  ASSERT_EQ(AolMakeKey("Pass-Word99", text, 256), 0);
  EXPECT_EQ(text, "passwor") << "letters and digits of the first eight characters";
  EXPECT_EQ(AolMakeKey("abcdef", text, 4), kAolNameInvalid);
  // A limit of 4 leaves three characters. The call reports failure but still writes the shortened
  // key, so callers must look at the status.
  EXPECT_EQ(text, "abc");
}

TEST_F(AccessNumbers, DialsTheSignUpNumberOfTheCountry) {
  // Both pointers are dereferenced below, and a country without a number gives null, so these
  // checks have to stop the test.
  ASSERT_NE(GanDialNumber("US"), nullptr);
  ASSERT_NE(GanDialNumber("CA"), nullptr);
  EXPECT_EQ(GanDialNumber("US")->size(), 11u);
  EXPECT_EQ(GanDialNumber("US")->front(), '1');
  EXPECT_NE(*GanDialNumber("US"), *GanDialNumber("CA"));
  EXPECT_EQ(GanDialNumber("MX"), nullptr);
}

}  // namespace
}  // namespace konfigo
