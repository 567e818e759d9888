#pragma once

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
