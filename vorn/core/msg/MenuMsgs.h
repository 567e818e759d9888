/*
 * Declares the messages numbered 502 to 519, which handlers tell apart by class through Dispatch.
 * MessageOf supplies the id, name and clone, while the structs add fields and constructors. None
 * overrides Save or Load, so a message that passes through the registry as bytes comes back with
 * its default fields. The default constructors must stay, since the registrar builds with no
 * arguments.
 */
#pragma once

// What the game and the network tell the menus.

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/Message.h"

struct MetStartNetLaunchMsg : MessageOf<MetStartNetLaunchMsg, 502, "MetStartNetLaunchMsg"> {};

struct MetStartPauseMsg : MessageOf<MetStartPauseMsg, 503, "MetStartPauseMsg"> {};

struct IsRecordingMsg : MessageOf<IsRecordingMsg, 504, "IsRecordingMsg"> {
  IsRecordingMsg() = default;
  explicit IsRecordingMsg(bool recording) : recording(recording) {}

  void Print(std::ostream& out) const override;

  bool recording = false;
};

struct MetVornEndedMsg : MessageOf<MetVornEndedMsg, 505, "MetVornEndedMsg"> {
  enum class Result { Normal = 0, NoResult = 1, ConnectionLost = 2 };

  MetVornEndedMsg() = default;
  // The two arguments are independent: nothing here ties unplayable to a particular result, and
  // Print shows the result alone.
  explicit MetVornEndedMsg(Result result, bool unplayable = false) : result(result), unplayable(unplayable) {}

  void Print(std::ostream& out) const override;

  Result result = Result::Normal;
  /// The game never started: its level could not be made from the level's file.
  bool unplayable = false;
};

struct MetGameAbortedMsg : MessageOf<MetGameAbortedMsg, 506, "MetGameAbortedMsg"> {};

struct MetNetShareProgressMsg : MessageOf<MetNetShareProgressMsg, 507, "MetNetShareProgressMsg"> {
  MetNetShareProgressMsg() = default;
  explicit MetNetShareProgressMsg(float progress) : progress(progress) {}

  void Print(std::ostream& out) const override;

  float progress = 0;
};

struct MetNetShareFailMsg : MessageOf<MetNetShareFailMsg, 508, "MetNetShareFailMsg"> {};

struct MetNetShareSuccessMsg : MessageOf<MetNetShareSuccessMsg, 509, "MetNetShareSuccessMsg"> {};

struct MetNetReceiveShareMsg : MessageOf<MetNetReceiveShareMsg, 510, "MetNetReceiveShareMsg"> {
  MetNetReceiveShareMsg() = default;
  MetNetReceiveShareMsg(ZuStr sender, bool shareOnly) : sender(std::move(sender)), shareOnly(shareOnly) {}

  void Print(std::ostream& out) const override;

  ZuStr sender;
  bool shareOnly = false;
};

struct MetNetBootedMsg : MessageOf<MetNetBootedMsg, 511, "MetNetBootedMsg"> {
  MetNetBootedMsg() = default;
  explicit MetNetBootedMsg(int worldId) : worldId(worldId) {}

  void Print(std::ostream& out) const override;

  int worldId = 0;
};

struct MetUnlockStagesMsg : MessageOf<MetUnlockStagesMsg, 512, "MetUnlockStagesMsg"> {};

struct GSConnectResultMsg : MessageOf<GSConnectResultMsg, 513, "GSConnectResultMsg"> {
  GSConnectResultMsg() = default;
  explicit GSConnectResultMsg(int result) : result(result) {}

  // Zero is success here, so a default-made message counts as succeeded. InternetMsg differs: its
  // success code is 1 and its succeeded flag starts false.
  bool Succeeded() const { return result == 0; }

  void Print(std::ostream& out) const override;

  int result = 0;
};

struct MetIncompatibleGameMsg : MessageOf<MetIncompatibleGameMsg, 514, "MetIncompatibleGameMsg"> {};

/// How a step of the internet connection ended.
struct InternetMsg : Message {
  static constexpr int kSuccess = 1;
  static constexpr int kConnectionError = -2;
  static constexpr int kTimedOut = -10;

  InternetMsg() = default;
  // The flag and the code are stored as given and not checked against one another, so the sender
  // must keep them in step, for example true with kSuccess or false with kTimedOut.
  InternetMsg(bool succeeded, int code, ZuStr text = {}) : succeeded(succeeded), code(code), text(std::move(text)) {}

  void Print(std::ostream& out) const override;

  bool succeeded = false;
  int code = 0;
  // No constructor sets this; a sender that needs it assigns it afterwards.
  int value = 0;
  ZuStr text;  ///< the connection's own words for an error
};

// The constructors arrive in two steps: MessageOf inherits those of InternetMsg, and the using
// line inherits them from MessageOf. A handler must name this class, since InternetMsg has no
// kTypeId for Dispatch to compare.
struct InternetConnectAttemptMsg : MessageOf<InternetConnectAttemptMsg, 515, "InternetConnectAttemptMsg", InternetMsg> {
  using MessageOf::MessageOf;
};

struct InternetDisconnectAttemptMsg
    : MessageOf<InternetDisconnectAttemptMsg, 516, "InternetDisconnectAttemptMsg", InternetMsg> {
  using MessageOf::MessageOf;
};

struct InternetCombinationLoadMsg
    : MessageOf<InternetCombinationLoadMsg, 517, "InternetCombinationLoadMsg", InternetMsg> {
  using MessageOf::MessageOf;
};

struct NetBootRequestResultMsg : MessageOf<NetBootRequestResultMsg, 518, "NetBootRequestResultMsg"> {
  NetBootRequestResultMsg() = default;
  explicit NetBootRequestResultMsg(int result) : result(result) {}

  void Print(std::ostream& out) const override;

  int result = 0;
};

struct MetNetLobbyDisconnectMsg : MessageOf<MetNetLobbyDisconnectMsg, 519, "MetNetLobbyDisconnectMsg"> {};
