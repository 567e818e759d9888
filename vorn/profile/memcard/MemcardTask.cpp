/*
 * Runs memory-card work as step machines: a task queues an operation, returns, and goes on when
 * the device calls back with the result. Step issues the operation that is due and records the
 * next one, and an open or close that succeeds calls Step again. A transfer and its close are
 * queued together, so a failed transfer waits in mTransferFailure for OnClose. Failures go through
 * End, which withdraws the task's waiting operations before Finish reports to the user.
 */
#include "vorn/profile/memcard/MemcardTask.h"

#include "vorn/profile/memcard/SaveFolders.h"

namespace {

// The terminating zero belongs to the file: sizeof gives 2, so two bytes are written.
constexpr char kMarkerContents[] = {'0', '\0'};

int Code(const MemcardOp& op) { return static_cast<int>(op.mStatus); }

}  // namespace

uint8_t* MemcardFileBuffer::Data() {
  static uint8_t buffer[kSize];
  return buffer;
}

void MemcardTask::Start() {
  mState = State::Running;
  mDevice->CheckInfo(this, mPortCode, mTaskId);
}

void MemcardTask::End(int result) {
  mResult = result;
  mDevice->CancelOps(mTaskId);
  Finish();
}

// A task of whole files

void FileMCT::Opened(const MemcardOp& op, int descriptor) {
  mResult = Code(op);
  if (mResult != kMcOk) return End(mResult);
  mHandle = descriptor;
  Step();
}

// The transfer's failure is looked at before the close's own code, since a close that succeeds
// would otherwise hide it and let the task go on.
void FileMCT::OnClose(const CloseOp& op) {
  if (mTransferFailure != kMcOk) return End(mTransferFailure);
  mResult = Code(op);
  if (mResult != kMcOk) return End(mResult);
  Step();
}

// Saving a file

void SaveFileMCT::SetFile(const ZuStr& folder, const ZuStr& file, const ZuStr& title, const uint8_t* data, int length,
                          bool dataOnly) {
  mFolder = folder;
  mFile = file;
  mTitle = title;
  mData = data;
  mLength = length;
  mDataOnly = dataOnly;
  Start();
}

void SaveFileMCT::Start() {
  mState = State::Running;
  mStep = StepCode::CreateFolder;
  Step();
}

void SaveFileMCT::Finish() {
  mStep = StepCode::Done;
  Done();
  mUser->OnSaveFile(mResult);
}

// OnWrite only records its result and OnClose moves the task on, so a file takes two steps: one to
// open it, one to write and close it.
void SaveFileMCT::WriteAndClose(const void* data, int length) {
  mExpectedBytes = length;
  mTransferFailure = kMcOk;
  mDevice->Write(this, mPortCode, mHandle, data, length, mTaskId);
  mDevice->Close(this, mHandle, mTaskId);
}

