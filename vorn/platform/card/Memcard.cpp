/*
 * Queues memory card operations and runs them one at a time from the front of a list. Each public
 * call only builds an operation with its handler, card address and owner, and fills in its
 * parameters. MemcardDZ2::Poll starts the front one, and later polls ask for its result, take it
 * off the list and tell its handler.
 */
#include "vorn/platform/card/Memcard.h"

#include "host/base/Sanitizer.h"

namespace {

/// For operations on an open descriptor.
constexpr int kAnyCard = 0;

}  // namespace

// The caller fills in the other parameters after the operation is already in the list, which works
// because only a later Poll starts it.
template <typename Op>
Op& Memcard::Queue(MemcardCBHandler* handler, int cardAddr, int ownerId) {
  MemcardOp& op = *mOps.emplace_back(std::make_unique<Op>());
  op.mpHandler = handler;
  op.mCardAddr = cardAddr;
  op.mOwnerId = ownerId;
  return static_cast<Op&>(op);
}

void Memcard::CheckInfo(MemcardCBHandler* handler, int cardAddr, int ownerId) {
  Queue<CheckInfoOp>(handler, cardAddr, ownerId);
}

void Memcard::EntSpace(MemcardCBHandler* handler, int cardAddr, const ZuStr& path, int ownerId) {
  Queue<EntSpaceOp>(handler, cardAddr, ownerId).mPath = path;
}

void Memcard::Format(MemcardCBHandler* handler, int cardAddr, int ownerId) {
  Queue<FormatOp>(handler, cardAddr, ownerId);
}

void Memcard::Unformat(MemcardCBHandler* handler, int cardAddr, int ownerId) {
  Queue<UnformatOp>(handler, cardAddr, ownerId);
}

void Memcard::CreateDir(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId) {
  Queue<CreateDirOp>(handler, cardAddr, ownerId).mName = name;
}

void Memcard::ListDir(MemcardCBHandler* handler, int cardAddr, const ZuStr& pattern, int ownerId, bool resume) {
  ListDirOp& op = Queue<ListDirOp>(handler, cardAddr, ownerId);
  op.mPattern = pattern;
  op.mResume = resume;
}

void Memcard::Read(MemcardCBHandler* handler, int cardAddr, int descriptor, void* buffer, int size, int ownerId) {
  ReadOp& op = Queue<ReadOp>(handler, cardAddr, ownerId);
  op.mDescriptor = descriptor;
  // A negative size counts as 0, which leaves both the span and the copy empty.
  op.mBuffer = host::ByteSpan(static_cast<uint8_t*>(buffer), std::max(size, 0));
  op.mCopy.resize(op.mBuffer.size());
}

void Memcard::Write(MemcardCBHandler* handler, int cardAddr, int descriptor, const void* buffer, int size,
                    int ownerId) {
  WriteOp& op = Queue<WriteOp>(handler, cardAddr, ownerId);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  op.mDescriptor = descriptor;
  op.mData.assign(bytes, bytes + std::max(size, 0));
}

void Memcard::Seek(MemcardCBHandler* handler, int descriptor, int offset, host::SeekOrigin origin, int ownerId) {
  SeekOp& op = Queue<SeekOp>(handler, kAnyCard, ownerId);
  op.mDescriptor = descriptor;
  op.mOffset = offset;
  op.mOrigin = origin;
}

void Memcard::OpenWrite(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId) {
  Queue<OpenWriteOp>(handler, cardAddr, ownerId).mName = name;
}

void Memcard::OpenRead(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId) {
  Queue<OpenReadOp>(handler, cardAddr, ownerId).mName = name;
}

void Memcard::Close(MemcardCBHandler* handler, int descriptor, int ownerId) {
  Queue<CloseOp>(handler, kAnyCard, ownerId).mDescriptor = descriptor;
}

void Memcard::DeleteFile(MemcardCBHandler* handler, int cardAddr, const ZuStr& name, int ownerId) {
  Queue<DeleteFileOp>(handler, cardAddr, ownerId).mName = name;
}

void Memcard::RenameFile(MemcardCBHandler* handler, int cardAddr, const ZuStr& oldName, const ZuStr& newName,
                         int ownerId) {
  RenameFileOp& op = Queue<RenameFileOp>(handler, cardAddr, ownerId);
  op.mOldName = oldName;
  op.mNewName = newName;
}

// With one operation started and two queued, the queued ones go at once. The started one stays at
// the front without a handler, because Poll must still collect its result.
void Memcard::CancelOps(int ownerId) {
  for (const std::unique_ptr<MemcardOp>& op : mOps)
    if (op->mOwnerId == ownerId) op->mpHandler = nullptr;
  mOps.remove_if([&](const auto& op) { return op->mOwnerId == ownerId && op->mState == MemcardOp::State::Queued; });
}

// Releasing each pointer first leaves the list only nulls to destroy.
Memcard::~Memcard() {
  for (std::unique_ptr<MemcardOp>& op : mOps) host::Abandon(op.release());
}

// Runs before the base destructor gives the operations up. Only the front one can have started;
// its result is not reported.
MemcardDZ2::~MemcardDZ2() {
  if (!IsIdle() && FrontState() == MemcardOp::State::Started) host::card::Wait();
}

// Each call either starts the front operation or asks once for its result, so one that starts
// takes at least two polls. One that fails to start finishes in the same call with kNoCard.
void MemcardDZ2::Poll() {
  if (IsIdle()) return;
  if (FrontState() == MemcardOp::State::Queued) {
    mOps.front()->mState = MemcardOp::State::Started;
    if (!mOps.front()->Start()) FinishFront(host::card::kNoCard);
  } else if (const std::optional<int> result = host::card::Poll()) {
    FinishFront(*result);
  }
}

// The operation leaves the list before Finish runs, so whatever Finish queues or cancels cannot
// destroy it. After CancelOps the handler is null and the result is dropped.
void MemcardDZ2::FinishFront(int result) {
  const std::unique_ptr<MemcardOp> op = std::move(mOps.front());
  mOps.pop_front();
  op->mResult = result;
  if (op->mpHandler) op->Finish();
}
