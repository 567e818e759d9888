#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Maximum bipartite matching, with which a flat-shaded mesh gives each group of faces a vertex of its own.
/// The vertices of both sides are numbered from 1.

constexpr int kMatchNone = 0;

/// The side that holds the edges.
struct MatchGraphU {
  struct Record {
    std::vector<int> edges;  ///< The V vertices, in the order they are tried: the last one added comes first.
    int mate = kMatchNone;
  };

  int Count() const { return static_cast<int>(records.size()) - 1; }

  std::vector<Record> records{1};  ///< By vertex number.
};

struct MatchGraphV {
  int Count() const { return static_cast<int>(mates.size()) - 1; }

  std::vector<int> mates{kMatchNone};  ///< By vertex number.
};

/// Gives a side `count` free vertices without edges.
void MatchClearU(MatchGraphU& graphU, int count);
void MatchClearV(MatchGraphV& graphV, int count);

/// Both vertices must exist.
void MatchAddEdge(int u, int v, MatchGraphU& graphU);

/// Afterwards the mates of both sides describe a maximum matching.
void MatchMaximum(MatchGraphU& graphU, MatchGraphV& graphV);

/// The first half of `MatchMaximum`: matches every U vertex that has a free neighbour, and prints how many did.
void MatchGreedy(MatchGraphU& graphU, MatchGraphV& graphV);

/// The second half: augments from every free U vertex. No free U vertex may have a free neighbour.
void MatchSearch(MatchGraphU& graphU, MatchGraphV& graphV);

/// Whether the matching is consistent and maximum; prints what is wrong when it is not.
bool MatchCheck(const MatchGraphU& graphU, const MatchGraphV& graphV);

/// The number of matched U vertices.
int MatchCount(const MatchGraphU& graphU);

/// Prints the mate of every V vertex.
void MatchPrint(const MatchGraphV& graphV);

// Problem files in the max-flow text format, for trying the solver by hand.

/// Where `MatchOpenProblem` looks after the current folder; "match/" until set.
void MatchSetProblemFolder(std::string folder);
/// The text of the first file of `name`, `name` + ".max", and both in the problem folder, that can be read.
std::optional<std::string> MatchOpenProblem(std::string_view name);

/// The words and numbers of a problem file, in order.
class MatchTokens {
 public:
  explicit MatchTokens(std::string text) : mText(std::move(text)) {}

  bool AtEnd() const { return mPosition >= mText.size(); }
  void SkipSpace();
  /// Past the next line break.
  void SkipLine();
  /// The characters up to the next white space, after any white space before them. Empty at the end.
  std::string Word();
  /// A decimal number with an optional sign, after any white space; nothing, and nothing taken, when there is none.
  std::optional<int> Integer();

 private:
  std::string mText;
  size_t mPosition = 0;
};
