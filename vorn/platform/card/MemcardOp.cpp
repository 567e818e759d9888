/*
 * Carries each memory card request through two steps: Start passes the arguments to the host card
 * library, and Finish turns the raw result into a status and hands the operation to its handler.
 * Nothing here fills in mResult, so whoever runs the operation stores it between the two calls.
 * Finish calls through mpHandler without a test, so a cancelled operation must not get that far.
 */
#include "vorn/platform/card/MemcardOp.h"

#include "vorn/platform/card/MemcardCBHandler.h"

namespace card = host::card;
using enum MemcardStatus;

// The general verdict is set first and the listed meanings then override it, so a listed code wins
// even over Ok and Unformatted. With no meanings listed, a result of 3 is Ok for OnCount but
// Failed for OnZero.
void MemcardOp::ParseResult(Success success, std::initializer_list<Meaning> meanings) {
  const bool done = success == Success::OnCount ? mResult >= 0 : mResult == 0;
  mStatus = done ? Ok : mResult == card::kUnformatted ? Unformatted : Failed;
  for (const Meaning& meaning : meanings)
    if (meaning.result == mResult) mStatus = meaning.status;
}

bool CheckInfoOp::Start() { return card::GetInfo(CardSlot(), &mInfo); }

void CheckInfoOp::Finish() {
  ParseResult(Success::OnZero, {{card::kChanged, Ok}});
  mpHandler->OnCheckInfo(*this);
}

bool EntSpaceOp::Start() { return card::EntrySpace(CardSlot(), mPath); }

void EntSpaceOp::Finish() {
  ParseResult(Success::OnCount, {});
  mpHandler->OnEntSpace(*this);
}

bool FormatOp::Start() { return card::Format(CardSlot()); }

void FormatOp::Finish() {
  // Overrides the general verdict: here the code tells that the request itself failed, not what
  // state the card is in.
  ParseResult(Success::OnZero, {{card::kUnformatted, Failed}});
  mpHandler->OnFormat(*this);
}

bool UnformatOp::Start() { return card::Unformat(CardSlot()); }

void UnformatOp::Finish() {
  ParseResult(Success::OnZero, {{card::kUnformatted, Failed}});
  mpHandler->OnUnformat(*this);
}

bool CreateDirOp::Start() { return card::MakeDirectory(CardSlot(), mName); }

void CreateDirOp::Finish() {
  ParseResult(Success::OnZero, {{card::kFull, Full}, {card::kNoEntry, Refused}});
  mpHandler->OnCreateDir(*this);
}

std::span<card::DirectoryEntry, ListDirOp::kMaxEntries> ListDirOp::Table() {
  static std::array<card::DirectoryEntry, kMaxEntries> table;
  return table;
}

bool ListDirOp::Start() { return card::List(CardSlot(), mPattern, mResume, Table()); }

void ListDirOp::Finish() {
  // Entries counts a negative result as zero, so after NothingToList or a failure the handler sees
  // an empty list, not the previous listing.
  ParseResult(Success::OnCount, {{card::kNoEntry, NothingToList}});
  mpHandler->OnListDir(*this);
}

bool ReadOp::Start() { return card::Read(mDescriptor, mCopy); }

void ReadOp::Finish() {
  ParseResult(Success::OnCount, {{card::kNoEntry, NotOpen}, {card::kDenied, Refused}});
  // Must come before the handler is called, which may use the buffer. A failed read counts as zero
  // bytes and leaves the buffer as it was.
  std::copy_n(mCopy.begin(), BytesRead(), mBuffer.begin());
  mpHandler->OnRead(*this);
}

bool WriteOp::Start() { return card::Write(mDescriptor, mData); }

void WriteOp::Finish() {
  // A write that stored fewer bytes than asked is still Ok; only BytesWritten tells the handler.
  ParseResult(Success::OnCount, {{card::kFull, Full},
                                 {card::kNoEntry, NotOpen},
                                 {card::kDenied, WriteDenied},
                                 {card::kReplaceFailed, NotReplaced}});
  mpHandler->OnWrite(*this);
}

bool SeekOp::Start() { return card::Seek(mDescriptor, mOffset, mOrigin); }

void SeekOp::Finish() {
  ParseResult(Success::OnCount, {{card::kNoEntry, NotOpen}});
  mpHandler->OnSeek(*this);
}

bool OpenWriteOp::Start() { return card::Open(CardSlot(), mName, card::kCreate | card::kWrite); }

void OpenWriteOp::Finish() {
  ParseResult(
      Success::OnCount,
      {{card::kFull, Full}, {card::kNoEntry, Refused}, {card::kDenied, Denied}, {card::kTooManyOpen, TooManyOpen}});
  if (mStatus == Ok) mDescriptor = mResult;
  mpHandler->OnOpenWrite(*this);
}

bool OpenReadOp::Start() { return card::Open(CardSlot(), mName, card::kRead); }

void OpenReadOp::Finish() {
  ParseResult(Success::OnCount,
              {{card::kNoEntry, Refused}, {card::kDenied, Denied}, {card::kTooManyOpen, TooManyOpen}});
  // A failed open leaves its negative code here, where OpenWriteOp keeps -1, so test for a
  // negative descriptor rather than for -1.
  mDescriptor = mResult;
  mpHandler->OnOpenRead(*this);
}

bool CloseOp::Start() { return card::Close(mDescriptor); }

void CloseOp::Finish() {
  ParseResult(Success::OnZero, {{card::kNoEntry, NotOpen}});
  mpHandler->OnClose(*this);
}

bool DeleteFileOp::Start() { return card::Delete(CardSlot(), mName); }

void DeleteFileOp::Finish() {
  ParseResult(Success::OnZero,
              {{card::kNoEntry, NothingToDelete}, {card::kDenied, Denied}, {card::kNotEmpty, NotReplaced}});
  mpHandler->OnDeleteFile(*this);
}

bool RenameFileOp::Start() { return card::Rename(CardSlot(), mOldName, mNewName); }

void RenameFileOp::Finish() {
  ParseResult(Success::OnZero, {{card::kFull, Full}, {card::kNoEntry, Refused}});
  mpHandler->OnRenameFile(*this);
}
