/*
 * Runs Python's http.server as a child process and waits until it takes connections. The
 * constructor picks a port with FreePort, spawns the server on it under `timeout`, and probes it
 * with Accepts; the destructor stops and reaps the child. If the spawn fails, mProcess is -1, the
 * probing is skipped and Ready() stays false.
 */
#include "tests/servers/PythonHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test {
namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binds port 0, reads back the port the system chose and closes the socket again, so that the
// child can bind that number.
uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = Loopback(port);
  const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

}  // namespace

PythonHttpServer::PythonHttpServer(const std::filesystem::path& folder) : mPort(FreePort()) {
  const std::string port = std::to_string(mPort), directory = folder.string();
  // `timeout` ends the server after 120 seconds even if the test program dies before its
  // destructor runs.
  std::vector<std::string> words = {"timeout", "120",    "/usr/bin/python3", "-m",          "http.server",
                                    port,      "--bind", "127.0.0.1",        "--directory", directory};
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, which must neither change nor go before the
  // spawn. The list has to end with a null pointer.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&mProcess, "timeout", &actions, nullptr, argv.data(), environ) != 0) mProcess = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Up to 100 tries with a 50 ms sleep before each: about five seconds in which the interpreter
  // can start.
  for (int attempt = 0; attempt < 100 && mProcess > 0 && !mReady; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mReady = Accepts(mPort);
  }
}

PythonHttpServer::~PythonHttpServer() {
  if (mProcess <= 0) return;
  // The signal goes to `timeout`, which passes it on to Python; waitpid then keeps it from staying
  // behind as a zombie.
  kill(mProcess, SIGTERM);
  waitpid(mProcess, nullptr, 0);
}

}  // namespace test
