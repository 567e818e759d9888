/*
 * Runs the U-to-V matching on small graphs and reads one problem file back word by word. Each
 * graph is cleared to its size first, then given edges, then matched greedily; the search works on
 * from what the greedy pass left in both graphs. Printed results are checked through TakeText.
 */
#include <fstream>

#include "tests/support/TestConsole.h"
#include "vorn/core/BootConfig.h"
#include "vorn/render/objects/mesh/Matching.h"

namespace test {
namespace {

using Matching = ConsoleTest;

TEST_F(Matching, TheSearchReassignsWhatTheGreedyPassChose) {
  constexpr int kA = 1, kB = 2;
  MatchGraphU graphU;
  MatchGraphV graphV;
  MatchClearU(graphU, 3);
  MatchClearV(graphV, 2);
  MatchAddEdge(1, kA, graphU);
  MatchAddEdge(1, kB, graphU);
  MatchAddEdge(2, kB, graphU);
  MatchAddEdge(3, kB, graphU);
  // Vertex 1 takes b, the only one that 2 and 3 want, so 1 of 3 is matched: 33.3%.
  MatchGreedy(graphU, graphV);
  EXPECT_EQ(graphU.records[1].mate, kB) << "the edge added last is tried first";
  EXPECT_NE(TakeText().find("1 vertices in U were initially matched (33.3%).\n"), std::string::npos);
  EXPECT_FALSE(MatchCheck(graphU, graphV));
  EXPECT_NE(TakeText().find("matching NOT maximum"), std::string::npos);

  // The search starts from 3, finds b held by 1 and moves 1 to a; 2 then finds nothing left to
  // free.
  MatchSearch(graphU, graphV);
  EXPECT_EQ(graphU.records[1].mate, kA);
  EXPECT_EQ(graphV.mates[kB], 3) << "free vertices are searched from the highest number down";
  EXPECT_EQ(MatchCount(graphU), 2) << "one of the two that want only b stays free";
  EXPECT_TRUE(MatchCheck(graphU, graphV));
}

TEST_F(Matching, TheGreedyShareIsPrintedAsASinglePrecisionPercentage) {
  // 3 of 2000 is 0.15%, which a float holds as a little more and a double as a little less.
  MatchGraphU graphU;
  MatchGraphV graphV;
  MatchClearU(graphU, 2000);
  MatchClearV(graphV, 3);
  for (int u = 1; u <= 3; ++u) MatchAddEdge(u, u, graphU);
  MatchGreedy(graphU, graphV);
  EXPECT_EQ(TakeText(), "3 vertices in U were initially matched (0.2%).\n");
}

TEST_F(Matching, ProblemFilesAreFoundAndReadWordByWord) {
  std::filesystem::create_directories(Directory() / "host" / "match");
  std::ofstream(Directory() / "host" / "match" / "flow.max") << "c two arcs\np max 4 2\na 1 2 -5\n";
  // A problem is a data file: from the disc alone it is not on the host.
  EXPECT_FALSE(MatchOpenProblem("flow"));
  TheBootConfig.bootMode = BootMode::CdHost;
  EXPECT_FALSE(MatchOpenProblem("none"));
  const std::optional<std::string> text = MatchOpenProblem("flow");
  // The boot mode is global, so it goes back before the assertion that can leave the test early.
  TheBootConfig.bootMode = BootMode::CdOnly;
  ASSERT_TRUE(text);

  MatchTokens tokens(*text);
  EXPECT_EQ(tokens.Word(), "c");
  tokens.SkipLine();
  EXPECT_EQ(tokens.Word(), "p");
  // A failed read does not use the word up: Word still gets "max" afterwards.
  EXPECT_FALSE(tokens.Integer()) << "a word is no number";
  EXPECT_EQ(tokens.Word(), "max");
  EXPECT_EQ(tokens.Integer(), 4);
  EXPECT_EQ(tokens.Integer(), 2);
  EXPECT_EQ(tokens.Word(), "a");
  EXPECT_EQ(tokens.Integer(), 1);
  EXPECT_EQ(tokens.Integer(), 2);
  EXPECT_EQ(tokens.Integer(), -5);
  EXPECT_FALSE(tokens.Integer());
  EXPECT_TRUE(tokens.AtEnd());
  EXPECT_EQ(tokens.Word(), "");
}

}  // namespace
}  // namespace test
