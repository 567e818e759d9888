/*
 * Spawns a program with its output sent to a log file, which Log reads back while the program
 * runs. mProcess is above 0 as long as there is a child to reap: a failed spawn sets it to -1, and
 * so does Wait once it has collected the exit status.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Files.h"
#include "tests/support/TestConsole.h"

namespace test {

ChildProcess::ChildProcess(const std::vector<std::string>& words, const std::filesystem::path& log) : mLog(log) {
  std::filesystem::create_directories(log.parent_path());
  // argv needs writable characters, so it points into copies that live until the spawn.
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Sharing one descriptor gives both streams one file position, so neither overwrites the other's
  // lines.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (posix_spawn(&mProcess, argv[0], &actions, nullptr, argv.data(), environ) != 0) mProcess = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (mProcess > 0) {
    kill(mProcess, SIGTERM);
    waitpid(mProcess, nullptr, 0);
  }
}

std::string ChildProcess::Log() const { return std::filesystem::exists(mLog) ? ReadTextFile(mLog) : ""; }

int ChildProcess::Wait(std::chrono::seconds limit) {
  using namespace std::chrono_literals;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(mProcess, &status, WNOHANG) == mProcess) {
      // The system may give a reaped process's number to another one, which the destructor must
      // not signal.
      mProcess = -1;
      // A child that a signal ended gives -1, just as running out of time does.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    RunFor(20ms);
  }
  return -1;
}

}  // namespace test
