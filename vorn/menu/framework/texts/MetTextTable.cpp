/*
 * Gathers the text lists and serves their texts by number. Lists register during static
 * initialisation, MetInitTextTable then enters them in the map, and lookups give useful answers
 * only after that.
 */
#include "vorn/menu/framework/texts/MetTextTable.h"

#include <vector>

namespace {

std::map<int, const char*>& Table() {
  static std::map<int, const char*> table;
  return table;
}

// A function-local static is built on first use, so a list can register from any source file's
// initialiser, whatever the order in which the files are initialised.
std::vector<std::span<const MetTextEntry>>& Lists() {
  static std::vector<std::span<const MetTextEntry>> lists;
  return lists;
}

}  // namespace

bool MetRegisterTexts(std::span<const MetTextEntry> texts) {
  Lists().push_back(texts);
  return true;
}

void MetInitTextTable() {
  // A later entry with the same id replaces an earlier one. The order of lists from different
  // files is not fixed, so an id should appear in one list only.
  for (const auto& list : Lists())
    for (const MetTextEntry& entry : list) MetAddText(entry.id, entry.text);
}

// Stores the pointer, not the characters, so the text must outlive its place in the table.
void MetAddText(int id, const char* text) { Table()[id] = text; }

ZuStr MetGetText(int id) {
  const auto found = Table().find(id);
  // An unknown id and a null text both give an empty string, so callers need no test.
  return found == Table().end() || !found->second ? ZuStr() : ZuStr(found->second);
}

std::vector<ZuStr> MetGetTexts(std::initializer_list<int> ids) {
  std::vector<ZuStr> texts;
  for (const int id : ids) texts.push_back(MetGetText(id));
  return texts;
}

const std::map<int, const char*>& MetTextTable() { return Table(); }
