#pragma once

#include <deque>

#include "vorn/core/ZuStr.h"
#include "vorn/profile/avatar/VornAppearance.h"

class NetGame;
class NetLobby;

/// One line of a chat. The client index is the speaker's console in a network game, -1 for a lobby line.
struct ChatLine {
  ZuStr name;
  int client = -1;
  ZuStr text;
};

/// The newest lines of a chat, oldest first. Every change raises the version, so that screens redraw only then.
class ChatLog {
 public:
  static constexpr int kDefaultLimit = 6;

  /// Appends; when the log then holds more than its limit, the oldest line goes. A log over a lowered limit thus
  /// loses one line an `Add` and keeps its length.
  void Add(const ZuStr& name, int client, const ZuStr& text);
  void Clear();

  const std::deque<ChatLine>& Lines() const { return mLines; }
  int Version() const { return mVersion; }
  int Limit() const { return mLimit; }
  void SetLimit(int limit) { mLimit = limit; }

 private:
  std::deque<ChatLine> mLines;
  int mVersion = 0;
  int mLimit = kDefaultLimit;
};

/// The chat that a chat screen shows, whichever it is: the lobby room's or the network game's.
class ChatServer {
 public:
  virtual ~ChatServer() = default;

  virtual void SetMaxLines(int lines) = 0;
  virtual const ChatLog& GetLog() const = 0;
  virtual int GetLogVersion() const = 0;
  /// Says `text` under the local player's name. It is in the log at once.
  virtual void Send(const ZuStr& text) = 0;
};

/// The chat of the lobby room that the console is in.
class LobbyChatServer : public ChatServer {
 public:
  LobbyChatServer(NetLobby& lobby, const VornAppearance& appearance) : mLobby(lobby), mAppearance(appearance) {}

  void SetMaxLines(int lines) override;
  const ChatLog& GetLog() const override;
  int GetLogVersion() const override;
  void Send(const ZuStr& text) override;

 private:
  NetLobby& mLobby;
  VornAppearance mAppearance;
};

/// The launch room's chat of the current network game; it lives no longer than the game's session.
class GameChatServer : public ChatServer {
 public:
  GameChatServer(NetGame& game, const VornAppearance& appearance) : mGame(game), mAppearance(appearance) {}

  void SetMaxLines(int lines) override;
  const ChatLog& GetLog() const override;
  int GetLogVersion() const override;
  void Send(const ZuStr& text) override;

 private:
  NetGame& mGame;
  VornAppearance mAppearance;
};
