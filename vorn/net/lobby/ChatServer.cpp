/*
 * Keeps the bounded chat log and forwards the chat servers' calls to the lobby or the network
 * game, which hold the actual logs. A server adds only the speaker's name, from its own copy of
 * the appearance.
 */
#include "vorn/net/lobby/ChatServer.h"

#include "vorn/net/NetGame.h"
#include "vorn/net/lobby/NetLobby.h"

void ChatLog::Add(const ZuStr& name, int client, const ZuStr& text) {
  mLines.push_back({name, client, text});
  if (static_cast<int>(mLines.size()) > mLimit) mLines.pop_front();
  ++mVersion;
}

void ChatLog::Clear() {
  mLines.clear();
  // Raised even if the log was already empty.
  ++mVersion;
}

void LobbyChatServer::SetMaxLines(int lines) { mLobby.SetChatLogLimit(lines); }
const ChatLog& LobbyChatServer::GetLog() const { return mLobby.GetChatLog(); }
int LobbyChatServer::GetLogVersion() const { return mLobby.GetChatLogVersion(); }
void LobbyChatServer::Send(const ZuStr& text) { mLobby.SendChat(mAppearance.GetUsername(), text); }

void GameChatServer::SetMaxLines(int lines) { mGame.SetChatLogLimit(lines); }
const ChatLog& GameChatServer::GetLog() const { return mGame.GetChatLog(); }
int GameChatServer::GetLogVersion() const { return mGame.GetChatLogVersion(); }
void GameChatServer::Send(const ZuStr& text) { mGame.SendLaunchpadChat(mAppearance.GetUsername(), text); }
