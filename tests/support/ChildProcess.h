#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

/// Another of the build's programs, running beside the test with its standard output and error in a log file. It is
/// stopped, if it still runs, when this goes.
class ChildProcess {
 public:
  /// `words` begin with the program's path.
  ChildProcess(const std::vector<std::string>& words, const std::filesystem::path& log);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool Started() const { return mProcess > 0; }
  /// What it has written so far.
  std::string Log() const;
  /// It has written this whole line.
  bool Says(const std::string& line) const { return Log().find(line + "\n") != std::string::npos; }
  /// Its exit status, once it has ended within `limit` of real time; -1 otherwise.
  int Wait(std::chrono::seconds limit);

 private:
  std::filesystem::path mLog;
  pid_t mProcess = -1;
};

}  // namespace test
