#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "vorn/core/Attachment.h"

class IBStream;
class OBStream;

namespace Sch {

/// Names a posted command, so that it can be cancelled. A new holder asks for a fresh id, and keeps the one it gets
/// for every later post.
struct CmdID {
  static constexpr int32_t kFresh = -2;
  static constexpr int32_t kNone = -1;

  int32_t value = kFresh;

  bool IsAssigned() const { return value > 0; }
  bool operator==(const CmdID&) const = default;
};

std::ostream& operator<<(std::ostream& out, CmdID id);

/// An id from 1 up that has been neither handed out nor reserved.
CmdID NewCommandId();
void ReserveCommandId(CmdID id);

/// An action that the scheduler runs when its time comes. One command may be queued several times.
class Command : public Attachment {
 public:
  using Factory = RefPtr<Command> (*)();

  /// The class id of a command that cannot be written to a stream.
  static constexpr int kNotSerializable = 0;
  /// The class id of the command that closes a recording.
  static constexpr int kEndRecordingId = 6;

  virtual int GetId() const { return kNotSerializable; }
  virtual void Execute() = 0;
  /// The class name in braces.
  virtual void Print(std::ostream& out) const;
  virtual void Save(OBStream&) const {}
  virtual void Load(IBStream&) {}

  /// True from a post by delta, or from a recording, until the command has run.
  bool IsScheduled() const { return mScheduled; }

  /// The latest registration of an id holds.
  static void RegisterFactory(int id, Factory factory);

  /// Writes the class id and the fields, or a mark for null. A command that is not serializable is fatal.
  static void Write(OBStream& out, const Command* command);
  /// Writes the mark for null in place of a command that is not serializable.
  static void WriteIfSerializable(OBStream& out, const Command& command);
  /// Null for the mark and at the end of the stream. A bad mark or an unknown class is fatal.
  static RefPtr<Command> Read(IBStream& in);
  /// Anything but a command of the same class is fatal.
  static void ReadInto(IBStream& in, Command& command);

 private:
  friend class Scheduler;

  bool mScheduled = false;
};

/// A static one lets `T` be read from streams, under its `kId`.
template <class T>
struct CommandRegistrar {
  CommandRegistrar() {
    Command::RegisterFactory(T::kId, []() -> RefPtr<Command> { return MakeRef<T>(); });
  }
};

/// A command that calls `action` and prints as `name`, which must be a literal. It cannot be recorded.
RefPtr<Command> MakeCommand(const char* name, std::function<void()> action);

}  // namespace Sch

/// A new command of the class with that id, or null.
RefPtr<Sch::Command> NewCommand(int id);
