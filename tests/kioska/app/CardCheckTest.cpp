/*
 * Puts fresh cards into the host's two card ports and checks the status that the menu's card
 * thread reports for each.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/card/Card.h"
#include "host/kernel/Thread.h"
#include "kioska/app/Workers.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

namespace card = host::card;

class MenuCardCheck : public test::ConsoleTest {
 protected:
  void SetUp() override { ResetMenuWorkers(); }

  /// Asks for one port and waits for the thread's answer.
  CardStatus Check(int port) {
    // Storing the other port first makes CardCheckNext take up `port`. The status is read only
    // once the request has come to rest at 0 or 15.
    Cards().port = 1 - port;
    CardCheckNext();
    EXPECT_TRUE(test::RunUntil([] { return Cards().request == 0 || Cards().request == 15; }));
    return Cards().status[port];
  }

  host::Thread thread{host::Processor::Ee, "cards", 16, CardStatusThread};
};

TEST_F(MenuCardCheck, TellsEmptyFormattedUnformattedAndMissingCardsApart) {
  card::Insert({0, 0}, card::Inserted::NewFormatted);
  EXPECT_EQ(Check(0), CardStatus::Space);
  EXPECT_EQ(Check(1), CardStatus::NoCard);

  // The card from the check above stays in; these folders alone turn its status from Space to
  // OnlineData.
  std::filesystem::create_directories(card::Folder({0, 0}) / "Online" / "Config");
  EXPECT_EQ(Check(0), CardStatus::OnlineData);

  card::Insert({1, 0}, card::Inserted::NewUnformatted);
  EXPECT_EQ(Check(1), CardStatus::Unformatted);
}

}  // namespace
}  // namespace kioska
