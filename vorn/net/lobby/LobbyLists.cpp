/*
 * Packs a hosted game's settings into the single name text that the lobby lists, and unpacks such
 * a text into a GameInfo. HostedGameRecord::RebuildName and DecodeGameName are two halves of one
 * format, so a change to the order or number of digits has to be made in both.
 */
#include "vorn/net/lobby/LobbyLists.h"

#include <cctype>

namespace {

/// The digit at `at` of the name text, '0' past its end.
char DigitAt(std::string_view text, size_t at) { return at < text.size() ? text[at] : '0'; }

}  // namespace

bool IsPlainName(const ZuStr& name) {
  for (const char c : name.View()) {
    // std::isalnum is undefined for a negative char, so bytes above 127 are made unsigned first.
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != ' ' && c != '_' && c != '-') return false;
  }
  return true;
}

int HostedGameRecord::SkillValue() const { return kind == static_cast<int>(GameKind::Jam) ? 3 : difficulty; }

void HostedGameRecord::RebuildName() {
  std::string text(level.View());
  text += '/';
  text += arena.View();
  text += '/';
  // Each value must be 0 to 9, since the decoder reads one character a field. Level A, arena B,
  // kind 1, difficulty 2 and limit 4 give A/B/01240.
  for (const int digit : {loadinggame, kind, difficulty, maxplayers, inProgress})
    text += static_cast<char>('0' + digit);
  name = ZuStr(text);
}

std::unique_ptr<GameInfo> DecodeGameName(const LobbyGameEntry& entry) {
  const std::string_view text = entry.name.View();
  auto game = std::make_unique<GameInfo>();
  game->lobrinWorldID = entry.worldId;
  size_t digits = 1;
  const size_t first = text.find('/');
  if (first == std::string_view::npos) {
    game->params.level = ZuStr(text);
    game->params.arena = ZuStr("blank");
  } else {
    game->params.level = ZuStr(text.substr(0, first));
    const size_t second = text.find('/', first + 1);
    const size_t arenaEnd = second == std::string_view::npos ? text.size() : second;
    // In A/B/01240 the slashes are at 1 and 3, so the arena is the one character at 2 and the
    // digits start at 4.
    game->params.arena = ZuStr(text.substr(first + 1, arenaEnd - first - 1));
    digits = second == std::string_view::npos ? text.size() : second + 1;
  }
  if (!IsPlainName(game->params.level) || !IsPlainName(game->params.arena)) {
    // The names would end up in script expressions; without them the game reads as one from another disc.
    game->params.level = ZuStr();
    game->params.arena = ZuStr();
  }
  // The digits come from the whole text, so a game whose names were dropped still keeps its
  // settings.
  game->params.loadinggame = DigitAt(text, digits) != '0';
  game->params.kind = DigitAt(text, digits + 1) - '0';
  game->params.difficulty = DigitAt(text, digits + 2) - '0';
  game->params.maxplayers = DigitAt(text, digits + 3) - '0';
  const bool inProgress = DigitAt(text, digits + 4) != '0';
  game->numPlayers = entry.playerCount;
  // In progress wins over full: a running game with 4 of 4 players is marked, not full.
  game->status = inProgress                                    ? GameInfo::kMarked
                 : game->numPlayers == game->params.maxplayers ? GameInfo::kFull
                                                               : GameInfo::kOpen;
  return game;
}
