/*
 * Checks the lobby result messages in two ways: creating them by numeric id through the registry,
 * and comparing their printed text with exact strings. Cloning is tested by changing the source
 * afterwards and reading the copy.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <sstream>

#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/net/lobby/LobbyMsgs.h"

namespace {

template <class T>
std::string Printed(const T& message) {
  std::ostringstream out;
  message.Print(out);
  return out.str();
}

TEST(LobbyResults, EveryIdFrom650To691ButTwoMakesAClassWithNoStreamForm) {
  for (int id = 650; id <= 691; ++id) {
    std::unique_ptr<Message> message = MessageRegistry::Create(id);
    // These two ids yield a null message, so the loop must move on before the dereferences below.
    if (id == 675 || id == 677) {
      EXPECT_FALSE(message) << id;
      continue;
    }
    ASSERT_TRUE(message) << id;
    EXPECT_EQ(message->TypeId(), id);
    IOBMemStream stream;
    message->Save(stream);
    EXPECT_TRUE(stream.View().empty()) << message->Name();
  }
  EXPECT_STREQ(MessageRegistry::Create(672)->Name(), "LSJoinGameResultMsg");
}

TEST(LobbyResults, AJoinResultPrintsItsCodeTypeAndConnectionText) {
  ConnectionInfo info;
  info.Kind = 2;
  info.WorldId = 9;
  // A non-empty key gives the masking something to hide: the text expected below still shows
  // session ''.
  std::strcpy(info.SessionKey, "hidden");
  const LSJoinGameResultMsg joined(0, 2, info);
  std::ostringstream connection;
  PrintConnectInfo(connection, info);
  EXPECT_EQ(Printed(joined), "0  type 2 " + connection.str());
  // The comparison above builds its expected text with PrintConnectInfo itself, so this literal
  // pins the actual wording: kind 2 prints as udp, and the unset addresses as none.
  EXPECT_THAT(Printed(joined), testing::StartsWith("0  type 2 [udp {none none}\n world 9 session '' access ''"));
  EXPECT_EQ(Printed(LSConnectResultMsg(0, 1)), "failure reason: 1");
  EXPECT_EQ(Printed(LSServerCreateGameResultMsg(1, 44)), "1 w44");

  // A clone keeps its own texts and record.
  LSCreateAccountResultMsg account(3, "first");
  const std::unique_ptr<Message> copy = account.Clone();
  account.text = "changed";
  LSJoinGameResultMsg source(0, 2, info);
  const std::unique_ptr<Message> joinCopy = source.Clone();
  source.info.WorldId = 1;
  EXPECT_EQ(copy->As<LSCreateAccountResultMsg>()->text, ZuStr("first"));
  EXPECT_EQ(copy->As<LSCreateAccountResultMsg>()->code, 3);
  EXPECT_EQ(joinCopy->As<LSJoinGameResultMsg>()->info.WorldId, 9);
}

}  // namespace
