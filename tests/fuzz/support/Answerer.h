#pragma once

// A server on loopback that answers a connection with given bytes and then ends the stream, on a thread of its own,
// so that a console blocked in its request is answered all the same.

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "host/base/Bytes.h"
#include "tests/servers/Loopback.h"

namespace fuzz {

class Answerer {
 public:
  Answerer() : mListener(test::ListenOnLoopback(0, mPort)) {
    if (mListener < 0) std::abort();
  }
  ~Answerer() {
    Finish();
    close(mListener);
  }

  uint16_t Port() const { return mPort; }

  /// Answers the first connection from now on with `answer`; any later one is closed at once.
  void Answer(host::ByteView answer) {
    Finish();
    mStop = false;
    mThread = std::thread([this, text = std::string(host::AsText(answer))] {
      for (bool first = true; !mStop;) {
        const int connection = test::AcceptWithin(mListener, kPollMs);
        if (connection < 0) continue;
        if (std::exchange(first, false)) Serve(connection, text);
        close(connection);
      }
    });
  }

  /// Stops answering, and closes what is still waiting to be accepted.
  void Finish() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    for (int connection; (connection = test::AcceptWithin(mListener, 0)) >= 0;) close(connection);
  }

 private:
  static constexpr int kPollMs = 5;
  static constexpr int kDrainMs = 20;

  /// Sends the answer and ends the stream. What the console sends is read and thrown away, so that closing sends no
  /// reset ahead of the answer.
  static void Serve(int connection, const std::string& answer) {
    test::SendAll(connection, answer);
    shutdown(connection, SHUT_WR);
    for (std::string request; test::ReadSome(connection, request, kDrainMs);) request.clear();
  }

  uint16_t mPort = 0;
  int mListener;
  std::thread mThread;
  std::atomic<bool> mStop = false;
};

}  // namespace fuzz
