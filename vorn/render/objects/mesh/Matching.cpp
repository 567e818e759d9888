/*
 * Pairs vertices of two sets, U and V, in two stages: a greedy pass matches what it can, then a
 * breadth-first search from each U vertex still free reroutes existing pairs to make room for it.
 * Mates are recorded on both sides and must stay in step. Edges are kept with U alone, so a path
 * goes from U to V by an edge and back to U by the V vertex's mate. Slot 0 on either side is a
 * placeholder, which lets 0 mean no mate. A separate depth-first check can verify the result, and
 * a small reader finds and splits problem files.
 */
#include "vorn/render/objects/mesh/Matching.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"

namespace {

// Former mates are not released here, so a caller that takes a vertex from a pair must marry the
// one left behind as well.
void Marry(int u, int v, MatchGraphU& graphU, MatchGraphV& graphV) {
  graphU.records[u].mate = v;
  graphV.mates[v] = u;
}

/// Breadth-first searches for augmenting paths. A V vertex never becomes free again, so each U vertex's look-ahead
/// only moves forward; and what a failed search has visited stays marked, since no later path can lead through it.
class PathSearch {
 public:
  PathSearch(MatchGraphU& graphU, MatchGraphV& graphV)
      : mU(graphU), mV(graphV), mLookAhead(graphU.records.size()), mVisited(graphU.records.size()) {}

  void AugmentFrom(int root) {
    mQueue.assign({{root, kNoParent, kMatchNone}});
    for (int next = 0; next < std::ssize(mQueue); ++next) {
      // No queued vertex has a free neighbour: the root by the precondition of `MatchSearch`, the
      // others because the search ends as soon as one is found. So `mate` is a real U vertex here,
      // and never the root, which is free.
      for (const int v : mU.records[mQueue[next].u].edges) {
        const int mate = mV.mates[v];
        if (mVisited[mate]) continue;
        mVisited[mate] = true;
        mQueue.push_back({mate, next, v});
        if (const int freeV = NextFreeNeighbour(mate); freeV != kMatchNone) return Augment(freeV);
      }
    }
  }

 private:
  static constexpr int kNoParent = -1;

  struct Entry {
    int u;
    int parent;  ///< Index in the queue.
    int v;       ///< Through which `u` was reached.
  };

  int NextFreeNeighbour(int u) {
    const std::vector<int>& edges = mU.records[u].edges;
    size_t& edge = mLookAhead[u];
    while (edge < edges.size() && mV.mates[edges[edge]] != kMatchNone) ++edge;
    return edge < edges.size() ? edges[edge] : kMatchNone;
  }

  /// Flips the path from the root through the newest entry to `freeV`.
  void Augment(int freeV) {
    Marry(mQueue.back().u, freeV, mU, mV);
    // Each parent takes over the V vertex that its child has just given up. Say u1 is free with
    // edge v1, and u2 is matched to v1 but also reaches the free v2: u2 marries v2 first, then u1
    // marries v1, and one more pair exists than before.
    for (Entry entry = mQueue.back(); entry.parent != kNoParent; entry = mQueue[entry.parent]) {
      Marry(mQueue[entry.parent].u, entry.v, mU, mV);
    }
    // The queue holds this search only, so the marks of earlier failed searches survive.
    for (const Entry& entry : mQueue) mVisited[entry.u] = false;
  }

  MatchGraphU& mU;
  MatchGraphV& mV;
  std::vector<size_t> mLookAhead;
  std::vector<bool> mVisited;
  std::vector<Entry> mQueue;
};

bool MatesAgree(const MatchGraphU& graphU, const MatchGraphV& graphV) {
  bool agree = true;
  for (int u = 1; u <= graphU.Count(); ++u) {
    const int v = graphU.records[u].mate;
    if (v == kMatchNone || graphV.mates[v] == u) continue;
    ConsolePrintf("Inconsistent matching between %d(U) and %d(V)\n", u, v);
    agree = false;
  }
  // The first loop cannot see a V vertex whose supposed mate is itself unmatched, so the other
  // direction is checked too.
  for (int v = 1; v <= graphV.Count(); ++v) {
    const int u = graphV.mates[v];
    if (u == kMatchNone || graphU.records[u].mate == v) continue;
    ConsolePrintf("Inconsistent matching between %d(V) and %d(U)\n", v, u);
    agree = false;
  }
  return agree;
}

/// Depth first; on success `path` has grown by the vertices from `u` to a free V vertex.
bool FindAugmentingPath(int u, const MatchGraphU& graphU, const MatchGraphV& graphV, std::vector<bool>& visited,
                        std::vector<int>& path) {
  path.push_back(u);
  for (const int v : graphU.records[u].edges) {
    if (visited[v]) continue;
    visited[v] = true;
    path.push_back(v);
    const int mate = graphV.mates[v];
    if (mate == kMatchNone || FindAugmentingPath(mate, graphU, graphV, visited, path)) return true;
    path.pop_back();
  }
  // With both pops a failed call leaves the path as it found it, so `MatchCheck` can use one
  // vector for all roots.
  path.pop_back();
  return false;
}

}  // namespace

void MatchClearU(MatchGraphU& graphU, int count) { graphU.records.assign(count + 1, {}); }

void MatchClearV(MatchGraphV& graphV, int count) { graphV.mates.assign(count + 1, kMatchNone); }

