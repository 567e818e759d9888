/*
 * Remembers the running game and the author when a chat line is submitted, then checks both again
 * before sending the filtered text as a packet.
 */
#include "vorn/playview/hud/FilterGameChatTask.h"

#include <algorithm>

#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/net/Packets.h"

FilterGameChatTask::FilterGameChatTask(Player* author)
    : mPlayer(author), mWorld(TheApp().GetWorld()), mAuthorId(author ? author->GetId() : -1) {}

void FilterGameChatTask::OnTextFiltered(const ZuStr& text) {
  GrooveWorld* world = TheApp().GetWorld();
  if (!world || world != mWorld) return;
  const auto& players = world->GetPlayers();
  if (mPlayer && std::find(players.begin(), players.end(), mPlayer) == players.end()) return;
  // A new player may reuse an old address, so the remembered id must still lead to the same
  // pointer.
  if (mPlayer && world->GetPlayer(mAuthorId) != mPlayer) return;
  GameChatPacket packet(mPlayer, text);
  world->SendToGame(packet);
}
