#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/platform/card/Memcard.h"
#include "vorn/profile/memcard/MemcardUser.h"

/// What a task reports. The card operations' own codes (`MemcardStatus`) pass through unchanged; the tasks add a few.
enum MemcardResult : int {
  kMcOk = 0,
  kMcUnformatted = 1,
  kMcNoSpace = 2,
  kMcNotFound = 3,  ///< also: the entry is already there
  kMcNoSuchRemix = 11,
  kMcAlreadyFormatted = 13,
  kMcFailed = 15,   ///< no card, or any other failure
  kMcDamaged = 16,  ///< a file on the card that cannot be what it should be; the card itself answered
};

/// The kilobytes that a save demands free before it writes anything, whether or not it only rewrites a file.
inline constexpr int kMinFreeKbForSave = 60;

/// The one buffer through which every profile, settings and playlist file and every remix index passes. A save fills
/// it when it is queued and a load when it runs, so a caller keeps at most one such task queued or running.
struct MemcardFileBuffer {
  static constexpr int kSize = 61440;
  static uint8_t* Data();
};

/// One queued job of memory-card work: a fixed run of card operations that ends with one report to its user.
///
/// The front end starts a task when it reaches the head of its queue and deletes it in the update after `Finish`.
/// The task's card operations are queued under its id, so that ending early withdraws those still waiting; the
/// operation being completed is never withdrawn, so a task that ends inside a completion hears nothing more.
class MemcardTask : public MemcardCBHandler {
 public:
  enum class State { Queued = 0, Running = 1, Done = 2 };

  MemcardTask(MemcardUser* user, Memcard* device, int portCode, int taskId)
      : mUser(user), mDevice(device), mTaskId(taskId), mPortCode(portCode) {}

  /// Issues the first operation: by default the card-information check of the task's card.
  virtual void Start();
  /// Marks the task done and reports to the user.
  virtual void Finish() = 0;

  State GetState() const { return mState; }
  int Result() const { return mResult; }
  int TaskId() const { return mTaskId; }
  int PortCode() const { return mPortCode; }
  MemcardUser* User() const { return mUser; }
  /// Where the task stands, in a code of its own kind; 0 until it records one.
  void SetStep(int step) { mStepCode = step; }
  int StepCode() const { return mStepCode; }

 protected:
  /// Withdraws the task's waiting operations and finishes with `result`.
  void End(int result);
  void Done() { mState = State::Done; }

  MemcardUser* mUser;
  Memcard* mDevice;
  int mTaskId;
  int mPortCode;
  State mState = State::Queued;
  int mResult = kMcOk;
  int mStepCode = 0;
};

/// A task that opens one file at a time and moves its data with one transfer that is queued with the file's close.
/// A transfer that fails is told once the close has run, so the file is never left open.
class FileMCT : public MemcardTask {
 public:
  using MemcardTask::MemcardTask;

  void OnClose(const CloseOp& op) override;

 protected:
  /// Issues the next operation of the task.
  virtual void Step() = 0;
  /// Keeps the descriptor of a file that opened and goes on, or ends with the failure.
  void Opened(const MemcardOp& op, int descriptor);

  int mHandle = -1;
  /// A failed or short transfer, told once its file is closed.
  int mTransferFailure = kMcOk;
};

/// Writes one data file into one save folder, with the folder's icon record, icon and marker unless only the data is
/// asked for. A write that fails or falls short still closes its file before the task ends.
class SaveFileMCT : public FileMCT {
 public:
  static constexpr int kIconSysSize = 964;

  using FileMCT::FileMCT;

  /// Keeps the values and starts at once: a plain file save makes no card check of its own. `data` must last until
  /// the task ends.
  void SetFile(const ZuStr& folder, const ZuStr& file, const ZuStr& title, const uint8_t* data, int length,
               bool dataOnly);

  void Start() override;
  void Finish() override;

  void OnCreateDir(const CreateDirOp& op) override;
  void OnOpenWrite(const OpenWriteOp& op) override;
  void OnWrite(const WriteOp& op) override;

  /// The folder's icon record, as `BuildIconSys` last made it.
  const std::array<uint8_t, kIconSysSize>& IconSys() const { return mIconSys; }
  void BuildIconSys(const ZuStr& title);

 protected:
  enum class StepCode {
    CreateFolder,
    OpenIconSys,
    WriteIconSys,
    OpenIcon,
    WriteIcon,
    OpenMarker,
    WriteMarker,
    OpenData,
    WriteData,
    Finish,
    Done
  };

  void Step() override;
  void WriteAndClose(const void* data, int length);

  std::array<uint8_t, kIconSysSize> mIconSys{};
  ZuStr mFolder;
  ZuStr mFile;
  ZuStr mTitle;
  StepCode mStep = StepCode::CreateFolder;
  const uint8_t* mData = nullptr;
  int mLength = 0;
  bool mDataOnly = false;
  int mExpectedBytes = 0;
};

/// Reads one file, up to the capacity of its buffer. An unformatted card ends at the open, not at the check.
class LoadFileMCT : public FileMCT {
 public:
  using FileMCT::FileMCT;

  /// Keeps the values and starts at once. The buffer must last until the task ends.
  void SetFile(const ZuStr& path, uint8_t* buffer, int capacity);

  void Start() override;
  void Finish() override;

  void OnCheckInfo(const CheckInfoOp& op) override;
  void OnOpenRead(const OpenReadOp& op) override;
  void OnRead(const ReadOp& op) override;

  int BytesRead() const { return mBytesRead; }

 protected:
  enum class StepCode { Open = 123, Read = 143, Finish = 163, Done = 183 };

  void Step() override;

  StepCode mStep = StepCode::Open;
  uint8_t* mBuffer = nullptr;
  int mCapacity = 0;
  ZuStr mPath;
  int mBytesRead = 0;
};

/// The file sub-tasks of a task that reads and writes whole files for itself. A sub-task may end inside its own
/// completion, so one that is replaced is kept until its owner goes.
template <class T>
class SubTasks {
 public:
  T& Next(MemcardUser* user, Memcard* device, int portCode, int taskId) {
    mTasks.push_back(std::make_unique<T>(user, device, portCode, taskId));
    return *mTasks.back();
  }

 private:
  std::vector<std::unique_ptr<T>> mTasks;
};