void MatchAddEdge(int u, int v, MatchGraphU& graphU) {
  std::vector<int>& edges = graphU.records[u].edges;
  // Adding 5 and then 7 leaves the order 7, 5.
  edges.insert(edges.begin(), v);
}

void MatchMaximum(MatchGraphU& graphU, MatchGraphV& graphV) {
  MatchGreedy(graphU, graphV);
  MatchSearch(graphU, graphV);
}

void MatchGreedy(MatchGraphU& graphU, MatchGraphV& graphV) {
  for (int u = 1; u <= graphU.Count(); ++u) {
    const std::vector<int>& edges = graphU.records[u].edges;
    // V vertices taken here are not given back during the pass, so a U vertex that ends up without
    // a mate has no free neighbour left, as `MatchSearch` requires.
    const auto freeV = std::ranges::find_if(edges, [&](int v) { return graphV.mates[v] == kMatchNone; });
    if (freeV != edges.end()) Marry(u, *freeV, graphU, graphV);
  }
  const int matched = MatchCount(graphU);
  // Worked out in single precision, which rounds some shares (0.15%) the other way from double.
  const float share = static_cast<float>(matched * 100) / static_cast<float>(std::max(graphU.Count(), 1));
  ConsolePrintf("%d vertices in U were initially matched (%.1f%%).\n", matched, share);
}

void MatchSearch(MatchGraphU& graphU, MatchGraphV& graphV) {
  // One object serves all roots, because the look-ahead positions and the marks of failed searches
  // carry over between them.
  PathSearch search(graphU, graphV);
  for (int u = graphU.Count(); u >= 1; --u) {
    if (graphU.records[u].mate == kMatchNone) search.AugmentFrom(u);
  }
}

bool MatchCheck(const MatchGraphU& graphU, const MatchGraphV& graphV) {
  // The search below steps from V to U through the mates, which means nothing unless both sides
  // agree.
  if (!MatesAgree(graphU, graphV)) return false;
  // Indexed by V vertex and not reset between roots: the matching does not change here, so a
  // vertex that led nowhere once leads nowhere again.
  std::vector<bool> visited(graphV.mates.size());
  std::vector<int> path;
  for (int u = 1; u <= graphU.Count(); ++u) {
    if (graphU.records[u].mate != kMatchNone || !FindAugmentingPath(u, graphU, graphV, visited, path)) continue;
    ConsolePrintf("matching NOT maximum; augm. path:\n");
    for (const int vertex : path) ConsolePrintf("%d->", vertex);
    ConsolePrintf("\n");
    return false;
  }
  return true;
}

int MatchCount(const MatchGraphU& graphU) {
  // Record 0 has no mate and so does not count.
  return static_cast<int>(
      std::ranges::count_if(graphU.records, [](const auto& record) { return record.mate != kMatchNone; }));
}

void MatchPrint(const MatchGraphV& graphV) {
  ConsolePrintf("printing status...\n");
  for (int v = 1; v <= graphV.Count(); ++v) ConsolePrintf("v%d %d\n", v, graphV.mates[v]);
}

namespace {

std::string& ProblemFolder() {
  static std::string folder = "match/";
  return folder;
}

// `std::isspace` is undefined for negative values, which a plain char may hold, hence the cast.
bool IsSpace(char character) { return std::isspace(static_cast<unsigned char>(character)) != 0; }

}  // namespace

void MatchSetProblemFolder(std::string folder) { ProblemFolder() = std::move(folder); }

std::optional<std::string> MatchOpenProblem(std::string_view name) {
  const std::string plain(name);
  // With the folder "match/", the name "a" tries a, a.max, match/a and match/a.max. The folder is
  // joined as it stands, so it must end in its own separator.
  for (const std::string& path : {plain, plain + ".max", ProblemFolder() + plain, ProblemFolder() + plain + ".max"}) {
    if (const auto contents = SysLoadFile(path.c_str())) return std::string(contents->begin(), contents->end());
  }
  return std::nullopt;
}

void MatchTokens::SkipSpace() {
  while (!AtEnd() && IsSpace(mText[mPosition])) ++mPosition;
}

void MatchTokens::SkipLine() {
  const size_t end = mText.find('\n', mPosition);
  mPosition = end == std::string::npos ? mText.size() : end + 1;
}

std::string MatchTokens::Word() {
  SkipSpace();
  const size_t start = mPosition;
  while (!AtEnd() && !IsSpace(mText[mPosition])) ++mPosition;
  return mText.substr(start, mPosition - start);
}

std::optional<int> MatchTokens::Integer() {
  SkipSpace();
  size_t start = mPosition;
  // `std::from_chars` accepts a minus sign but not a plus, so "+7" is parsed from the 7.
  if (!AtEnd() && mText[start] == '+') ++start;
  int value = 0;
  const char* end = mText.data() + mText.size();
  const auto [stop, error] = std::from_chars(mText.data() + start, end, value);
  // A number too large for an int ends here as well. The position stays before the sign, so `Word`
  // can still read the text.
  if (error != std::errc()) return std::nullopt;
  // Parsing stops at the first character that is not a digit: "12abc" gives 12 and leaves "abc".
  mPosition = static_cast<size_t>(stop - mText.data());
  return value;
}
