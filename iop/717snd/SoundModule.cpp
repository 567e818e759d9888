// 717snd, the sound library module: its arguments and its two services.

#include <charconv>
#include <limits>

#include "host/base/ByteReader.h"
#include "host/memory/Memory.h"
#include "host/modules/Module.h"
#include "host/sif/Rpc.h"
#include "iop/717snd/Commands.h"
#include "iop/717snd/Exports.h"

namespace snd717 {
namespace {

constexpr size_t kRequestBytes = 4112;
constexpr size_t kWord = sizeof(uint32_t);
constexpr int kThreadsAbove = 3;

/// The first number in an argument, or 0.
int NumberIn(std::string_view text) {
  int number = 0;
  text.remove_prefix(std::min(text.find_first_of("-0123456789"), text.size()));
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

/// The argument texts in one block of I/O processor memory, each with its zero.
host::IopBuffer LayOut(std::span<const std::string> arguments) {
  size_t size = 0;
  for (const std::string& argument : arguments) size += argument.size() + 1;
  host::IopBuffer block(size);
  if (!block) return block;
  auto at = block.Span().begin();
  for (const std::string& argument : arguments) at = std::copy(argument.begin(), argument.end(), at) + 1;
  return block;
}

class SoundModule : public host::Module, public Engine {
 public:
  uint32_t CallExport(uint32_t entry, std::span<const uint32_t> arguments) override {
    return mExports.Call(entry, arguments);
  }

  host::Residency Start(std::span<const std::string> arguments) override {
    // The texts lie in I/O processor memory one after another with their zeros, as the loader's block holds them,
    // so that an unknown one is reported by its address there; they stay while the module does.
    host::IopBuffer& block = mArgumentBlock;
    for (size_t i = 1; i < arguments.size(); ++i) {
      if (TakeArgument(arguments[i])) continue;
      if (!block) block = LayOut(arguments);
      size_t offset = 0;
      for (size_t k = 0; k < i; ++k) offset += arguments[k].size() + 1;
      errors.Report(Cause::UnknownArgument, block ? block.Start().value + static_cast<uint32_t>(offset) : 0);
    }
    PrintBanner();
    if (mServes) {
      SetReplyWord(0, kReplyMark);
      mCommandServer.emplace(SND_RPC_COMMAND, "717snd commands", priorities.rpc, kRequestBytes,
                             [this](uint32_t command, ByteSpan buffer, size_t size) {
                               return Serve(command, buffer.first(std::min(size, buffer.size())));
                             });
      mLoaderServer.emplace(SND_RPC_LOADER, "717snd loader", priorities.rpc + 1, kLoaderRequestBytes,
                            [this](uint32_t function, ByteSpan buffer, size_t size) {
                              return Load(function, buffer.first(std::min(size, buffer.size())));
                            });
    }
    return host::Residency::Resident;
  }

 private:
  bool TakeArgument(std::string_view argument) {
    const std::pair<std::string_view, int*> settings[] = {{"tick_priority", &priorities.tick},
                                                          {"rpc_priority", &priorities.rpc},
                                                          {"stream_priority", &priorities.stream}};
    for (const auto& [name, value] : settings) {
      if (!argument.starts_with(name)) continue;
      // The threads that run above a setting, up to 3 of them, still have a number.
      *value = std::min(NumberIn(argument), std::numeric_limits<int>::max() - kThreadsAbove);
      return true;
    }
    if (!argument.starts_with("do_rpc")) return false;
    mServes = NumberIn(argument) == 1;
    return true;
  }

  void PrintBanner() const {
    const std::string rule(56, '=');
    const int stream = priorities.stream;
    host::Printf("\n%s\n717snd sound library, version 2.8.2\n", rule.c_str());
    host::Printf("(build with raz library rev %d.%d.%d)\n%s\n", 2, 4, 2, rule.c_str());
    host::Print("    Thread Priorities:\n");
    host::Printf("                         Sound Tick = %d\n", priorities.tick);
    host::Printf("                           Main RPC = %d\n", priorities.rpc);
    host::Printf("                        Loading RPC = %d\n", priorities.rpc + 1);
    host::Printf("                          Streaming = %d, %d, %d, %d\n", stream, stream + 1, stream + 2, stream + 3);
    host::Printf("%s\n\n", rule.c_str());
  }

  ByteView Serve(uint32_t command, ByteView request) {
    size_t word = 1;
    const auto run = [&](uint32_t number, ByteView arguments) {
      if (const auto result = mCommands.Run(number, arguments)) SetReplyWord(word, *result);
      ++word;
    };
    if (command == SND_CMD_BATCH) {
      host::ByteReader in(request);
      // A count beyond the entries that came is not trusted: the buffer behind them holds earlier calls.
      for (size_t count = std::min<size_t>(in.U32(), kMaxBatch); count > 0; --count) {
        const ByteView arguments = in.Take(kCommandWords * kWord);
        const uint32_t number = in.U32();
        if (!in.Ok()) break;
        run(number, arguments);
      }
    } else {
      run(command, request);
    }
    SetReplyWord(word, kReplyMark);
    return mReply;
  }

  // The loader's functions have the numbers and the arguments of the commands that do the same.
  ByteView Load(uint32_t function, ByteView request) {
    const bool served = function >= SND_LOAD_BANK_FILE && function <= SND_LOAD_DATA_MEM;
    host::StoreScalar(mLoaderReply.data(), served ? *mCommands.Run(function, request) : 0u);
    return mLoaderReply;
  }

  void SetReplyWord(size_t index, uint32_t value) { host::StoreScalar(&mReply[index * kWord], value); }

  bool mServes = true;
  host::IopBuffer mArgumentBlock;
  Commands mCommands{*this};
  Exports mExports{*this, mCommands};
  std::array<uint8_t, (kMaxBatch + 2) * kWord> mReply{};
  std::array<uint8_t, kWord> mLoaderReply{};
  std::optional<host::RpcServer> mCommandServer, mLoaderServer;
};

const host::ModuleRegistration<SoundModule> kRegistration("717snd", "717snd_Library");

}  // namespace
}  // namespace snd717
