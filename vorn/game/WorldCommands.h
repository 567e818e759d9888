#pragma once

#include "vorn/core/msg/ControllerEvent.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Command.h"
#include "vorn/game/GrooveWorld.h"

/// Controller input, recorded and replayed: when it runs, the world that exists then hears the event.
class ControllerCmd : public Sch::Command {
 public:
  static constexpr int kId = 2;

  ControllerCmd() = default;
  explicit ControllerCmd(const ControllerEvent& event) : mEvent(event) {}

  int GetId() const override { return kId; }
  void Execute() override;
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  /// The marks around the event are skipped unchecked.
  void Load(IBStream& in) override;

  const ControllerEvent& GetEvent() const { return mEvent; }

 private:
  ControllerEvent mEvent;
};

/// The start of play, at its moment on the program's timer; recorded, so that a replay starts where the game did.
class DoGameSystemPlayCmd : public Sch::Command {
 public:
  static constexpr int kId = 4;

  int GetId() const override { return kId; }
  void Execute() override;
  void Print(std::ostream& out) const override;
};

/// A call of a world member at a music time. It is never recorded.
class FuncCmd : public Sch::Command {
 public:
  using Member = void (GrooveWorld::*)();

  FuncCmd(GrooveWorld* target, Member member) : mTarget(target), mMember(member) {}

  void Execute() override { (mTarget->*mMember)(); }
  void Print(std::ostream& out) const override;

 private:
  GrooveWorld* mTarget;
  Member mMember;
};

/// The recorded decision that ends a game.
class ExitCmd : public Sch::Command {
 public:
  static constexpr int kId = 7;

  ExitCmd() = default;
  ExitCmd(GrooveWorld::EndReason reason, int result, bool restart)
      : mReason(reason), mResult(result), mRestart(restart) {}

  int GetId() const override { return kId; }
  void Execute() override;
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

 private:
  GrooveWorld::EndReason mReason = GrooveWorld::EndReason::None;
  int mResult = 0;
  bool mRestart = false;
};

/// Gathers the game's input messages from several sources into one stream.
class MsgJoiner : public MsgSink, public MsgSource {
 public:
  void OnMsg(Message& message) override { Send(message); }
};
