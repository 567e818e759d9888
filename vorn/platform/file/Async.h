#pragma once

// The asynchronous disc reader: loads files and byte ranges without stopping the frame.
// Requests are served in queue order, a 64 KB archive block at a time, through the sector cache. Everything here,
// callbacks included, runs on the main thread.

enum class AsyncStatus {
  Pending = -1,  ///< Also the answer for an id that is unknown or was already delivered.
  Ok = 0,
  OpenFailed = 2,
  BufferTooSmall = 3,
  ReadFailed = 4,
  UnpackFailed = 5,
};

/// Receives the end of a request, inside `AsyncService`. It may queue and cancel requests.
class AsyncCallback {
 public:
  virtual ~AsyncCallback() = default;
  virtual void OnComplete(int id, int fd, void* buffer, int size, AsyncStatus status) = 0;
};

/// Starts the reader, in the mode that the boot configuration asks for. The first request does so if nobody has.
void AsyncInit();

/// Queues a read of a whole file and returns the request's id. A ".gz" file arrives unpacked.
/// A null `buffer` is taken with `ZoneAlloc`; whoever receives it gives it back with `ZoneFreeAllocated`.
/// Given a buffer larger than a plain file, the reader fills and reports all of `capacity`.
int AsyncRead(const char* name, void* buffer = nullptr, int capacity = 0, AsyncCallback* callback = nullptr);

/// Queues a read of the next `size` bytes of an open descriptor. An archive entry's position moves past them at once,
/// so that its successive calls read successive ranges; a loose file's moves as its pieces are read, so a stream of
/// one queues its next range once the last has arrived.
/// With `ownsBuffer`, cancelling the request gives the buffer to `ZoneFreeAllocated`.
int AsyncReadCallback(int fd, void* buffer, int size, bool closeWhenDone, AsyncCallback* callback,
                      bool ownsBuffer = false);

/// One pass of work: at most one drive step and one piece of a loose file, then the callbacks that are due.
/// A loop that calls nothing else makes progress, since each call lets a little time pass.
void AsyncService();

/// Collects a finished request, and forgets it; one taken before its callback was called never reaches the callback.
/// Either pointer may be null.
AsyncStatus AsyncGetResult(int id, void** buffer = nullptr, int* size = nullptr);

/// Forgets a request, finished or not. Its buffer is not written afterwards.
void AsyncCancel(int id);

/// Advances the drive's current operation; with `block`, until it has ended.
/// Whoever reads the disc synchronously calls this first.
void AsyncWaitForDrive(bool block = true);

/// For an archive that is being closed: ends the drive's work on it and fails the requests that wait for it.
void AsyncDropArchive(int arkId);

struct AsyncCounts {
  int pending;
  int completed;
  int freeChains;
};
AsyncCounts AsyncQueueCounts();
void AsyncDump();

/// Whether the disc is readable. A disc that is not stops the program, so the answer is always yes.
inline bool AsyncDiscOk() { return true; }
