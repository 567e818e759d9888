#pragma once

#include "vorn/net/lobby/TextFilter.h"

class GrooveWorld;
class Player;

/// Sends a local player's chat line into the network game once the lobby service's filter has answered. An answer
/// that comes after that game has ended sends nothing.
class FilterGameChatTask : public TextFilteredTask {
 public:
  explicit FilterGameChatTask(Player* author);

  void OnTextFiltered(const ZuStr& text) override;

 private:
  Player* mPlayer;
  /// The game the line was written in, and its author there, to tell whether it still runs.
  const GrooveWorld* mWorld;
  int mAuthorId;
};