// mStep names what the next call will issue, not what is in progress: while the data file is being
// opened it already says WriteData.
void SaveFileMCT::Step() {
  using namespace save_names;
  switch (mStep) {
    case StepCode::CreateFolder:
      mDevice->CreateDir(this, mPortCode, mFolder, mTaskId);
      // A data-only save jumps over three files of two steps each.
      mStep = mDataOnly ? StepCode::OpenData : StepCode::OpenIconSys;
      break;
    case StepCode::OpenIconSys:
      mDevice->OpenWrite(this, mPortCode, mFolder + ZuStr(kIconSys), mTaskId);
      mStep = StepCode::WriteIconSys;
      break;
    case StepCode::WriteIconSys:
      BuildIconSys(mTitle);
      WriteAndClose(mIconSys.data(), kIconSysSize);
      mStep = StepCode::OpenIcon;
      break;
    case StepCode::OpenIcon:
      mDevice->OpenWrite(this, mPortCode, mFolder + ZuStr(kIconFile), mTaskId);
      mStep = StepCode::WriteIcon;
      break;
    case StepCode::WriteIcon: {
      const std::span<const uint8_t> icon = MemcardIconBuffer::Bytes();
      WriteAndClose(icon.data(), static_cast<int>(icon.size()));
      mStep = StepCode::OpenMarker;
      break;
    }
    case StepCode::OpenMarker:
      // The marker is a file named like its folder: a folder "/A" gives the path "/A/A".
      mDevice->OpenWrite(this, mPortCode, mFolder + mFolder, mTaskId);
      mStep = StepCode::WriteMarker;
      break;
    case StepCode::WriteMarker:
      WriteAndClose(kMarkerContents, sizeof kMarkerContents);
      mStep = StepCode::OpenData;
      break;
    case StepCode::OpenData:
      // The two are joined as they are, so mFile brings its own separator, as in "/1".
      mDevice->OpenWrite(this, mPortCode, mFolder + mFile, mTaskId);
      mStep = StepCode::WriteData;
      break;
    case StepCode::WriteData:
      WriteAndClose(mData, mLength);
      mStep = StepCode::Finish;
      break;
    case StepCode::Finish:
      Finish();
      break;
    case StepCode::Done:
      break;
  }
}

void SaveFileMCT::OnCreateDir(const CreateDirOp& op) {
  mResult = Code(op);
  // kMcNotFound also stands for an entry that is already there, so a save into an existing folder
  // goes on.
  if (mResult == kMcOk || mResult == kMcNotFound) {
    mResult = kMcOk;
    Step();
  } else {
    End(mResult);
  }
}

void SaveFileMCT::OnOpenWrite(const OpenWriteOp& op) { Opened(op, op.Descriptor()); }

// A failed write ends the task once its queued close has run, so that no handle stays open on the card; a write that
// took fewer bytes than it was given has failed too, though the card reported no error.
void SaveFileMCT::OnWrite(const WriteOp& op) {
  mResult = Code(op);
  if (mResult == kMcOk && op.BytesWritten() < mExpectedBytes) mResult = kMcFailed;
  mTransferFailure = mResult;
}

// Loading a file

void LoadFileMCT::SetFile(const ZuStr& path, uint8_t* buffer, int capacity) {
  mPath = path;
  mBuffer = buffer;
  mCapacity = capacity;
  Start();
}

void LoadFileMCT::Start() {
  mStep = StepCode::Open;
  mBytesRead = 0;
  mTransferFailure = kMcOk;
  MemcardTask::Start();
}

void LoadFileMCT::Finish() {
  mStep = StepCode::Done;
  Done();
  mUser->OnLoadFile(mResult);
}

void LoadFileMCT::Step() {
  switch (mStep) {
    case StepCode::Open:
      mDevice->OpenRead(this, mPortCode, mPath, mTaskId);
      mStep = StepCode::Read;
      break;
    case StepCode::Read:
      mStep = StepCode::Finish;
      mDevice->Read(this, mPortCode, mHandle, mBuffer, mCapacity, mTaskId);
      mDevice->Close(this, mHandle, mTaskId);
      break;
    case StepCode::Finish:
      Finish();
      break;
    case StepCode::Done:
      break;
  }
}

// An unformatted card passes here; its code stays in mResult only until Opened stores the open's
// own result.
void LoadFileMCT::OnCheckInfo(const CheckInfoOp& op) {
  mResult = Code(op);
  if (mResult == kMcFailed) return End(mResult);
  Step();
}

void LoadFileMCT::OnOpenRead(const OpenReadOp& op) { Opened(op, op.Descriptor()); }

// A file shorter than the buffer is normal, so a short count is no failure here, unlike in
// SaveFileMCT::OnWrite.
void LoadFileMCT::OnRead(const ReadOp& op) {
  mResult = Code(op);
  if (mResult == kMcOk) {
    mBytesRead = op.BytesRead();
  } else {
    mTransferFailure = mResult;
  }
}
