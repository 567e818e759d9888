/*
 * Keeps the table from class ids to factories and uses it to turn commands into stream records and
 * back. Write puts out a mark character, the class id and then whatever Save adds; Read takes them
 * in the same order, gets an empty command from the factory and lets Load fill it. Command ids are
 * handed out here too, stepping over reserved ones, and plain functions are wrapped as commands
 * that cannot be written.
 */
#include "vorn/core/time/Command.h"

#include <map>
#include <set>

#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"
#include "vorn/core/stream/BinStream.h"

namespace {

constexpr char kNoCommand = '0';
constexpr char kCommandFollows = '1';

int32_t gNextId = 1;
std::set<int32_t> gReservedIds;

std::map<int, Sch::Command::Factory>& Factories() {
  // A local static is built on first use, so registrars that are static objects in other files can
  // register before main, whatever the order of initialisation.
  static std::map<int, Sch::Command::Factory> factories;
  return factories;
}

/// A damaged recording names itself, as any file that stops the engine does.
[[noreturn]] void StopDamaged(const ZuStr& message) {
  const ZuStr& file = TheDebug.FileBeingRead();
  if (file.Empty()) Fatal("%s", message.c_str());
  Fatal("%s\nwhile reading %s\n", message.c_str(), file.c_str());
}

int ReadClassId(IBStream& in, char mark) {
  if (mark != kCommandFollows) StopDamaged("Stream error while reading in a Command object.");
  return in.Get<int32_t>();
}

class CallCommand : public Sch::Command {
 public:
  CallCommand(const char* name, std::function<void()> action) : mName(name), mAction(std::move(action)) {}

  void Execute() override { mAction(); }
  void Print(std::ostream& out) const override { out << '{' << mName << '}'; }

 private:
  const char* mName;
  std::function<void()> mAction;
};

}  // namespace

RefPtr<Sch::Command> NewCommand(int id) {
  // There is no return here: the lookup below gives null anyway, since RegisterFactory refuses
  // this id.
  if (id == Sch::Command::kNotSerializable) ConsolePrint(" Attempted to call NewCommand(0); returning NULL");
  const auto entry = Factories().find(id);
  return entry == Factories().end() ? nullptr : entry->second();
}

namespace Sch {

std::ostream& operator<<(std::ostream& out, CmdID id) { return out << "{cmdID " << id.value << '}'; }

CmdID NewCommandId() {
  while (gReservedIds.erase(gNextId)) ++gNextId;
  return {gNextId++};
}

void ReserveCommandId(CmdID id) {
  // Ids below gNextId are not handed out again, so only later ones need remembering. With gNextId
  // at 1, reserving 1 and 2 makes the next new id 3 and leaves the set empty.
  if (id.value >= gNextId) gReservedIds.insert(id.value);
}

RefPtr<Command> MakeCommand(const char* name, std::function<void()> action) {
  return MakeRef<CallCommand>(name, std::move(action));
}

void Command::Print(std::ostream& out) const { out << "{Command}"; }

void Command::RegisterFactory(int id, Factory factory) {
  if (id != kNotSerializable) Factories()[id] = factory;
}

void Command::Write(OBStream& out, const Command* command) {
  if (!command) {
    out << kNoCommand;
    return;
  }
  if (command->GetId() == kNotSerializable) {
    command->Print(ConsoleStream());
    Fatal(" Attempted to serialize a command that is non-serializable!");
  }
  command->Save(out << kCommandFollows << command->GetId());
}

void Command::WriteIfSerializable(OBStream& out, const Command& command) {
  Write(out, command.GetId() == kNotSerializable ? nullptr : &command);
}

RefPtr<Command> Command::Read(IBStream& in) {
  const char mark = in.Get<char>();
  if (in.Eof() || mark == kNoCommand) return nullptr;
  // An id cut short is the bytes that are there.
  const int id = ReadClassId(in, mark);
  RefPtr<Command> command = NewCommand(id);
  if (!command) StopDamaged(FormatZuStr("Cannot find ID %ld in Command Factory List", long{id}));
  command->Load(in);
  return command;
}

void Command::ReadInto(IBStream& in, Command& command) {
  const int id = ReadClassId(in, in.Get<char>());
  if (id != command.GetId())
    StopDamaged(
        FormatZuStr("Streamed Command ID %ld does not match expected id %ld.", long{id}, long{command.GetId()}));
  command.Load(in);
}

}  // namespace Sch
